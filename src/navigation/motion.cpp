// Cursor motion in the current window: by character, word, line, screen row
// and page, and to the ends of a line and of the text. The moves change only
// the window's position fields and the scroll bookkeeping; the screen follows
// in idle time, except for the two character moves, which show the cursor
// and the status line at once.
#include "navigation/navigation.h"

#include "install/install.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "text/line_index.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

WindowDesc* current() {
    return globalState.currentWindow;
}

// Column 0, just left of the line, holds no text and reads as a blank.
bool wordCharAt(const WindowDesc* w, int col) {
    return col >= 1 && isWordChar(lineChar(w->curLine, col));
}

// The cursor moves left while it is on a character whose word-ness is
// wanted; it may end on column 0, just left of the line.
void moveLeftOver(WindowDesc* w, bool wanted) {
    while (w->cursorCol > 0 && wordCharAt(w, w->cursorCol) == wanted) --w->cursorCol;
}

// The cursor moves right while it is within the line's capacity and on a
// character whose word-ness is wanted.
void moveRightOver(WindowDesc* w, bool wanted, int cap) {
    while (w->cursorCol <= cap && wordCharAt(w, w->cursorCol) == wanted) ++w->cursorCol;
}

// The display steps of the two character moves, left out while the program's
// own keys are still queued.
void showColumnMove() {
    GlobalState& g = globalState;
    if (g.pushedKeys != 0) return;
    keepColumnVisible(g.currentWindow);
    placeCursor();
    paintStatusLine(g.currentWindow);
}

}  // namespace

// ==== Characters and line ends ====

void cursorLeft() {
    WindowDesc* w = current();
    if (w->cursorCol <= 1) return;
    --w->cursorCol;
    showColumnMove();
}

void cursorRight() {
    WindowDesc* w = current();
    if (w->cursorCol >= MaxColumn) return;
    ++w->cursorCol;
    showColumnMove();
}

void lineStart() {
    setColumn(1);
}

void lineEnd() {
    WindowDesc* w = current();
    int col = lineLength(w->curLine) + 1;
    w->cursorCol = static_cast<int16_t>(col < MaxColumn ? col : MaxColumn);
}

// ==== Lines and rows ====

void lineUp() {
    GlobalState& g = globalState;
    WindowDesc* w = current();
    g.lastLineScroll = 0;
    if (prevLine(w->curLine) == nullptr) return;
    --w->lineNumber;
    w->curLine = prevLine(w->curLine);
    if (w->cursorRow == 1) {
        w->topLine = prevLine(w->topLine);
        g.lastLineScroll = 1;
    } else {
        --w->cursorRow;
    }
}

void lineDown() {
    GlobalState& g = globalState;
    WindowDesc* w = current();
    g.lastLineScroll = 0;
    if (nextLine(w->curLine) == nullptr) return;
    ++w->lineNumber;
    w->curLine = nextLine(w->curLine);
    if (w->cursorRow > w->lastRow - w->firstTextRow) {
        w->topLine = nextLine(w->topLine);
        g.lastLineScroll = -1;
    } else {
        ++w->cursorRow;
    }
}

void scrollUp() {
    GlobalState& g = globalState;
    WindowDesc* w = current();
    if (prevLine(w->topLine) == nullptr) return;
    w->topLine = prevLine(w->topLine);
    if (w->cursorRow > w->lastRow - w->firstTextRow) {
        w->curLine = prevLine(w->curLine);
        --w->lineNumber;
    } else {
        ++w->cursorRow;
    }
    ++g.pendingScroll;
}

void scrollDown() {
    GlobalState& g = globalState;
    WindowDesc* w = current();
    if (nextLine(w->topLine) == nullptr) return;
    w->topLine = nextLine(w->topLine);
    if (w->cursorRow == 1) {
        w->curLine = nextLine(w->curLine);
        ++w->lineNumber;
    } else {
        --w->cursorRow;
    }
    --g.pendingScroll;
}

// ==== Pages and the end of the text ====

void pageDown() {
    WindowDesc* w = current();
    int rows = textRows(w);
    for (int i = 1; i < rows && nextLine(w->topLine) != nullptr; ++i) {
        w->topLine = nextLine(w->topLine);
        if (nextLine(w->curLine) == nullptr) {
            --w->cursorRow;
        } else {
            w->curLine = nextLine(w->curLine);
            ++w->lineNumber;
        }
    }
}

void pageUp() {
    WindowDesc* w = current();
    int rows = textRows(w);
    int i = 1;
    for (; i < rows && prevLine(w->topLine) != nullptr; ++i) {
        w->topLine = prevLine(w->topLine);
        w->curLine = prevLine(w->curLine);
        --w->lineNumber;
    }
    for (; i < rows; ++i) lineUp();
}

void endOfText() {
    WindowDesc* w = current();
    const LineMark last = lastLineOf(w->curLine);
    LinePlace here;
    placeLine(w->curLine, here);
    moveDownTo(last.line, last.number - here.number);
    lineEnd();
}

// The cursor goes down by count lines to line, as count line-down moves
// would take it, but without stepping through the lines between when they
// are many: the cursor row goes down to the last row, and the view takes
// the rest.
void moveDownTo(LineDesc* line, uint32_t count) {
    GlobalState& g = globalState;
    WindowDesc* w = current();
    const int rows = textRows(w);
    if (count <= static_cast<uint32_t>(2 * rows)) {
        for (uint32_t i = 0; i < count && nextLine(w->curLine) != nullptr; ++i) lineDown();
        return;
    }
    const int rowsBelow = rows > w->cursorRow ? rows - w->cursorRow : 0;
    w->lineNumber += count;
    w->curLine = line;
    w->cursorRow = static_cast<int16_t>(w->cursorRow + rowsBelow);
    // count is above rowsBelow: the view scrolled, the last step with it.
    LineDesc* top = line;
    for (int r = 1; r < w->cursorRow && prevLine(top) != nullptr; ++r) top = prevLine(top);
    w->topLine = top;
    g.lastLineScroll = -1;
}

void previousLineEnd() {
    WindowDesc* w = current();
    if (prevLine(w->curLine) == nullptr) return;
    lineUp();
    lineEnd();
}

// ==== Words ====

void wordLeft() {
    WindowDesc* w = current();
    if (w->cursorCol <= 1) {
        previousLineEnd();
        return;
    }
    clampColumn();
    if (wordCharAt(w, w->cursorCol)) {
        --w->cursorCol;
        if (!wordCharAt(w, w->cursorCol)) moveLeftOver(w, false);
    } else {
        moveLeftOver(w, false);
    }
    moveLeftOver(w, true);
    ++w->cursorCol;
}

void wordRight() {
    WindowDesc* w = current();
    if (nextLine(w->curLine) == nullptr && lineLength(w->curLine) <= w->cursorCol) return;
    int cap = static_cast<int>(w->curLine->capacity);
    if (w->cursorCol > cap) {
        // Past the buffer there are only blanks, so no word follows on this
        // line. Put back on the last column first, the cursor would stand
        // on the last word of a line with no spare column (the first line
        // of a text read is one) and never leave it.
        lineDown();
        w->cursorCol = 1;
        return;
    }
    if (wordCharAt(w, w->cursorCol)) {
        moveRightOver(w, true, cap);
        if (w->cursorCol <= cap) {
            moveRightOver(w, false, cap);
            if (w->cursorCol > cap) lineEnd();
        }
    } else {
        moveRightOver(w, false, cap);
        if (w->cursorCol > cap) {
            lineDown();
            w->cursorCol = 1;
        }
    }
    // A word that fills a line of the greatest capacity would leave the
    // cursor one column past the last reachable one.
    if (w->cursorCol > MaxColumn) w->cursorCol = MaxColumn;
}
