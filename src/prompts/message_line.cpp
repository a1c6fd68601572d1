// The message line on the top screen row: its image in the global state,
// the lookup of numbered texts, notices, the error display that waits for
// Esc, and the question display that waits for one key of a set.
#include <algorithm>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "state/global_state.h"

namespace {

constexpr uint8_t KeyEsc = 27;

std::string cutToWidth(const std::string& text) {
    constexpr size_t width = MessageWidth;
    return text.size() > width ? text.substr(0, width) : text;
}

}  // namespace

// The text of id and one blank; an id without an entry gives " Message "
// and its number.
std::string messageText(MessageId id) {
    const uint8_t* p = messageTable();
    for (;;) {
        MessageId here = static_cast<MessageId>(p[0] | (p[1] << 8));
        if (here == 0) break;
        int length = p[2];
        if (here == id) return std::string(reinterpret_cast<const char*>(p + 3), static_cast<size_t>(length)) + " ";
        p += 3 + length;
    }
    return " Message " + std::to_string(id) + " ";
}

// Blanks the image and asks for the cursor to be placed again; the screen
// row keeps what it shows until it is painted.
void clearMessageLine() {
    GlobalState& g = globalState;
    std::fill(g.messageLine + 1, g.messageLine + MessageWidth + 1, installedBlank());
    g.messageColumn = 1;
    g.cursorPending = true;
}

// Writes text into the image at messageColumn and puts the hardware cursor
// just after it. What would run past column 80 is dropped.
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

// Rewrites the message row from the image, all in the message attribute;
// control bytes show as their PC glyphs.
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

// Shows message id with the Esc notice and waits for Esc. Keys typed ahead,
// a replay in progress and keys typed during the wait are all discarded.
// The error stays on screen until the message row is next painted.
void showError(MessageId id) {
    GlobalState& g = globalState;
    g.typeaheadIn = g.typeaheadOut;
    g.pushedKeys = 0;
    g.commandFailed = true;
    g.lastErrorText = messageText(id);
    askKey(messageText(id) + "-" + messageText(MsgPressEsc), std::string(1, static_cast<char>(KeyEsc)));
    g.typeaheadIn = g.typeaheadOut;
    g.cursorPending = true;
    clearMessageLine();
}

// Shows text and waits for one key of the set (given folded: ^Y stands for
// y, Y and ^Y) or an abort request. The result is the last key, folded.
uint8_t askKey(const std::string& text, const std::string& keys) {
    GlobalState& g = globalState;
    showMessage(cutToWidth(text));
    uint8_t key = 0;
    do {
        key = foldKey(waitKey());
    } while (!g.abortRequested && keys.find(static_cast<char>(key)) == std::string::npos);
    return key;
}

void showWorking() { showMessage(messageText(MsgWorking)); }
