// The message line's texts and waits: the lookup of numbered texts, the
// error display that waits for Esc, and the question display that waits for
// one key of a set. The image itself is painted by the screen.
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
