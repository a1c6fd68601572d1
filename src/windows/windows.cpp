// Window records and the ring: taking records from the pool of seven, text
// identities, walks over the ring by number, and the operations that keep
// every window's view on live lines when the text under it changes (fitting
// the cursor row, clipping after a shrink, repairing views before a line is
// removed, splitting and joining at the cursor, going to a line).
#include "windows/windows.h"

#include "install/install.h"
#include "state/global_state.h"
#include "text/line_index.h"
#include "text/line_store.h"

namespace {

constexpr uint16_t TextIdLimit = 32767;

// True when line lies strictly between a window's top line and its cursor
// line. The walk takes at most the window's cursor row in steps.
bool lineInView(const WindowDesc* w, const LineDesc* line) {
    const LineDesc* p = w->topLine;
    for (int row = 1; row < w->cursorRow && p != nullptr && p != w->curLine; ++row) {
        if (p == line) return true;
        p = nextLine(p);
    }
    return false;
}

}  // namespace

// ==== Records ====

WindowDesc* createWindow(int firstRow, int rows, int cursorRow, int cursorCol, const std::string& name) {
    GlobalState& g = globalState;
    WindowDesc* w = g.freeWindows;
    if (w == nullptr) return nullptr;
    LineDesc* line = newLine(1);
    if (line == nullptr) return nullptr;
    setNextLine(line, nullptr);
    setPrevLine(line, nullptr);
    w->topLine = line;
    w->curLine = line;
    w->textId = takeTextId();
    w->lineBreak = TextBreak::Installed;

    g.freeWindows = w->next;
    w->insertMode = installedInsertMode();
    w->reservedByte = installedReservedByte();
    w->lineNumber = 1;
    w->byteOffset = 0;
    w->leftCol = 1;
    w->next = nullptr;
    w->prev = nullptr;

    w->fileName = name;
    w->firstRow = static_cast<int16_t>(firstRow);
    w->lastRow = static_cast<int16_t>(firstRow + rows - 1);
    w->cursorRow = static_cast<int16_t>(cursorRow);
    w->cursorCol = static_cast<int16_t>(cursorCol);
    w->firstTextRow = static_cast<int16_t>(firstRow + 1);
    return w;
}

uint16_t takeTextId() {
    GlobalState& g = globalState;
    uint16_t id = g.nextTextId;
    g.nextTextId = static_cast<uint16_t>((g.nextTextId + 1) % TextIdLimit);
    return id;
}

int textRows(const WindowDesc* w) {
    return w->lastRow - w->firstTextRow + 1;
}

// ==== The ring ====

WindowDesc* windowByNumber(int n) {
    WindowDesc* w = globalState.firstWindow;
    for (int i = 0; w != nullptr && i < n - 1; ++i) w = w->next;
    return w;
}

WindowWalk allWindows() {
    return windowsFrom(globalState.firstWindow);
}

int currentWindowNumber() {
    int n = 1;
    for (WindowDesc* w : allWindows()) {
        if (w == globalState.currentWindow) return n;
        ++n;
    }
    return 1;  // no ring, or the current window is not in it
}

void selectWindow(int n) {
    globalState.currentWindow = windowByNumber(n);
}

WindowDesc* windowHoldingLine(const TextPos& pos) {
    if (pos.line == nullptr) return nullptr;
    for (WindowDesc* w : windowsFrom(globalState.currentWindow))
        if (w->topLine != nullptr && textHolds(w->topLine, pos)) return w;
    return nullptr;
}

std::string lineBreakBytes(TextBreak kind) {
    switch (kind) {
    case TextBreak::CrLf: return "\r\n";
    case TextBreak::Lf: return "\n";
    case TextBreak::Installed: break;
    }
    return installedLineBreak();
}

void setTextLineBreak(WindowDesc* w, TextBreak lineBreak) {
    w->lineBreak = lineBreak;
    for (WindowDesc* v : allWindows())
        if (v->textId == w->textId) v->lineBreak = lineBreak;
}

TextBreak textBreakAt(const TextPos& pos) {
    WindowDesc* first = globalState.firstWindow;
    if (first == nullptr) return TextBreak::Installed;
    // Most often every text has the same break, and no text walk is needed.
    bool allEqual = true;
    for (WindowDesc* v : allWindows()) {
        if (v->lineBreak != first->lineBreak) {
            allEqual = false;
            break;
        }
    }
    if (allEqual) return first->lineBreak;
    WindowDesc* holder = windowHoldingLine(pos);
    return holder != nullptr ? holder->lineBreak : TextBreak::Installed;
}

bool textShared(const WindowDesc* w) {
    for (const WindowDesc* v : allWindows())
        if (v != w && v->textId == w->textId) return true;
    return false;
}

void dropText(WindowDesc* w) {
    if (textShared(w)) return;
    if (w->topLine != nullptr) freeText(w->topLine);
    w->topLine = nullptr;
    w->curLine = nullptr;
}

void retireWindow(WindowDesc* w) {
    GlobalState& g = globalState;
    if (w->next != nullptr) w->next->prev = w->prev;
    if (w->prev != nullptr) w->prev->next = w->next;
    w->prev = nullptr;
    w->topLine = nullptr;
    w->curLine = nullptr;
    w->next = g.freeWindows;
    g.freeWindows = w;
}

void renameText(const std::string& name) {
    GlobalState& g = globalState;
    if (g.currentWindow == nullptr) return;
    uint16_t id = g.currentWindow->textId;
    for (WindowDesc* w : allWindows())
        if (w->textId == id) w->fileName = name;
}

// ==== Keeping views valid ====

void fitCursorRow(WindowDesc* w) {
    int last = w->lastRow - w->firstTextRow;
    w->cursorRow = 1;
    for (LineDesc* p = w->topLine; p != nullptr && p != w->curLine; p = nextLine(p)) {
        if (w->cursorRow > last)
            w->topLine = nextLine(w->topLine);
        else
            ++w->cursorRow;
    }
}

void fitAllWindows() {
    for (WindowDesc* w : allWindows()) fitCursorRow(w);
}

void clipToHeight(WindowDesc* w) {
    while (textRows(w) < w->cursorRow && nextLine(w->topLine) != nullptr) {
        w->topLine = nextLine(w->topLine);
        --w->cursorRow;
    }
}

void repairViews(LineDesc* removed) {
    if (removed == nullptr) return;
    LineDesc* before = prevLine(removed);
    for (WindowDesc* w : allWindows()) {
        if (w->topLine == removed) {
            w->topLine = before;
            if (w->curLine == removed) {
                w->curLine = before;
                w->cursorRow = 1;
            }
        } else if (w->curLine == removed) {
            if (nextLine(removed) == nullptr) {
                w->curLine = before;
                --w->cursorRow;
            } else {
                w->curLine = nextLine(removed);
            }
        } else if (lineInView(w, removed)) {
            // The lines below the removed one rise by a row; keep the cursor
            // on its screen row.
            if (nextLine(w->curLine) == nullptr)
                --w->cursorRow;
            else
                w->curLine = nextLine(w->curLine);
        }
    }
}

void splitKeepCursor() {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (splitLine(makePos(w->curLine, w->cursorCol)) == nullptr) return;
    g.paintInterruptible = false;
    fitAllWindows();
}

void joinAtCursor() {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    LineDesc* line = w->curLine;
    LineDesc* following = nextLine(line);
    if (following == nullptr) return;
    int shift = w->cursorCol - 1;
    // Grow first: moving views and block ends onto a line that then cannot
    // take the join would leave views whose cursor row misses their line.
    // The join then takes the grown line as it is, without a second growth.
    if (!ensureCapacity(line, shift + lineLength(following))) return;
    if (posOnLine(g.blockBegin, following)) {
        g.blockBegin = makePos(line, g.blockBegin.col + shift);
        if (!g.blockHidden) setLineFlag(line, LineInBlock, true);
    }
    if (posOnLine(g.blockEnd, following)) g.blockEnd = makePos(line, g.blockEnd.col + shift);
    repairViews(following);
    joinNext(line, shift);
}

// The line index finds the line from the nearest line whose number it knows.
void goLine(int64_t n) {
    WindowDesc* w = globalState.currentWindow;
    uint32_t i = 1;
    LineDesc* p = lineNumbered(w->curLine, n, i);
    w->curLine = p;
    w->topLine = p;
    w->cursorRow = 1;
    w->lineNumber = i;
}

void clampColumn() {
    WindowDesc* w = globalState.currentWindow;
    if (w->cursorCol > static_cast<int>(w->curLine->capacity))
        w->cursorCol = static_cast<int16_t>(w->curLine->capacity);
}

void setColumn(int col) {
    globalState.currentWindow->cursorCol = static_cast<int16_t>(col);
}
