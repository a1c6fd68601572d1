// The file-name prompt that every command asking for a name goes through,
// and the two commands that change what it works with: change drive and
// directory, and set the default extension.
#include "files/files.h"


#include "files/names.h"
#include "install/install.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "prompts/messages.h"
#include "prompts/prompt.h"
#include "state/global_state.h"

namespace {

constexpr int NameFieldWidth = 66;
constexpr int ExtensionFieldWidth = 6;
constexpr int ExtensionLength = 3;
}  // namespace

std::string promptFileName(const std::string& prompt, const std::string& ext, bool addExt, std::string& remembered) {
    GlobalState& g = globalState;
    g.abortRequested = false;
    // Only a name the field can hold whole is offered (a current directory
    // can be longer).
    std::string edit = remembered.size() <= static_cast<size_t>(MaxFileName) ? remembered : std::string();
    // The field takes one character more than the longest name, so that a
    // longer name is refused below instead of being cut by the editor.
    promptLine(prompt, NameFieldWidth, edit, MaxFileName + 1);
    if (g.abortRequested || edit.empty()) return std::string();
    if (!normalizeFileName(edit) || (addExt && !addDefaultExtension(ext, edit))) {
        showError(MsgNameTooLong);
        return std::string();
    }
    remembered = edit;
    return edit;
}

void changeDirectoryCommand() {
    std::string dir = currentDirectoryOf(0);
    std::string path = promptFileName(messageText(MsgNewDirectory), std::string(), false, dir);
    changeDirectory(path);
}

void changeDirectory(const std::string& path) {
    GlobalState& g = globalState;
    if (g.abortRequested || path.empty()) return;
    std::string p = path;
    if (p.size() > 1 && p.back() == '\\' && p[p.size() - 2] != ':') p.pop_back();
    if (p.size() >= 2 && p[1] == ':') {
        uint8_t drive = static_cast<uint8_t>(upcaseAscii(p[0]) - 'A');
        dosSelectDrive(drive);
        if (dosCurrentDrive() != drive)
            runtimeSetIoResult(DosInvalidDrive);
        else if (p.size() > 2)
            dosChangeDirectory(p);
    } else {
        dosChangeDirectory(p);
    }
    if (ioStatus() != 0) showError(MsgInvalidPath);
}

void defaultExtensionCommand() {
    GlobalState& g = globalState;
    for (;;) {
        std::string edit = installedDefaultExtension();
        promptLine(messageText(MsgExtension), ExtensionFieldWidth, edit);
        if (g.abortRequested) return;
        if (holdsWildcard(edit)) {
            showError(MsgNoWildcards);
            continue;
        }
        if (!edit.empty() && static_cast<uint8_t>(edit[0]) == installedExtensionSeparator()) edit.erase(0, 1);
        upcaseString(edit);
        setInstalledDefaultExtension(edit.substr(0, ExtensionLength));
        return;
    }
}
