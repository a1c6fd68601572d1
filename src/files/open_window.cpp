// The open-file command: a new window made by splitting an existing one
// (or the start-up window while no file is open), the name asked for, and
// the file read into it.
#include <string>

#include "files/files.h"
#include "install/install.h"
#include "prompts/messages.h"
#include "state/global_state.h"
#include "windows/windows.h"

void openWindow() {
    GlobalState& g = globalState;
    if (g.windowCount >= MaxOpenWindows) {
        showError(MsgNoMoreWindows);
        return;
    }
    int n = 0;
    if (g.windowCount > 0) {
        n = chooseWindowToSplit();
        splitWindow(n);
        if (g.commandFailed) return;
        selectWindow(n + 1);
    }
    std::string name = promptFileName(messageText(MsgPathnamePrompt), installedDefaultExtension(), true, g.lastOpenName);
    openFileInWindow(name);
    if (g.commandFailed) {
        if (g.windowCount > 0) {
            selectWindow(n);
            closeWindow(n + 1);
        } else {
            g.quitRequested = true;
            g.exitCode = 1;
        }
        return;
    }
    ++g.windowCount;
}
