// Helpers for tests that build windows and texts by hand: the pool, a ring
// of windows of given heights, texts made of given lines, and ways to find
// a line's place in its text.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/global_state.h"
#include "support/session.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace wintest {

// The seven records onto the free list, as the start-up does.
inline void fillPool() {
    GlobalState& g = globalState;
    g.freeWindows = nullptr;
    for (WindowDesc& w : g.windowPool) {
        w.next = g.freeWindows;
        g.freeWindows = &w;
    }
}

inline int freeCount() {
    int n = 0;
    for (WindowDesc* w = globalState.freeWindows; w != nullptr; w = w->next) ++n;
    return n;
}

// A fresh program with a ring of windows of the given heights (status line
// included) from screen row 2 down; the first one is current.
inline std::vector<WindowDesc*> makeRing(const std::vector<int>& heights, const ScriptOptions& options = ScriptOptions{}) {
    resetProgram(options);
    fillPool();
    GlobalState& g = globalState;
    std::vector<WindowDesc*> ring;
    int row = 2;
    for (int h : heights) {
        WindowDesc* w = createWindow(row, h, 1, 1, "NONAME");
        if (w == nullptr) {
            ADD_FAILURE() << "createWindow failed";
            return ring;
        }
        row += h;
        ring.push_back(w);
    }
    for (size_t i = 0; i < ring.size(); ++i) {
        ring[i]->next = ring[(i + 1) % ring.size()];
        ring[i]->prev = ring[(i + ring.size() - 1) % ring.size()];
    }
    g.firstWindow = g.currentWindow = ring.front();
    return ring;
}

// n lines "line01", "line02", ...
inline std::vector<std::string> numberedLines(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i);
        out.push_back("line" + std::string(s.size() < 2 ? 1 : 0, '0') + s);
    }
    return out;
}

// The window gives up its text and shows the lines, the view placed so that
// line index cur is on text row `row`.
inline std::vector<LineDesc*> showText(WindowDesc* w, const std::vector<std::string>& lines, int cur = 0, int row = 1) {
    dropText(w);
    std::vector<LineDesc*> text = makeText(lines);
    w->textId = takeTextId();
    w->curLine = text[cur];
    w->topLine = text[cur - (row - 1)];
    w->cursorRow = static_cast<int16_t>(row);
    w->cursorCol = 1;
    w->leftCol = 1;
    w->lineNumber = static_cast<uint32_t>(cur + 1);
    return text;
}

// w shows the same text as source, with the same view.
inline void shareText(WindowDesc* w, const WindowDesc* source) {
    dropText(w);
    w->textId = source->textId;
    w->topLine = source->topLine;
    w->curLine = source->curLine;
    w->cursorRow = source->cursorRow;
}

// 0-based place of a line in its text.
inline int indexOf(const LineDesc* line) {
    int i = 0;
    for (const LineDesc* p = line; prevLine(p) != nullptr; p = prevLine(p)) ++i;
    return i;
}

inline int lineCount(const LineDesc* any) {
    int n = 0;
    for (const LineDesc* p = firstLine(const_cast<LineDesc*>(any)); p != nullptr; p = nextLine(p)) ++n;
    return n;
}

// The window's cursor line is cursorRow - 1 lines below its top line.
inline bool viewConsistent(const WindowDesc* w) {
    const LineDesc* p = w->topLine;
    for (int i = 1; i < w->cursorRow && p != nullptr; ++i) p = nextLine(p);
    return p == w->curLine && w->cursorRow >= 1 && w->cursorRow <= textRows(w);
}

// Windows of the ring from the top.
inline std::vector<WindowDesc*> ringOrder() {
    std::vector<WindowDesc*> out;
    WindowDesc* w = globalState.firstWindow;
    do {
        out.push_back(w);
        w = w->next;
    } while (w != globalState.firstWindow && out.size() < 10);
    return out;
}

}  // namespace wintest
