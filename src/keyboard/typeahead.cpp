// Key input: the 255-key typeahead ring that every key passes through, the
// keys the program pushes in front of it, the test painters make for a
// waiting key, and the abort key that turns into an abort request while a
// prompt, question, find, write or replay is running.
#include "keyboard/keyboard.h"

#include "platform/console.h"
#include "state/global_state.h"

KeyboardHooks keyboardHooks;

namespace {

constexpr int RingSize = 256;
constexpr int KeysPerPoll = 6;
bool ringFull() {
    GlobalState& g = globalState;
    return (g.typeaheadIn + 1) % RingSize == g.typeaheadOut;
}

// The abort key was intercepted: show "Command aborted" and wait for Esc,
// then leave the request standing for the command that is running. A second
// press while the notice waits is dropped.
void abortNotice() {
    GlobalState& g = globalState;
    if (g.abortShowing) return;
    g.abortShowing = true;
    g.abortRequested = false;  // so that the notice itself can wait for its key
    if (keyboardHooks.showError) keyboardHooks.showError(MsgCommandAborted);
    g.abortRequested = true;
    g.abortShowing = false;
}

}  // namespace

bool pollKeyboard() {
    GlobalState& g = globalState;
    for (int n = 0; n < KeysPerPoll; ++n) {
        if (ringFull() || !consoleKeyAvailable()) break;
        uint8_t key = consoleReadKey();
        if (key == g.abortKey && (g.abortArmed || g.pushedKeys > 0)) {
            abortNotice();
            continue;
        }
        g.typeahead[g.typeaheadIn] = key;
        g.typeaheadIn = static_cast<uint16_t>((g.typeaheadIn + 1) % RingSize);
    }
    return g.typeaheadIn != g.typeaheadOut;
}

uint8_t takeKey() {
    GlobalState& g = globalState;
    if (g.pushedKeys > 0) --g.pushedKeys;
    uint8_t key = g.typeahead[g.typeaheadOut];
    g.typeaheadOut = static_cast<uint16_t>((g.typeaheadOut + 1) % RingSize);
    return key;
}

uint8_t waitKey() {
    GlobalState& g = globalState;
    for (;;) {
        bool have = pollKeyboard();
        if (g.abortRequested) return 0;
        if (have) return takeKey();
        consoleAwaitKey();  // sleep until a key may be there: waiting costs no CPU
    }
}

bool keyWaiting() {
    GlobalState& g = globalState;
    if (!g.paintInterruptible) return false;
    if (g.typeaheadIn != g.typeaheadOut) return true;
    return pollKeyboard();
}

void pushKeys(const std::string& keys) {
    GlobalState& g = globalState;
    int stored = 0;
    for (size_t i = keys.size(); i-- > 0;) {
        if (ringFull()) {
            if (keyboardHooks.showError) keyboardHooks.showError(MsgTypeaheadOverflow);
            stored = 0;
            continue;
        }
        g.typeaheadOut = static_cast<uint16_t>((g.typeaheadOut + RingSize - 1) % RingSize);
        g.typeahead[g.typeaheadOut] = static_cast<uint8_t>(keys[i]);
        ++stored;
    }
    g.pushedKeys = static_cast<int16_t>(g.pushedKeys + stored);
}

void pollForAbort() { pollKeyboard(); }

int typeaheadCount() {
    GlobalState& g = globalState;
    return (g.typeaheadIn - g.typeaheadOut + RingSize) % RingSize;
}
