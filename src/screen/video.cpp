// Video access: the screen set-up that recognises the adapter and picks the
// attribute set, cursor shapes and retrace rule, and the few output
// operations every other part uses. All text goes straight into text-mode
// video memory; the BIOS is asked only for the mode, the adapter test and
// the cursor.
#include <cstring>

#include "platform/console.h"
#include "screen/screen.h"
#include "state/global_state.h"

namespace {

constexpr int VideoCells = VideoRows * VideoColumns;
constexpr uint8_t KeyboardInsertBit = 0x80;  // bit 7 of 0040h:0017h

// The one compile-time value that tells the two programs apart; it lives
// outside GlobalState so that resetting the state keeps it.
int buildScreenRows = 25;

// Waits, as the PC had to on a CGA, until a store cannot cause snow: either
// a vertical retrace is under way, or a horizontal retrace has just begun.
// Interrupts would be off around the wait and the store on the PC; nothing
// can interrupt the program between the two on this host.
void waitForRetraceWindow() {
    uint8_t status;
    for (;;) {
        status = readStatusPort();
        if (status & 0x08) return;       // vertical retrace: store at once
        if (!(status & 0x01)) break;     // out of a horizontal retrace
    }
    do {
        status = readStatusPort();
    } while (!(status & 0x01));          // wait for the next one to begin
}

// Stores count cell words from the cell index first on. Cells outside video
// memory are dropped: the callers do not clip, and on this host a store
// past the array would hit other memory.
void storeCells(int first, const uint16_t* words, int count) {
    GlobalState& g = globalState;
    if (count <= 0) return;
    int skip = 0;
    if (first < 0) skip = -first;
    int end = first + count;
    if (end > VideoCells) end = VideoCells;
    if (first + skip >= end) return;
    if (!g.screen.waitForRetrace) {
        std::memcpy(&videoMemory[first + skip], words + skip,
                    static_cast<size_t>(end - first - skip) * sizeof(uint16_t));
        return;
    }
    for (int i = first + skip; i < end; ++i) {
        waitForRetraceWindow();
        videoMemory[i] = words[i - first];
    }
}

int cellIndex(int row, int col) {
    return (row - 1) * VideoColumns + (col - 1);
}

}  // namespace

void setBuildScreenRows(int rows) {
    // Only a screen that fits the video memory array can be driven.
    buildScreenRows = (rows >= 3 && rows <= VideoRows) ? rows : 25;
    globalState.screen.physicalRows = static_cast<int16_t>(buildScreenRows);
}

void initScreen() {
    GlobalState& g = globalState;
    ScreenState& s = g.screen;
    s.columns = VideoColumns;
    s.messageRow = 1;
    s.windowAreaTop = 2;
    s.physicalRows = static_cast<int16_t>(buildScreenRows);
    s.windowAreaRows = static_cast<int16_t>(s.physicalRows - s.windowAreaTop + 1);

    s.videoMode = biosGetVideoMode();
    s.isColour = s.videoMode != 7;
    s.hasEga = biosEgaInformation(0xFFFF) != 0xFFFF;

    if (s.isColour) {
        s.videoSegment = 0xB800;
        s.attrs = installedColourAttrs();
        s.normalCursor = 0x0607;
        s.insertCursor = 0x0507;
        // An EGA needs no wait; the installation byte itself says so from now on.
        if (s.hasEga) installedNoRetraceWait() = 1;
    } else {
        s.videoSegment = 0xB000;
        s.attrs = installedMonoAttrs();
        s.normalCursor = 0x0B0C;
        s.insertCursor = 0x090C;
    }
    s.controlAttr = s.attrs.entry[AttrBlock];
    s.waitForRetrace = s.isColour && installedNoRetraceWait() == 0;
}

void writeString(const std::string& text, int row, int col, uint8_t attribute) {
    uint16_t words[256];
    int n = static_cast<int>(text.size());
    if (n > 255) n = 255;  // a string holds at most 255 characters
    for (int i = 0; i < n; ++i)
        words[i] = static_cast<uint16_t>((attribute << 8) | static_cast<uint8_t>(text[i]));
    storeCells(cellIndex(row, col), words, n);
}

void changeAttributes(int count, int row, int col, uint8_t attribute) {
    GlobalState& g = globalState;
    int first = cellIndex(row, col);
    for (int i = 0; i < count; ++i) {
        int cell = first + i;
        if (cell < 0 || cell >= VideoCells) continue;
        if (g.screen.waitForRetrace) waitForRetraceWindow();
        videoMemory[cell] = static_cast<uint16_t>((videoMemory[cell] & 0x00FF) | (attribute << 8));
    }
}

void putRow(int row) {
    GlobalState& g = globalState;
    const ScreenState& s = g.screen;
    uint16_t words[VideoColumns];
    for (int i = 0; i < VideoColumns; ++i)
        words[i] = static_cast<uint16_t>((s.attrRow[i] << 8) | s.charRow[i]);
    storeCells(cellIndex(row, 1), words, VideoColumns);
}

void putRowShowingControls(int row) {
    GlobalState& g = globalState;
    const ScreenState& s = g.screen;
    uint16_t words[VideoColumns];
    for (int i = 0; i < VideoColumns; ++i) {
        uint8_t c = s.charRow[i];
        if (c <= 31)
            words[i] = static_cast<uint16_t>((s.controlAttr << 8) | (c + 64));
        else
            words[i] = static_cast<uint16_t>((s.attrRow[i] << 8) | c);
    }
    storeCells(cellIndex(row, 1), words, VideoColumns);
}

void setCursorShape(uint16_t shape) {
    biosSetCursorShape(shape);
}

void setCursorPosition(int col, int row) {
    biosSetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(col - 1));
}

void applyCursorShape(bool insert) {
    GlobalState& g = globalState;
    if (insert) {
        setCursorShape(g.screen.insertCursor);
        keyboardStatusByte = static_cast<uint8_t>(keyboardStatusByte | KeyboardInsertBit);
    } else {
        setCursorShape(g.screen.normalCursor);
        keyboardStatusByte = static_cast<uint8_t>(keyboardStatusByte & ~KeyboardInsertBit);
    }
}

void placeCursor() {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (w != nullptr) {
        applyCursorShape(w->insertMode != 0);
        setCursorPosition(w->cursorCol - w->leftCol + 1, w->firstTextRow + w->cursorRow - 1);
    }
    g.cursorPending = false;
}

uint8_t attr(int index) {
    return globalState.screen.attrs.entry[index & 15];
}
