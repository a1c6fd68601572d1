// The marked block and the ten markers: when the block is valid and shown,
// the block commands (set an end, hide or show, mark a word), the marker
// display toggle, and the position tests used by find and the writers.
#include "text/block.h"

#include "install/install.h"
#include "state/global_state.h"
#include "text/line_store.h"

namespace {

// Clears LineInBlock on every line of one text; true when a flag changed.
bool clearTextBlockFlags(LineDesc* anyLine) {
    // The remembered marking walk counts as done only while the flags stand, so it is dropped here
    // even when no flag turns out to be set. Otherwise the next walk could be skipped and the
    // block left unmarked.
    globalState.blockMarked = false;
    bool changed = false;
    // anyLine may stand in the middle of the text, so this loop takes it and the lines above, the
    // next one the lines below.
    for (LineDesc* l = anyLine; l != nullptr; l = prevLine(l)) {
        if (l->flags & LineInBlock) {
            l->flags = l->flags & static_cast<uint16_t>(~LineInBlock);
            changed = true;
        }
    }
    for (LineDesc* l = nextLine(anyLine); l != nullptr; l = nextLine(l)) {
        if (l->flags & LineInBlock) {
            l->flags = l->flags & static_cast<uint16_t>(~LineInBlock);
            changed = true;
        }
    }
    return changed;
}

// Two unset positions do not count as the same line. The serial tells a live line from a freed one
// at the same address.
bool sameLine(const TextPos& a, const TextPos& b) {
    return a.line != nullptr && a.line == b.line && a.serial == b.serial;
}

}  // namespace

// ==== Tests ====

bool blockValid() {
    GlobalState& g = globalState;
    // The walk only goes down, so an end above the begin or in another text is never met and the
    // block is invalid.
    for (LineDesc* p = g.blockBegin.line; p != nullptr; p = nextLine(p)) {
        if (posOnLine(g.blockEnd, p))
            return !(p == g.blockBegin.line && g.blockBegin.col >= g.blockEnd.col);
    }
    return false;
}

// Unlike blockValid this makes no walk: an end on a line above the begin is not noticed here.
bool blockUndefined() {
    GlobalState& g = globalState;
    if (g.blockHidden || g.blockBegin.line == nullptr || g.blockEnd.line == nullptr) return true;
    return sameLine(g.blockBegin, g.blockEnd) && g.blockBegin.col >= g.blockEnd.col;
}

bool inBlock(const LineDesc* line, int col, bool strict) {
    GlobalState& g = globalState;
    for (const LineDesc* p = g.blockBegin.line; p != nullptr; p = nextLine(p)) {
        if (p == line) {
            bool onBegin = posOnLine(g.blockBegin, p);
            bool onEnd = posOnLine(g.blockEnd, p);
            int b = g.blockBegin.col;
            int e = g.blockEnd.col;
            // With begin 3 and end 7 on one line, strict accepts columns 4 to 6, otherwise 3 to 7.
            if (onBegin && onEnd) return (b < col && col < e) || (!strict && (col == b || col == e));
            if (onBegin) return col > b || (!strict && col == b);
            if (onEnd) return col < e || (!strict && col == e);
            return true;
        }
        // Tested after the match above, so that the end's own line is still compared by column.
        if (posOnLine(g.blockEnd, p)) return false;
    }
    return false;
}

// ==== Highlight ====

void clearBlockFlags() {
    GlobalState& g = globalState;
    // Windows that share a text share its lines: each text is walked once.
    uint16_t seen[WindowPoolSize];
    // The ring walk yields at most WindowPoolSize windows, so seen cannot overflow.
    int seenCount = 0;
    for (WindowDesc* w : windowsFrom(g.currentWindow)) {
        bool done = false;
        for (int j = 0; j < seenCount; ++j)
            if (seen[j] == w->textId) done = true;
        if (!done && w->topLine != nullptr) {
            seen[seenCount++] = w->textId;
            if (clearTextBlockFlags(w->topLine)) g.repaintAll = true;
        }
    }
}

// ==== Block commands ====

void setBlockMark(BlockEnd which) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (w == nullptr || w->curLine == nullptr) return;
    TextPos& mine = (which == BlockBeginEnd) ? g.blockBegin : g.blockEnd;
    TextPos& other = (which == BlockBeginEnd) ? g.blockEnd : g.blockBegin;
    clearBlockFlags();
    int col = w->cursorCol;
    int len = lineLength(w->curLine);
    // On a line of 10 characters a cursor in column 40 sets the end at column 11.
    if (col > len) col = len + 1;
    mine = makePos(w->curLine, col);
    if (other.line == nullptr) {
        g.blockHidden = true;
        return;
    }
    // mine refers to the global position, so blockValid already sees the new end.
    g.blockHidden = !blockValid();
    // An end that makes the block invalid survives alone.
    if (g.blockHidden) other = TextPos{};
}

void toggleBlock() {
    GlobalState& g = globalState;
    if (g.blockHidden) {
        g.blockHidden = !blockValid();
    } else {
        g.blockHidden = true;
        clearBlockFlags();
    }
}

void markWord() {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (w == nullptr || w->curLine == nullptr) return;
    LineDesc* l = w->curLine;
    int n = lineLength(l);
    if (n == 0) return;
    int i = w->cursorCol;
    if (i > n) i = n;
    if (i < 1) i = 1;
    if (isWordChar(lineChar(l, i))) {
        while (i > 0 && isWordChar(lineChar(l, i))) --i;
        // The loop stops one before the word, possibly at 0. In "foo bar" with the cursor at 6, i
        // falls to 4 and the block becomes 5 to 8.
        ++i;
    } else {
        while (i <= n && !isWordChar(lineChar(l, i))) ++i;
    }
    g.blockBegin = makePos(l, i);
    while (i <= n && isWordChar(lineChar(l, i))) ++i;
    g.blockEnd = makePos(l, i);
    // Clearing goes by the windows' texts, not by the block's ends, so the old block's flags go
    // although the ends have already moved.
    clearBlockFlags();
    g.blockHidden = false;
}

// ==== Markers ====

void toggleMarkers() {
    GlobalState& g = globalState;
    g.markersHidden = !g.markersHidden;
    for (TextPos& m : g.markers)
        if (m.line != nullptr) setLineFlag(m.line, LineShowsMarker, !g.markersHidden);
}
