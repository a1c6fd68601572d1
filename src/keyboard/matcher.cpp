// The command-key matcher: typed keys gather into a pending sequence of up
// to four bytes, which is matched against the key table of the keyboard
// installation area. A complete match goes to the command hook (the
// dispatcher); a beginning of an entry is echoed on the message line and
// waits for its next key.
#include "keyboard/keyboard.h"

#include "install/install.h"
#include "state/global_state.h"

namespace {

constexpr int KeyTableSize = KeyTableRoom;
constexpr int MaxSequence = MaxKeySequence;
constexpr CommandCode AbortCommand = AbortCommandCode;

// The entry at offset e, or false when the table ends there: a 0 length
// byte, or an entry that would run past the table's room (a patched table
// that lost its terminator).
bool entryAt(const uint8_t* table, int e, int& length) {
    if (e >= KeyTableSize) return false;
    length = table[e];
    return length != 0 && e + length + 2 <= KeyTableSize;
}

// What the pending keys show on the message line: 0 and its scan code as
// "+", control bytes as "^" and a letter, anything else as itself.
std::string echoText() {
    GlobalState& g = globalState;
    std::string text;
    for (int i = 1; i <= g.pendingCount; ++i) {
        uint8_t b = g.pendingKeys[i];
        if (b == 0) {
            text += '+';
            ++i;
        } else if (b < 32) {
            text += '^';
            text += static_cast<char>(b + 64);
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

// The table in use; the keyboard area's own before start-up has run.
const uint8_t* activeTable() {
    GlobalState& g = globalState;
    return g.keyTable ? g.keyTable : installedKeyTable();
}

}  // namespace

void initCommandKeys() {
    GlobalState& g = globalState;
    g.keyTable = installedKeyTable();
    g.pendingCount = 0;
    std::string s = sequenceFor(AbortCommand);
    g.abortKey = s.empty() ? DefaultAbortKey : static_cast<uint8_t>(s[0]);
}

uint8_t foldKey(uint8_t key) { return foldedKey(key); }

MatchResult matchKeys(CommandCode& code) {
    GlobalState& g = globalState;
    const uint8_t* table = activeTable();
    int n = g.pendingCount;
    int length = 0;
    for (int e = 0; entryAt(table, e, length); e += length + 2) {
        if (n > length) continue;
        bool differs = false;
        for (int i = 1; i <= n; ++i) {
            if (g.pendingKeys[i] != table[e + i]) {
                differs = true;
                break;
            }
        }
        if (differs) continue;
        if (n == length) {
            code = table[e + 1 + length];
            return MatchComplete;
        }
        return MatchPartial;
    }
    return MatchNone;
}

std::string sequenceFor(CommandCode code) {
    const uint8_t* table = activeTable();
    int length = 0;
    for (int e = 0; entryAt(table, e, length); e += length + 2) {
        if (table[e + 1 + length] != code) continue;
        int n = length < MaxSequence ? length : MaxSequence;
        return std::string(reinterpret_cast<const char*>(table + e + 1), static_cast<size_t>(n));
    }
    return std::string();
}

void handleKey() {
    GlobalState& g = globalState;
    uint8_t key = takeKey();
    if (g.pendingCount == 0 && key >= 32 && key != 127) return;

    ++g.pendingCount;
    // The first key and the scan code after a 0 byte are taken as they are.
    bool fold = g.pendingCount > 1 && g.pendingKeys[g.pendingCount - 1] != 0;
    g.pendingKeys[g.pendingCount] = fold ? foldKey(key) : key;

    CommandCode code = 0;
    MatchResult result = matchKeys(code);
    // The pending sequence never grows past four bytes, whatever a patched
    // table holds.
    if (result == MatchPartial && g.pendingCount >= MaxSequence) result = MatchNone;

    switch (result) {
    case MatchComplete:
        if (keyboardHooks.runCommand) keyboardHooks.runCommand(code);
        break;
    case MatchNone:
        g.pendingCount = 0;
        if (keyboardHooks.clearEcho) keyboardHooks.clearEcho();
        g.repaintAll = true;
        g.cursorPending = true;
        break;
    case MatchPartial:
        if (typeaheadCount() == 0 && keyboardHooks.echoKeys) keyboardHooks.echoKeys(echoText());
        break;
    }
}
