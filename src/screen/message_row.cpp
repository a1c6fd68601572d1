// The message line on the top screen row: its image in the global state,
// blanked, written into and painted from; notices are shown through it.
#include <algorithm>
#include <string>

#include "install/install.h"
#include "screen/screen.h"
#include "state/global_state.h"

namespace {

std::string cutToWidth(const std::string& text) {
    constexpr size_t width = MessageWidth;
    return text.size() > width ? text.substr(0, width) : text;
}

}  // namespace

void clearMessageLine() {
    GlobalState& g = globalState;
    std::fill(g.messageLine + 1, g.messageLine + MessageWidth + 1, installedBlank());
    g.messageColumn = 1;
    g.cursorPending = true;
}

void appendMessage(const std::string& text) {
    GlobalState& g = globalState;
    std::string t = cutToWidth(text);
    if (t.empty()) return;
    for (char c : t) {
        if (g.messageColumn > MessageWidth) break;
        g.messageLine[g.messageColumn] = static_cast<uint8_t>(c);
        ++g.messageColumn;
    }
    setCursorPosition(g.messageColumn, g.screen.messageRow);
}

void paintMessageLine() {
    GlobalState& g = globalState;
    uint8_t a = attr(AttrMessage);
    for (int c = 1; c <= MessageWidth; ++c) {
        g.screen.charRow[c - 1] = g.messageLine[c];
        g.screen.attrRow[c - 1] = a;
    }
    putRow(g.screen.messageRow);
}

void showMessage(const std::string& text) {
    clearMessageLine();
    appendMessage(text);
    paintMessageLine();
}

