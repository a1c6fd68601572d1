// Reading a file into a window: the device and existence tests, opening a
// named file (a new name, a name another window already shows, or a file
// to read), and the reader that cuts the bytes of a file into lines of the
// line store, 4096 bytes at a time, at the text's line break and at 998
// characters, up to the first 1Ah. The text's line break (CR LF or LF) is
// found at the file's first LF.
#include "files/files.h"

#include <algorithm>
#include <cstring>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "search/primitives.h"
#include "state/global_state.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

// Where the program only reads a file it opens it for reading only, so
// every file this user may read can be shown; the existence test of the
// writers opens for writing, as a file that does not open so cannot be
// replaced.
constexpr uint8_t AccessRead = 0;
constexpr uint8_t AccessReadWrite = 2;
constexpr uint16_t ReadingReserve = 5998;
constexpr uint16_t NormalReserve = 4000;
constexpr int NewFilePauseMs = 1500;
// An unfinished line that starts this close to the end of the buffer is
// carried to the next fill instead of being cut.
constexpr int CarryWindow = MaxReadLine + 1;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t LineFeed = 0x0A;

// While a read has not met an LF, the installed break stands; the first LF
// decides: after a CR the text is a CR LF text, else an LF text. An
// installed break other than these two is used as it stands.
struct BreakDecision {
    TextBreak kind = TextBreak::Installed;
    std::string lineBreak;  // the bytes lines are cut at
    bool decided = false;
    uint8_t before = 0;     // the byte before position 1 of the buffer (0: none)
};

BreakDecision startDecision() {
    BreakDecision d;
    d.lineBreak = installedLineBreak();
    d.decided = d.lineBreak != "\r\n" && d.lineBreak != "\n";
    return d;
}

// Looks for the first LF among the buffer positions first .. last, the
// bytes a fill added; the bytes before them held none.
void decideAtFirstLf(BreakDecision& d, const uint8_t* buf, int first, int last) {
    if (d.decided || first > last) return;
    const void* hit = std::memchr(buf + first, LineFeed, static_cast<size_t>(last - first + 1));
    if (hit == nullptr) return;
    const int p = static_cast<int>(static_cast<const uint8_t*>(hit) - buf);
    const uint8_t before = p > 1 ? buf[p - 1] : d.before;
    d.kind = before == CarriageReturn ? TextBreak::CrLf : TextBreak::Lf;
    d.lineBreak = lineBreakBytes(d.kind);
    d.decided = true;
}

// Shows that a name which does not exist yet could be made, without ever
// touching an existing file: create it exclusively, then delete it.
bool canCreate(const std::string& name) {
    if (holdsWildcard(name)) return false;
    DosHandle h = -1;
    dosCreateNew(name, h);
    if (ioStatus() != 0) return false;
    dosClose(h);
    dosDelete(name);
    ioStatus();  // the probe's own clean-up is nobody's error
    return true;
}

// Opens name in the access mode; true when the status check finds no
// error. A critical error noted by an earlier call that nobody examined
// makes a good open count as failed, and the handle it got is closed again.
bool openChecked(const std::string& name, uint8_t accessMode, DosHandle& h) {
    const bool gotHandle = dosOpen(name, accessMode, h) == DosOk;
    if (ioStatus() == 0) return true;
    if (gotHandle) dosClose(h);
    return false;
}

}  // namespace

// ==== File tests ====

bool isDevice(const std::string& name) {
    DosHandle h = -1;
    if (!openChecked(name, AccessRead, h)) return false;
    uint16_t info = 0;
    dosDeviceInfo(h, info);
    dosClose(h);
    return (info & DeviceInfoIsDevice) != 0;
}

bool fileExists(const std::string& name) {
    if (isDevice(name)) return false;
    DosHandle h = -1;
    if (!openChecked(name, AccessReadWrite, h)) return false;
    dosClose(h);
    return true;
}

// ==== Opening a named file ====

void openFileInWindow(const std::string& name) {
    GlobalState& g = globalState;
    if (g.abortRequested || g.commandFailed) {
        g.commandFailed = true;
        return;
    }
    const std::string noName = installedDefaultFileName();
    std::string n = name;
    if (n.empty()) {
        n = noName;
    } else if (isDevice(n)) {
        showError(MsgDevice);
        return;
    }

    if (!shareOpenText(n)) {
        bool opened = false;
        DosHandle h = -1;
        if (n != noName) {
            const bool gotHandle = dosOpen(n, AccessRead, h) == DosOk;
            uint16_t s = ioStatus();
            if ((s >> 8) != 0) {
                if (gotHandle) dosClose(h);
                showError(MsgCriticalError);
                return;
            }
            opened = (s & 0xFF) == 0;
        }
        g.currentWindow->fileName = n;
        if (!opened) {
            if (n != noName && !canCreate(n)) {
                showError(MsgAccessDenied);
                return;
            }
            clearMessageLine();
            appendMessage(messageText(MsgNewFile));
            g.paintInterruptible = false;
            repaintAndPause(NewFilePauseMs);
        } else {
            g.paintInterruptible = false;
            fullRepaint();
            dosClose(h);
            readTextFile(n);
        }
    }
    clearMessageLine();
    g.repaintAll = true;
    g.cursorPending = true;
}

// ==== Sharing a text ====

bool shareOpenText(const std::string& name) {
    GlobalState& g = globalState;
    if (name == installedDefaultFileName() || g.windowCount <= 0) return false;
    WindowDesc* cur = g.currentWindow;
    for (WindowDesc* w : windowsFrom(cur)) {
        if (w != cur && w->fileName == name) {
            adoptText(w, cur);
            return true;
        }
    }
    return false;
}

void adoptText(WindowDesc* source, WindowDesc* target) {
    dropText(target);
    target->textId = source->textId;
    target->fileName = source->fileName;
    target->topLine = source->topLine;
    target->curLine = source->topLine;
    target->leftCol = source->leftCol;
    target->lineBreak = source->lineBreak;
    target->cursorRow = 1;
    target->cursorCol = 1;
}

// ==== The reader ====

namespace {

// A reading in progress: the file, the transfer buffer and how far the
// bytes in it have been taken.
struct Reading {
    DosHandle file = -1;
    uint8_t* buf = nullptr;  // positions 1 .. TransferBufferSize
    BreakDecision decision;
    int carry = 0;           // bytes of an unfinished line at the buffer's start
    int got = 0;             // bytes in the buffer, up to the stop mark
    bool ended = false;      // the stop mark was seen: nothing more is read
};

// Fills the buffer behind the carried bytes and ends it at the first 1Ah;
// the first LF among the new bytes decides the text's break. False when the
// reading stops here: an abort, or a read error (commandFailed set, the
// error shown).
bool fillBuffer(Reading& r) {
    GlobalState& g = globalState;
    pollForAbort();
    if (g.abortRequested) return false;
    int n = 0;
    const bool failed =
        !r.ended && (readChecked(r.file, r.buf + r.carry + 1, TransferBufferSize - r.carry, n) || g.commandFailed);
    r.got = r.carry + n;
    // The carried bytes were searched with the fill they came in.
    if (n > 0) {
        int z = findForward(r.buf, r.carry + 1, r.got, std::string(1, '\x1A'));
        if (z != 0) {
            r.got = z - 1;
            r.ended = true;
        }
        decideAtFirstLf(r.decision, r.buf, r.carry + 1, r.got);
    }
    return !failed;
}

// Cuts the buffer into lines after the current window's cursor line, at
// the text's break and at 998 characters. An unfinished line that starts
// near the buffer's end is moved to its start and carried to the next
// fill. False when a line did not fit in memory (message 35 shown); the
// lines before it stay.
bool cutLines(Reading& r) {
    const std::string& lineBreak = r.decision.lineBreak;
    const int breakLen = static_cast<int>(lineBreak.size());
    const int got = r.got;
    r.carry = 0;
    int pos = 1;
    while (pos <= got) {
        int e = breakLen > 0 ? findForward(r.buf, pos, got, lineBreak) : 0;
        if (e == 0 && pos + CarryWindow >= TransferBufferSize) {
            r.carry = got - pos + 1;
            std::memmove(r.buf + 1, r.buf + pos, static_cast<size_t>(r.carry));
            break;
        }
        int end;
        bool consumed = false;
        if (e != 0 && e - pos < CarryWindow) {
            end = e;
            consumed = true;
        } else {
            end = std::min(pos + MaxReadLine, got + 1);
        }
        if (!appendReadLine(end - pos, pos)) return false;
        pos = consumed ? end + breakLen : end;
    }
    if (r.carry == 0) r.decision.before = r.buf[got];
    return true;
}

}  // namespace

void readTextFile(const std::string& name) {
    GlobalState& g = globalState;
    if (g.abortRequested || name.empty()) return;
    showMessage(messageText(MsgReading));

    Reading r;
    const bool gotHandle = dosOpen(name, AccessRead, r.file) == DosOk;
    if (checkIo()) {
        if (gotHandle) dosClose(r.file);
        return;
    }

    g.memoryReserve = ReadingReserve;
    splitKeepCursor();
    if (g.commandFailed) {
        dosClose(r.file);
        g.memoryReserve = NormalReserve;
        return;
    }

    WindowDesc* w = g.currentWindow;
    LineDesc* savedTop = w->topLine;
    LineDesc* savedCur = w->curLine;
    int16_t savedCol = w->cursorCol;
    g.exactCapacity = true;
    w->lineNumber = 1;

    r.buf = g.transferBuffer;
    r.decision = startDecision();
    while (fillBuffer(r) && r.got > 0) {
        if (!cutLines(r)) {
            // Out of memory: keep what fitted, the window stays open.
            g.commandFailed = false;
            break;
        }
    }

    dosClose(r.file);
    heapSettle();  // no pages held ahead for a text that has stopped growing
    g.memoryReserve = NormalReserve;
    setTextLineBreak(w, r.decision.kind);

    if (w->curLine != savedCur) {
        // The first line read joins the part of the cursor line before the
        // cursor; the part split off follows the last line read.
        w->topLine = savedTop;
        w->curLine = savedCur;
        w->cursorCol = savedCol;
        joinAtCursor();
    }
    g.exactCapacity = false;
    fitAllWindows();
    g.repaintAll = true;
    clearMessageLine();
}

bool appendReadLine(int count, int start) {
    GlobalState& g = globalState;
    LineDesc* line = newLineOf(count + 1, g.transferBuffer + start, count);
    if (line == nullptr) return false;
    WindowDesc* w = g.currentWindow;
    insertAfter(w->curLine, line);
    w->curLine = line;
    return true;
}
