// Window painting: status lines and text rows composed in the screen's row
// buffers and shown with one copy each, the full repaint in its fixed order
// that gives way to a waiting key, the one-line BIOS scroll, and the
// highlighting of a found match. Nothing here changes a text.
#include <algorithm>
#include <cstring>
#include <string>

#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "text/block.h"
#include "text/line_store.h"

namespace {

constexpr int RowBufferCells = 82;

// ==== Status line ====

// Puts text into the row buffer from screen column col on; what would fall
// past the last buffer cell is dropped.
void placeStatusText(const std::string& text, int col) {
    GlobalState& g = globalState;
    for (size_t i = 0; i < text.size(); ++i) {
        int cell = col - 1 + static_cast<int>(i);
        if (cell < 0) continue;
        if (cell >= RowBufferCells) break;
        g.screen.charRow[cell] = static_cast<uint8_t>(text[i]);
    }
}

// Composes and shows w's status line without asking for keys.
void composeStatusLine(WindowDesc* w) {
    GlobalState& g = globalState;
    std::memset(g.screen.attrRow, attr(AttrStatus), RowBufferCells);
    std::memset(g.screen.charRow, installedBlank(), RowBufferCells);
    placeStatusText("//PERUZ// Reading ", 2);
    placeStatusText("(^KQ exits...)", 34);
    placeStatusText(baseName(w->fileName), 20);
    placeStatusText("Line", 51);
    placeStatusText(std::to_string(w->lineNumber), 56);
    placeStatusText("Col", 62);
    placeStatusText(std::to_string(w->cursorCol), 66);
    placeStatusText("Byte", 70);
    placeStatusText(std::to_string(w->byteOffset), 75);
    putRow(w->firstRow);
}

// ==== Text rows ====

// The characters of text columns leftCol to leftCol + count - 1, blanks past
// the line's end, all in AttrText.
void fillRowText(const LineDesc* line, int leftCol, int count) {
    GlobalState& g = globalState;
    uint8_t blank = installedBlank();
    int length = lineLength(line);
    for (int i = 0; i < count; ++i) {
        int col = leftCol + i;
        g.screen.charRow[i] = (col >= 1 && col <= length) ? lineText(line)[col - 1] : blank;
    }
    std::memset(g.screen.attrRow, attr(AttrText), static_cast<size_t>(count));
}

// Colours the cells of the block on a line flagged LineInBlock: from the
// begin column on the begin line, up to but not including the end column on
// the end line, the whole row on the lines between.
void highlightBlockCells(const LineDesc* line, int leftCol, int count) {
    GlobalState& g = globalState;
    int start = 0;
    int end = count;
    if (posOnLine(g.blockBegin, line)) {
        int s = g.blockBegin.col - leftCol;
        if (s > count) return;
        start = std::max(s, 0);
    }
    if (posOnLine(g.blockEnd, line))
        end = std::min(std::max(g.blockEnd.col - leftCol, 0), count);
    if (end <= start) return;
    std::memset(g.screen.attrRow + start, attr(AttrBlock), static_cast<size_t>(end - start));
}

// Shows the digit of every marker on a line flagged LineShowsMarker; with
// two markers on one cell the higher number wins.
void showMarkerDigits(const LineDesc* line, int leftCol, int count) {
    GlobalState& g = globalState;
    for (int i = 0; i < 10; ++i) {
        if (!posOnLine(g.markers[i], line)) continue;
        int d = g.markers[i].col - leftCol;
        if (d < 0 || d >= count) continue;
        g.screen.charRow[d] = static_cast<uint8_t>('0' + i);
        g.screen.attrRow[d] = attr(AttrStatus);
    }
}

// Paints rows firstRow to lastRow of w from line p on, counting every row in
// painted; false when a key was waiting at a fourth row.
bool paintRows(WindowDesc* w, LineDesc* p, int firstRow, int lastRow, int& painted) {
    for (int row = firstRow; row <= lastRow; ++row) {
        paintRow(p, row, w->leftCol);
        ++painted;
        if (painted % 4 == 0 && keyWaiting()) return false;
        if (p != nullptr) p = nextLine(p);
    }
    return true;
}

}  // namespace

// ==== Operations ====

void paintStatusLine(WindowDesc* w) {
    if (keyWaiting()) return;
    composeStatusLine(w);
}

void paintRow(LineDesc* line, int row, int leftCol) {
    GlobalState& g = globalState;
    int count = std::min<int>(g.screen.columns, VideoColumns);
    if (line == nullptr) {
        std::memset(g.screen.charRow, installedBlank(), static_cast<size_t>(count));
        std::memset(g.screen.attrRow, attr(AttrText), static_cast<size_t>(count));
    } else {
        fillRowText(line, leftCol, count);
        if (line->flags & LineInBlock) highlightBlockCells(line, leftCol, count);
        if (line->flags & LineShowsMarker) showMarkerDigits(line, leftCol, count);
    }
    putRowShowingControls(row);
}

void paintWindowText(WindowDesc* w) {
    int painted = 0;
    LineDesc* below = w->curLine != nullptr ? nextLine(w->curLine) : nullptr;
    int cursorScreenRow = w->firstTextRow + w->cursorRow - 1;
    if (!paintRows(w, below, cursorScreenRow + 1, w->lastRow, painted)) return;
    paintRows(w, w->topLine, w->firstTextRow, cursorScreenRow, painted);
}

void fullRepaint() {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (w != nullptr) {
        paintRow(w->curLine, w->firstTextRow + w->cursorRow - 1, w->leftCol);
        if (keyWaiting()) return;
        for (WindowDesc* p : windowsFrom(w)) {
            paintWindowText(p);
            if (keyWaiting()) return;
            // The key test was just answered: asking again could skip this
            // status line while the repaint still goes on to completion.
            composeStatusLine(p);
        }
    }
    paintMessageLine();
    g.repaintAll = false;
    g.pendingScroll = 0;
    g.paintInterruptible = true;
}

void scrollStep() {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (w == nullptr || g.pendingScroll == 0) return;
    uint8_t top = static_cast<uint8_t>(w->firstTextRow - 1);
    uint8_t bottom = static_cast<uint8_t>(w->lastRow - 1);
    uint8_t right = static_cast<uint8_t>(g.screen.columns - 1);
    if (g.pendingScroll < 0)
        biosScrollUp(top, 0, bottom, right, attr(AttrText));
    else
        biosScrollDown(top, 0, bottom, right, attr(AttrText));

    if (g.pendingScroll > 0) {
        paintRow(w->topLine, w->firstTextRow, w->leftCol);
    } else {
        LineDesc* p = w->topLine;
        for (int steps = w->lastRow - w->firstTextRow; steps > 0 && p != nullptr; --steps) p = nextLine(p);
        paintRow(p, w->lastRow, w->leftCol);
    }
    if (g.cursorPending) placeCursor();
    g.pendingScroll = static_cast<int16_t>(g.pendingScroll + (g.pendingScroll < 0 ? 1 : -1));
}

void showMatch(int startCol, int endCol, uint8_t attribute, bool wait) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    if (w == nullptr) return;
    if (startCol <= w->leftCol)
        w->leftCol = static_cast<int16_t>(startCol > 1 ? startCol - 1 : startCol);
    else if (endCol >= w->leftCol + 78)
        w->leftCol = static_cast<int16_t>(endCol - 78);

    placeCursor();
    clearMessageLine();
    fullRepaint();

    int s = startCol - w->leftCol + 1;
    int n = endCol - startCol + 1;
    if (s + n - 1 > 80) n = 80 - s + 1;
    if (s >= 1 && n > 0) changeAttributes(n, w->firstTextRow + w->cursorRow - 1, s, attribute);

    if (wait) {
        // The key stays in the typeahead for the main loop.
        while (!pollKeyboard() && !g.abortRequested) consoleAwaitKey();
    }
}

void repaintAndPause(int milliseconds) {
    GlobalState& g = globalState;
    fullRepaint();
    for (int t = 0; t < milliseconds && !pollKeyboard() && !g.abortRequested; t += 5) consoleDelay(5);
}
