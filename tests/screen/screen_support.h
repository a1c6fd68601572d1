// Helpers for the screen tests: texts built by hand (owned by the test, so
// no window or line-store operation is needed to make them), windows set up
// by hand from the pool, and a sentinel fill of video memory that shows
// which cells a painter touched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "support/session.h"
#include "text/line_store.h"

// A text built by hand: lines of the line store, each of exactly the
// capacity asked (the text's length plus three, at least minCapacity),
// linked in order. The heap is the test's; the text is never freed.
struct HandText {
    std::vector<LineDesc*> lines;

    explicit HandText(const std::vector<std::string>& texts, int minCapacity = 8) {
        GlobalState& g = globalState;
        bool exact = g.exactCapacity;
        g.exactCapacity = true;
        for (const std::string& s : texts) {
            int capacity = static_cast<int>(s.size()) + 3;
            if (capacity < minCapacity) capacity = minCapacity;
            LineDesc* line = newLineOf(capacity, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
            if (!lines.empty()) insertAfter(lines.back(), line);
            lines.push_back(line);
        }
        g.exactCapacity = exact;
    }
    LineDesc* operator[](size_t i) const { return lines[i]; }
};

inline TextPos handPos(LineDesc* line, int col) {
    TextPos p;
    p.line = line;
    p.serial = lineSerial(line);
    p.col = static_cast<int16_t>(col);
    return p;
}

// Pool record `index` as a window over rows firstRow..lastRow showing text
// from its first line, cursor on text row 1, column 1. It is not linked.
inline WindowDesc* handWindow(int index, int firstRow, int lastRow, const HandText& text) {
    WindowDesc* w = &globalState.windowPool[index];
    *w = WindowDesc{};
    w->firstRow = static_cast<int16_t>(firstRow);
    w->firstTextRow = static_cast<int16_t>(firstRow + 1);
    w->lastRow = static_cast<int16_t>(lastRow);
    w->fileName = "NONAME";
    w->insertMode = 1;
    w->topLine = w->curLine = text.lines.empty() ? nullptr : text[0];
    w->next = w->prev = w;
    return w;
}

// One window over the whole window area, alone in the ring and current.
inline WindowDesc* soleWindow(const HandText& text) {
    GlobalState& g = globalState;
    WindowDesc* w = handWindow(0, 2, g.screen.physicalRows, text);
    g.currentWindow = g.firstWindow = w;
    return w;
}

// Puts cursorRow on text row `row`, with curLine the line row - 1 below topLine.
inline void putCursorOnRow(WindowDesc* w, int row) {
    w->cursorRow = static_cast<int16_t>(row);
    LineDesc* p = w->topLine;
    for (int i = 1; i < row && p != nullptr && nextLine(p) != nullptr; ++i) p = nextLine(p);
    w->curLine = p;
}

constexpr uint16_t SentinelCell = 0x5A7E;  // '~' in attribute 5Ah

inline void fillSentinel() {
    for (uint16_t& cell : videoMemory) cell = SentinelCell;
}

inline bool rowUntouched(int row) {
    for (int col = 1; col <= VideoColumns; ++col)
        if (videoMemory[(row - 1) * VideoColumns + col - 1] != SentinelCell) return false;
    return true;
}

// Row text padded to 80 columns with blanks.
inline std::string padded(const std::string& s) {
    std::string r = s;
    r.resize(VideoColumns, ' ');
    return r;
}
