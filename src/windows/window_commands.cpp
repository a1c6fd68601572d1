// The window commands: splitting a window to make room for a new one,
// closing the current window (which ends the program when it is the last),
// moving to the window above, and placing the cursor at the top of the text
// or at the top or bottom of the window. (Opening a file in a new window is
// the files' command.)
#include "install/install.h"
#include "state/global_state.h"
#include "text/line_store.h"
#include "windows/windows.h"

WindowHooks windowHooks;

namespace {

// A window of six rows or more can be split.
bool splittable(const WindowDesc* w) {
    return w->lastRow - w->firstRow > 4;
}

}  // namespace

// ==== Splitting and closing ====

// The number of the window to split: the current one when it has six rows
// or more, else the first such window from the top, else the current one
// (whose split then fails).
int chooseWindowToSplit() {
    GlobalState& g = globalState;
    int k = currentWindowNumber();
    if (splittable(g.currentWindow)) return k;
    int n = 1;
    for (const WindowDesc* w : allWindows()) {
        if (splittable(w)) return n;
        ++n;
    }
    return k;
}

// Gives the lower half (rounded down) of window n to a new window named
// "NONAME", linked right after it. Message 22 when window n has five rows or
// fewer; commandFailed is set on every failure.
void splitWindow(int n) {
    WindowDesc* w = windowByNumber(n);
    uint8_t rows = static_cast<uint8_t>(w->lastRow - w->firstRow + 1);
    int half = rows / 2;
    if (half <= 2) {
        if (windowHooks.showError) windowHooks.showError(MsgWindowTooSmall);
        return;
    }
    WindowDesc* added = createWindow(w->lastRow - half + 1, half, 1, 1, installedDefaultFileName());
    if (added == nullptr) return;
    w->lastRow = static_cast<int16_t>(w->lastRow - half);
    clipToHeight(w);
    added->prev = w;
    added->next = w->next;
    w->next->prev = added;
    w->next = added;
}

// Removes window n. The window below takes its rows when it was the top one,
// otherwise the window above does; the one that grows keeps its view. The
// text is freed unless another window shows it.
void closeWindow(int n) {
    GlobalState& g = globalState;
    WindowDesc* w = windowByNumber(n);
    if (w == g.firstWindow) {
        WindowDesc* below = w->next;
        g.firstWindow = below;
        if (g.currentWindow == w) g.currentWindow = below;
        below->firstRow = w->firstRow;
        below->firstTextRow = static_cast<int16_t>(below->firstRow + 1);
    } else {
        if (g.currentWindow == w) g.currentWindow = w->prev;
        w->prev->lastRow = w->lastRow;
    }
    dropText(w);
    retireWindow(w);
}

// ==== Commands ====

// Closes the current window; the cursor goes to the window above (from the
// top window, to the bottom one). Closing the last window ends the program.
// Nothing is written.
void closeCurrentWindow() {
    GlobalState& g = globalState;
    if (windowHooks.showWorking) windowHooks.showWorking();
    if (g.windowCount > 1) {
        g.currentWindow = g.currentWindow->prev;
        closeWindow(currentWindowNumber() + 1);
    } else {
        g.quitRequested = true;
    }
    if (g.windowCount > 0) --g.windowCount;
}

void previousWindow() {
    GlobalState& g = globalState;
    g.currentWindow = g.currentWindow->prev;
}

void goTextTop() {
    WindowDesc* w = globalState.currentWindow;
    w->topLine = firstLine(w->topLine);
    w->curLine = w->topLine;
    w->lineNumber = 1;
    w->cursorRow = 1;
    w->cursorCol = 1;
    w->leftCol = 1;
}

void goWindowTop() {
    WindowDesc* w = globalState.currentWindow;
    w->curLine = w->topLine;
    w->cursorRow = 1;
}

// The cursor goes to the window's last text row, or to the text's last line
// when the text ends higher up.
void goWindowBottom() {
    WindowDesc* w = globalState.currentWindow;
    w->curLine = w->topLine;
    w->cursorRow = 1;
    while (w->cursorRow <= w->lastRow - w->firstTextRow && w->curLine->next != nullptr) {
        w->curLine = w->curLine->next;
        ++w->cursorRow;
    }
}
