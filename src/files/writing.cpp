// Writing text out to a file: the whole text of the current window (with a
// BAK backup of the file it replaces, the window taking the new name) or
// the marked block. Lines are gathered in the transfer buffer and written in
// blocks of at most 4096 bytes, with the text's own line break between them
// and 1Ah after the text unless the target is a device or the text was read
// from an LF file.
#include "files/files.h"

#include <algorithm>
#include <cstring>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "platform/dos.h"
#include "prompts/messages.h"
#include "prompts/prompt.h"
#include "search/primitives.h"
#include "shell/global_state.h"
#include "text/block.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

constexpr uint8_t EndOfFileMark = 0x1A;
const char* const BackupExtension = "BAK";

// ==== Gathering bytes ====

// One file being written through the transfer buffer (positions 1 to 4096).
struct Gather {
    DosHandle file = -1;
    int used = 0;            // bytes waiting in the buffer
    std::string lineBreak;   // the line break of the text written
    bool endMark = true;     // 1Ah goes after the text
    int writeLimit = 0;      // fill level beyond which the buffer goes out first
};

// The end mark belongs to DOS texts: a text read from an LF file, the
// host's own kind, gets none, as on this host it would be a stray byte.
Gather startGather(DosHandle file, TextBreak kind) {
    Gather out;
    out.file = file;
    out.lineBreak = lineBreakBytes(kind);
    out.endMark = kind != TextBreak::Lf;
    out.writeLimit = TransferBufferSize - static_cast<int>(out.lineBreak.size());
    return out;
}

void flushGather(Gather& out) {
    if (out.used > 0) writeChecked(out.file, globalState.transferBuffer + 1, out.used);
    out.used = 0;
}

// Adds columns first .. last of the line, writing the buffer out first when
// they would take it past the limit, so that a line and the line break
// after it always leave in the same block. Columns past the line's buffer
// count as blanks.
void addColumns(Gather& out, const LineDesc* line, int first, int last) {
    int n = last - first + 1;
    if (out.used + n > out.writeLimit) flushGather(out);
    if (n <= 0) return;
    uint8_t* to = globalState.transferBuffer + 1 + out.used;
    int held = std::clamp(static_cast<int>(line->capacity) - first + 1, 0, n);
    if (held > 0) std::memcpy(to, line->text + (first - 1), static_cast<size_t>(held));
    if (held < n) std::memset(to + held, installedBlank(), static_cast<size_t>(n - held));
    out.used += n;
}

void addLineBreak(Gather& out) {
    std::memcpy(globalState.transferBuffer + 1 + out.used, out.lineBreak.data(), out.lineBreak.size());
    out.used += static_cast<int>(out.lineBreak.size());
}

// Ends a write: when every line went in, the rest of the buffer and (for a
// file, not a device) the end-of-file mark go out; then the file is closed
// and a failing close is reported.
void finishGather(Gather& out, bool complete, const std::string& name) {
    GlobalState& g = globalState;
    if (complete) {
        flushGather(out);
        if (!g.commandFailed && out.endMark && !isDevice(name)) writeChecked(out.file, &EndOfFileMark, 1);
    }
    dosClose(out.file);
    checkIo();
}

// Creates (or truncates) the file to write; false after the error is shown.
// A critical error noted by an earlier call that nobody examined makes a
// good create count as failed; the handle it got is closed again.
bool createTarget(const std::string& name, DosHandle& file) {
    const bool gotHandle = dosCreate(name, file) == DosOk;
    if (!checkIo()) return true;
    if (gotHandle) dosClose(file);
    return false;
}

// ==== Backup names ====

std::string backupNameFor(const std::string& name) {
    int dot = 0;
    std::string backup = findExtension(name, dot) ? name.substr(0, static_cast<size_t>(dot)) : name + ".";
    backup += BackupExtension;
    return backup.substr(0, MaxFileName);
}

std::string upperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// True when the backup name stands for the file itself (a name whose own
// extension is BAK, or one so long that the cut takes the new extension
// off again): the same name, or the same host file.
bool backupIsTheFile(const std::string& name, const std::string& backup) {
    if (upperCase(name) == upperCase(backup)) return true;
    std::string hostName;
    std::string hostBackup;
    uint16_t result = 0;
    return dosPathToHost(name, hostName, result) && dosPathToHost(backup, hostBackup, result) &&
           hostName == hostBackup;
}

// The write commands ask before a file that exists is replaced.
bool mayReplace(const std::string& name) {
    return !fileExists(name) || askYesNo(messageText(MsgOverwrite));
}

}  // namespace

// ==== Commands ====

// Command 151: asks for a name (the prompt always starts empty), asks
// before replacing a file, writes the current window's text and, when that
// worked, gives the name to every window showing the text.
void writeWindowCommand() {
    GlobalState& g = globalState;
    std::string noDefault;
    std::string name = promptFileName(messageText(MsgWindowPrompt), installedDefaultExtension(), true, noDefault);
    if (g.abortRequested || name.empty()) return;
    if (!mayReplace(name)) return;
    writeWindowText(name);
    if (!g.commandFailed && !g.abortRequested) renameText(name);
}

// Command 44: writes the marked block to a name asked for with the last
// answer offered; message 26 when no block is defined.
void writeBlockCommand() {
    GlobalState& g = globalState;
    if (blockUndefined()) {
        showError(MsgNoBlock);
        return;
    }
    std::string name = promptFileName(messageText(MsgBlockPrompt), installedDefaultExtension(), true, g.lastWriteName);
    if (g.abortRequested || name.empty()) return;
    if (!mayReplace(name)) return;
    writeBlockText(name);
}

// ==== Writers ====

// Writes every line of the current window's text, trailing blanks dropped.
// An existing file is first renamed to its backup. A failure or the abort
// key leaves commandFailed or abortRequested set, with no 1Ah written.
void writeWindowText(const std::string& name) {
    GlobalState& g = globalState;
    g.abortArmed = true;
    showWorking();
    if (fileExists(name)) {
        makeBackup(name);
        if (g.commandFailed) return;
    }
    DosHandle file = -1;
    if (!createTarget(name, file)) return;

    Gather out = startGather(file, g.currentWindow->lineBreak);
    LineDesc* line = g.currentWindow->topLine ? firstLine(g.currentWindow->topLine) : nullptr;
    while (line != nullptr) {
        pollForAbort();
        addColumns(out, line, 1, lineLength(line));
        line = line->next;
        if (line != nullptr) addLineBreak(out);
        if (g.abortRequested || g.commandFailed) break;
    }
    finishGather(out, line == nullptr && !g.abortRequested && !g.commandFailed, name);
}

// Writes the block from its begin position up to, not including, its end
// position; the last line gets no line break. No backup is made.
void writeBlockText(const std::string& name) {
    GlobalState& g = globalState;
    showWorking();
    DosHandle file = -1;
    if (!createTarget(name, file)) return;

    Gather out = startGather(file, textBreakAt(g.blockBegin));
    LineDesc* line = g.blockBegin.line;
    bool done = false;
    while (line != nullptr) {
        pollForAbort();
        int first = posOnLine(g.blockBegin, line) ? g.blockBegin.col : 1;
        bool endLine = posOnLine(g.blockEnd, line);
        int last = endLine ? g.blockEnd.col - 1 : lineLength(line);
        addColumns(out, line, first, last);
        if (endLine) {
            done = true;
            break;
        }
        line = line->next;
        if (line != nullptr) addLineBreak(out);
        if (g.abortRequested || g.commandFailed) break;
    }
    finishGather(out, done && !g.abortRequested && !g.commandFailed, name);
}

// Renames the file to its BAK name, deleting an older backup first
// (message 103 when that fails, 104 when the rename does). A name whose
// backup would be itself gets none: the file the user is about to
// replace is never deleted to make room for its own backup.
void makeBackup(const std::string& name) {
    std::string backup = backupNameFor(name);
    if (backupIsTheFile(name, backup)) return;
    if (fileExists(backup)) {
        dosDelete(backup);
        if (ioStatus() != 0) {
            showError(MsgCannotDeleteBackup);
            return;
        }
    }
    dosRename(name, backup);
    if (ioStatus() != 0) showError(MsgCannotMakeBackup);
}
