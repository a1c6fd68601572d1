// Writing text out to a file: the whole text of the current window (with a
// BAK backup of the file it replaces, the window taking the new name) or
// the marked block. Lines are gathered in the transfer buffer and written in
// blocks of at most 4096 bytes, with the text's own line break between them
// and 1Ah after the text unless the target is a device or the text was read
// from an LF file.
//
// A file is never written in place: the bytes go to a new file of the
// writer's own in the target's folder, which takes the target's place only
// once it is whole (for a window, after the old file became its backup).
// A full disk, a write error or the abort key so leave the target and its
// backup exactly as they were, and the unfinished file is removed. Devices
// are written directly.
#include "files/files.h"

#include <algorithm>
#include <cstring>

#include "files/names.h"
#include "install/install.h"
#include "keyboard/keyboard.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "prompts/messages.h"
#include "prompts/prompt.h"
#include "state/global_state.h"
#include "text/block.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

constexpr uint8_t EndOfFileMark = 0x1A;
constexpr uint8_t AccessReadWrite = 2;
const char* const BackupExtension = "BAK";
// The writer's own files are PZ000001.TMP, PZ000002.TMP and on; a name
// already taken is passed over.
const char* const TempPrefix = "PZ";
const char* const TempExtension = ".TMP";
constexpr int TempNameTries = 1000;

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
    if (held > 0) std::memcpy(to, lineText(line) + (first - 1), static_cast<size_t>(held));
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
        // What was written reaches the disk before it takes a file's place.
        if (!g.commandFailed) {
            dosCommitFile(out.file);
            checkIo();
        }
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

// ==== Where the bytes go ====

// The file a writer fills: the device itself, or a new file beside the
// target that takes the target's place once it is whole.
struct Destination {
    DosHandle file = -1;
    std::string path;        // the device's name, or the new file's
    bool direct = false;     // a device: written as the bytes come
    bool replaces = false;   // the target exists and is to be replaced
};

// The folder part of a name, up to and including its last '\' or ':'.
std::string folderOf(const std::string& name) {
    size_t at = name.find_last_of(":\\");
    return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

std::string tempName(const std::string& folder, int n) {
    std::string digits = std::to_string(n);
    return folder + TempPrefix + std::string(6 - std::min<size_t>(digits.size(), 6), '0') + digits + TempExtension;
}

// Looks at the target before anything is written: true with replaces set
// for a file that opens for writing, unset for a name that is not there;
// false after the error is shown (a read-only file, a folder, a missing
// path, a case tie, a failing drive).
bool checkTarget(const std::string& name, Destination& d) {
    DosHandle h = -1;
    const bool gotHandle = dosOpen(name, AccessReadWrite, h) == DosOk;
    uint16_t s = ioStatus();
    if (gotHandle) {
        dosClose(h);
        if (s == 0) s = ioStatus();
    }
    if (s == 0) {
        d.replaces = true;
        return true;
    }
    if (s == DosFileNotFound) return true;
    showIoError(s);
    return false;
}

// True unless DOS finds no file of that name (a name refused for another
// reason counts as taken).
bool nameTaken(const std::string& name) {
    DosHandle h = -1;
    const bool there = dosOpen(name, 0, h) == DosOk;
    const uint16_t s = ioStatus();
    if (there) dosClose(h);
    ioStatus();
    return s != DosFileNotFound;
}

// Creates the writer's own new file in the target's folder, exclusively,
// so that no existing file is ever opened for it. False after the error is
// shown.
bool createTemp(const std::string& name, Destination& d) {
    const std::string folder = folderOf(name);
    for (int n = 1; n <= TempNameTries; ++n) {
        const std::string temp = tempName(folder, n);
        const bool gotHandle = dosCreateNew(temp, d.file) == DosOk;
        uint16_t s = ioStatus();
        if (s == 0) {
            d.path = temp;
            return true;
        }
        if (gotHandle) {
            // Made, but an earlier call left a note: the file goes again.
            dosClose(d.file);
            dosDelete(temp);
            ioStatus();
        } else if (s == DosAccessDenied && nameTaken(temp)) {
            continue;
        }
        showIoError(s);
        return false;
    }
    showError(MsgAccessDenied);
    return false;
}

// A device is created (opened) and written directly; any other target gets
// a new file of its own. False after the error is shown.
bool openDestination(const std::string& name, Destination& d) {
    if (isDevice(name)) {
        d.direct = true;
        d.path = name;
        return createTarget(name, d.file);
    }
    return checkTarget(name, d) && createTemp(name, d);
}

// Removes the writer's unfinished file; the target was never touched.
void discard(const Destination& d) {
    if (d.direct) return;
    dosDelete(d.path);
    ioStatus();
}

// Renames a file to a free name of the writer's own in its folder; false
// when it cannot be moved.
bool moveAside(const std::string& name, std::string& aside) {
    const std::string folder = folderOf(name);
    for (int n = 1; n <= TempNameTries; ++n) {
        const std::string temp = tempName(folder, n);
        dosRename(name, temp);
        const uint16_t s = ioStatus();
        if (s == 0) {
            aside = temp;
            return true;
        }
        if (s != DosAccessDenied || !nameTaken(temp)) return false;
    }
    return false;
}

// ==== Backup names ====

// The name with its extension made BAK; empty when that would be longer
// than MaxFileName.
std::string backupNameFor(const std::string& name) {
    int dot = 0;
    std::string backup = findExtension(name, dot) ? name.substr(0, static_cast<size_t>(dot)) : name + ".";
    backup += BackupExtension;
    return backup.size() <= static_cast<size_t>(MaxFileName) ? backup : std::string();
}

// True when the backup name stands for the file itself (a name whose own
// extension is BAK): the same name, or the same host file.
bool backupIsTheFile(const std::string& name, const std::string& backup) {
    if (upcased(name) == upcased(backup)) return true;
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

// ==== Backup and the new file's place ====

// One backup step, kept so that it can be undone: the file renamed to its
// backup name, an older backup first moved aside until the write is done.
struct BackupStep {
    std::string name;     // the file
    std::string backup;   // its backup name
    std::string aside;    // where the older backup waits ("" for none)
    bool moved = false;   // the file now stands under the backup name
};

// Puts back what makeBackup moved.
void undoBackup(const BackupStep& step) {
    if (step.moved) {
        dosRename(step.backup, step.name);
        ioStatus();
    }
    if (!step.aside.empty()) {
        dosRename(step.aside, step.backup);
        ioStatus();
    }
}

// Renames the file to its backup name, an older backup moved aside first:
// message 103 when that fails, 104 when the rename does or the backup name
// would be too long, and then nothing has moved. A name that is its own
// backup stays where it is.
bool makeBackup(const std::string& name, BackupStep& step) {
    step.name = name;
    step.backup = backupNameFor(name);
    if (step.backup.empty()) {
        showError(MsgCannotMakeBackup);
        return false;
    }
    if (backupIsTheFile(name, step.backup)) return true;
    if (fileExists(step.backup) && !moveAside(step.backup, step.aside)) {
        showError(MsgCannotDeleteBackup);
        return false;
    }
    dosRename(name, step.backup);
    if (ioStatus() != 0) {
        showError(MsgCannotMakeBackup);
        undoBackup(step);
        return false;
    }
    step.moved = true;
    return true;
}

// The older backup goes for good once the new file stands.
void dropAside(const BackupStep& step) {
    if (step.aside.empty()) return;
    dosDelete(step.aside);
    ioStatus();
}

// Ends a write to the writer's own file. After a failure or an abort the
// unfinished file goes. Otherwise, when the target exists and a backup is
// wanted, the target first becomes its backup; then the new file takes the
// target's place (with the old file's permissions). When any step fails,
// what was moved goes back: the target and its backup stay as they were.
void placeWritten(const Destination& d, const std::string& name, bool withBackup) {
    GlobalState& g = globalState;
    if (d.direct) return;
    if (g.abortRequested || g.commandFailed) {
        discard(d);
        return;
    }
    BackupStep step;
    if (d.replaces && withBackup && !makeBackup(name, step)) {
        discard(d);
        return;
    }
    dosReplace(d.path, name, step.moved ? step.backup : name);
    if (checkIo()) {
        undoBackup(step);
        discard(d);
        return;
    }
    dropAside(step);
}

}  // namespace

// ==== Commands ====

void writeWindowCommand() {
    GlobalState& g = globalState;
    std::string noDefault;
    std::string name = promptFileName(messageText(MsgWindowPrompt), installedDefaultExtension(), true, noDefault);
    if (g.abortRequested || name.empty()) return;
    if (!mayReplace(name)) return;
    writeWindowText(name);
    if (!g.commandFailed && !g.abortRequested) renameText(name);
}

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

void writeWindowText(const std::string& name) {
    GlobalState& g = globalState;
    g.abortArmed = true;
    showWorking();
    Destination d;
    if (!openDestination(name, d)) return;

    Gather out = startGather(d.file, g.currentWindow->lineBreak);
    LineDesc* line = g.currentWindow->topLine ? firstLine(g.currentWindow->topLine) : nullptr;
    while (line != nullptr) {
        pollForAbort();
        addColumns(out, line, 1, lineLength(line));
        line = nextLine(line);
        if (line != nullptr) addLineBreak(out);
        if (g.abortRequested || g.commandFailed) break;
    }
    finishGather(out, line == nullptr && !g.abortRequested && !g.commandFailed, d.path);
    placeWritten(d, name, true);
}

void writeBlockText(const std::string& name) {
    GlobalState& g = globalState;
    showWorking();
    Destination d;
    if (!openDestination(name, d)) return;

    Gather out = startGather(d.file, textBreakAt(g.blockBegin));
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
        line = nextLine(line);
        if (line != nullptr) addLineBreak(out);
        if (g.abortRequested || g.commandFailed) break;
    }
    finishGather(out, done && !g.abortRequested && !g.commandFailed, d.path);
    placeWritten(d, name, false);
}
