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

void goWindowBottom() {
    WindowDesc* w = globalState.currentWindow;
    w->curLine = w->topLine;
    w->cursorRow = 1;
    while (w->cursorRow <= w->lastRow - w->firstTextRow && nextLine(w->curLine) != nullptr) {
        w->curLine = nextLine(w->curLine);
        ++w->cursorRow;
    }
}
