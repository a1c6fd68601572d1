// Update scheduling: commands only move positions and raise flags; the
// display step after each command and the idle pass between keys bring the
// screen up to date, keep cursors in view, mark the block's lines and
// recount the line and byte figures. Every long walk gives way to a
// waiting key and is simply redone by a later pass.
#include "keyboard/keyboard.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "text/block.h"
#include "text/line_index.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

bool sameBlockEnd(const TextPos& a, const TextPos& b) {
    return a.line == b.line && a.serial == b.serial && a.col == b.col;
}

// Walks on every window's text towards its end, so that the end of the text
// and any line number are known before a command asks; false when it
// stopped for a waiting key.
bool indexAllTexts() {
    for (WindowDesc* w : windowsFrom(globalState.currentWindow))
        if (w->curLine != nullptr && !indexText(w->curLine, keyWaiting)) return false;
    return true;
}

}  // namespace

void displayStep() {
    GlobalState& g = globalState;
    if (g.windowCount <= 0) return;
    // Keys the program pushed are still queued: no scroll is shown, and the
    // pending count waits for the first idle pass after them.
    if (g.pushedKeys != 0) return;
    if (g.pendingScroll != 0) scrollStep();
    g.repaintAll = true;
}

bool idleUpdate() {
    GlobalState& g = globalState;
    keepColumnsVisible();
    if (g.cursorPending) placeCursor();
    if (g.repaintAll) fullRepaint();
    if (keyWaiting()) return false;
    if (!markBlockLines()) return false;
    if (keyWaiting()) return false;
    if (g.repaintAll) fullRepaint();  // a line newly flagged in the block
    if (keyWaiting()) return false;
    if (!recountAllPositions()) return false;
    if (g.repaintAll || g.cursorPending) return false;
    return indexAllTexts();
}

// A sideways move of the current window's view moves its cursor on the
// screen, so the cursor is placed again: the scroll after a line move may
// already have placed it, and cleared the request, from the old view.
void keepColumnVisible(WindowDesc* w) {
    GlobalState& g = globalState;
    int lastShown = g.screen.columns - 1;  // the cursor may stand on any of the 80 columns
    const int16_t before = w->leftCol;
    if (w->cursorCol < w->leftCol)
        w->leftCol = w->cursorCol;
    else if (w->cursorCol >= w->leftCol + lastShown)
        w->leftCol = static_cast<int16_t>(w->cursorCol - lastShown);
    if (w->leftCol != before && w == g.currentWindow) g.cursorPending = true;
}

void keepColumnsVisible() {
    for (WindowDesc* w : windowsFrom(globalState.currentWindow)) keepColumnVisible(w);
}

// A finished walk is remembered with the block ends and the edit count it
// saw (blockMarked...), which is what lets a later pass skip it.
bool markBlockLines() {
    GlobalState& g = globalState;
    if (blockUndefined()) return true;
    if (g.blockMarked && g.blockMarkedEdits == g.lineEdits && sameBlockEnd(g.blockMarkedBegin, g.blockBegin) &&
        sameBlockEnd(g.blockMarkedEnd, g.blockEnd))
        return true;
    g.blockMarked = false;
    LineDesc* p = g.blockBegin.line;
    uint32_t counter = 0;
    for (;;) {
        setLineFlag(p, LineInBlock, true);
        if (posOnLine(g.blockEnd, p)) break;
        ++counter;
        if (counter % 4 == 0 && keyWaiting()) return false;
        p = nextLine(p);
        // An end line above the begin line: the walk ends with the text.
        if (p == nullptr) break;
    }
    g.blockMarked = true;
    g.blockMarkedEdits = g.lineEdits;
    g.blockMarkedBegin = g.blockBegin;
    g.blockMarkedEnd = g.blockEnd;
    return true;
}

// The lines above the cursor line are not walked one by one back to the
// first: the line index knows where the nearest marked line above stands,
// so the figures come out as that walk's.
bool recountPosition(WindowDesc* w) {
    GlobalState& g = globalState;
    if (w->curLine == nullptr) return true;
    const int64_t breakLength = static_cast<int64_t>(lineBreakBytes(w->lineBreak).size());
    LinePlace place;
    if (!placeLine(w->curLine, place, keyWaiting)) return false;
    const uint32_t count = place.number;
    int64_t bytes = place.charsBefore + lineLength(w->curLine) + int64_t{count} * breakLength;
    if (count != w->lineNumber) g.repaintAll = true;
    w->lineNumber = count;

    int64_t length = lineLength(w->curLine);
    if (w->cursorCol > length)
        bytes -= breakLength;
    else
        bytes = bytes - length - breakLength + w->cursorCol;
    if (bytes != w->byteOffset) g.repaintAll = true;
    w->byteOffset = bytes;
    return true;
}

bool recountAllPositions() {
    for (WindowDesc* w : windowsFrom(globalState.currentWindow)) {
        if (!recountPosition(w)) return false;
        if (keyWaiting()) return false;
    }
    return true;
}
