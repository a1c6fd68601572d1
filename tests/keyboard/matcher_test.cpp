// The key matcher: folding, matching pending sequences against the default
// and patched tables, the sequence a code is bound to, and handleKey with
// its echo of a partial sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "support/session.h"

namespace {

class Matcher : public ::testing::Test {
protected:
    // A started program whose command line has not been replayed: the
    // keystrokes of start-up are dropped so the ring is empty.
    void SetUp() override {
        startSession();
        globalState.typeaheadIn = globalState.typeaheadOut;
        globalState.pushedKeys = 0;
    }
    void TearDown() override { resetProgram(); }

    static void setPending(const std::string& keys) {
        GlobalState& g = globalState;
        g.pendingCount = static_cast<uint8_t>(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) g.pendingKeys[i + 1] = static_cast<uint8_t>(keys[i]);
    }

    // Each key on its own: into the console, into the ring, handled, so the
    // ring is empty whenever a partial sequence could be echoed.
    static void typeOneByOne(const std::string& keys) {
        for (char c : keys) {
            scriptKeys(std::string(1, c));
            ASSERT_TRUE(pollKeyboard());
            handleKey();
        }
    }

    // A table of entries written from the start of the key table.
    static void patchTable(const std::vector<uint8_t>& bytes) {
        uint8_t* t = installedKeyTable();
        std::memset(t, 0, 512);
        if (!bytes.empty()) std::memcpy(t, bytes.data(), bytes.size());
        initCommandKeys();
    }
};

TEST_F(Matcher, FoldKeyMakesLettersControlCodes) {
    struct Case {
        uint8_t in, out;
    };
    const Case cases[] = {
        {'a', 0x01}, {'q', 0x11}, {'Q', 0x11}, {0x11, 0x11}, {'z', 0x1A}, {'Z', 0x1A}, {'A', 0x01},
        {'[', '['},  {'`', '`'},  {'{', '{'},  {'@', '@'},   {'1', '1'},  {'0', '0'},  {0x00, 0x00},
        {0x1B, 0x1B}, {0x7F, 0x7F}, {0xE1, 0xE1}, {' ', ' '},
    };
    for (const Case& c : cases) EXPECT_EQ(foldKey(c.in), c.out) << "key " << int(c.in);
}

TEST_F(Matcher, PendingKeysAgainstTheDefaultTable) {
    struct Case {
        const char* name;
        std::string keys;
        MatchResult result;
        int code;
    };
    const Case cases[] = {
        {"^K alone", "\x0b", MatchPartial, -1},
        {"^K ^Q", "\x0b\x11", MatchComplete, 41},
        {"^K 0", "\x0b" "0", MatchComplete, 62},
        {"^K 9", "\x0b" "9", MatchComplete, 71},
        {"^Q 9", "\x11" "9", MatchComplete, 81},
        {"^Q ^P", "\x11\x10", MatchComplete, 21},
        {"^K then the 0 of an arrow", std::string("\x0b\0", 2), MatchNone, -1},
        {"^Q Esc", "\x11\x1b", MatchNone, -1},
        {"^J ^J", "\x0a\x0a", MatchNone, -1},
        {"lone 0 of an extended key", std::string(1, '\0'), MatchPartial, -1},
        {"Left", ext(0x4B), MatchComplete, 0},
        {"Ctrl-PgUp", ext(0x84), MatchComplete, 10},
        {"F2", ext(0x3C), MatchComplete, 45},
        {"Shift-F3", ext(0x56), MatchComplete, 46},
        {"F6", ext(0x40), MatchComplete, 49},
        {"F7", ext(0x41), MatchComplete, 52},
        {"F8", ext(0x42), MatchComplete, 53},
        {"Shift-F6", ext(0x59), MatchComplete, 153},
        {"unbound F1", ext(0x3B), MatchNone, -1},
        {"^S", "\x13", MatchComplete, 0},
        {"^C", "\x03", MatchComplete, 8},
        {"^U", "\x15", MatchComplete, 192},
        {"Ctrl-Backspace", "\x7f", MatchComplete, 29},
        {"Esc", "\x1b", MatchNone, -1},
        {"^O", "\x0f", MatchPartial, -1},
        {"^O ^A", "\x0f\x01", MatchComplete, 46},
        {"^J ^D", "\x0a\x04", MatchComplete, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPending(c.keys);
        CommandCode code = 0xEE;
        EXPECT_EQ(matchKeys(code), c.result);
        if (c.result == MatchComplete) {
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST_F(Matcher, SequenceForTakesTheFirstEntryOfACode) {
    struct Case {
        int code;
        std::string keys;
    };
    const Case cases[] = {
        {46, "\x0f\x01"}, {192, "\x15"}, {45, "\x0b\x18"}, {0, ext(0x4B)}, {29, "\x08"},
        {81, "\x11" "9"}, {16, ""},        {255, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sequenceFor(static_cast<CommandCode>(c.code)), c.keys) << "code " << c.code;
}

TEST_F(Matcher, StartUpTakesKeyTableAndAbortKey) {
    EXPECT_EQ(globalState.keyTable, installedKeyTable());
    EXPECT_EQ(globalState.pendingCount, 0);
    EXPECT_EQ(globalState.abortKey, 0x15);

    // Command 192 bound to a two-key sequence: its first key aborts.
    patchTable({2, 0x02, 0x15, 192, 1, 0x15, 32});
    EXPECT_EQ(globalState.abortKey, 0x02);

    // Command 192 bound to nothing: ^U.
    patchTable({1, 0x02, 7});
    EXPECT_EQ(globalState.abortKey, 0x15);
}

TEST_F(Matcher, PatchedTablesOfOddShapes) {
    // An empty table matches nothing and binds nothing.
    patchTable({});
    setPending("\x0b");
    CommandCode code = 0;
    EXPECT_EQ(matchKeys(code), MatchNone);
    EXPECT_EQ(sequenceFor(46), "");

    // Entries are searched in table order: the first that decides wins.
    patchTable({2, 0x0B, 0x11, 50, 2, 0x0B, 0x11, 51});
    setPending("\x0b\x11");
    EXPECT_EQ(matchKeys(code), MatchComplete);
    EXPECT_EQ(code, 50);

    // A table that fills its 512 bytes without a terminator: an entry whose
    // code byte would lie past the room is not read.
    std::vector<uint8_t> full;
    for (int i = 0; i < 170; ++i) full.insert(full.end(), {1, 0x01, 5});
    full.insert(full.end(), {1, 0x02});
    ASSERT_EQ(full.size(), 512u);
    patchTable(full);
    setPending("\x02");
    EXPECT_EQ(matchKeys(code), MatchNone);
    EXPECT_EQ(sequenceFor(screenArea()[0]), "");

    // A long entry of a patched table: the pending sequence stops at four.
    patchTable({5, 0x0B, 0x0B, 0x0B, 0x0B, 0x0B, 60});
    typeOneByOne("\x0b\x0b\x0b");
    EXPECT_EQ(globalState.pendingCount, 3);
    typeOneByOne("\x0b");
    EXPECT_EQ(globalState.pendingCount, 0);
}

TEST_F(Matcher, HandleKeyFoldsLaterKeysOnly) {
    GlobalState& g = globalState;
    struct Case {
        const char* name;
        std::string keys;
        int pendingAfter;
        bool dispatched;
    };
    const Case cases[] = {
        {"^K r", "\x0b" "r", 0, true},
        {"^K R", "\x0b" "R", 0, true},
        {"^K ^R", "\x0b\x12", 0, true},
        {"^K 0", "\x0b" "0", 0, true},
        {"typed letter alone", "q", 0, false},
        {"^K Left: 0 fails, then 4Bh is a typed character", "\x0b" + ext(0x4B), 0, false},
        {"^Q Esc", "\x11\x1b", 0, false},
        {"^K pending", "\x0b", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.pendingCount = 0;
        typeOneByOne(c.keys.substr(0, c.keys.size() - 1));
        g.commandFailed = true;  // the dispatcher clears it, a failed match does not
        typeOneByOne(c.keys.substr(c.keys.size() - 1));
        EXPECT_EQ(g.pendingCount, c.pendingAfter);
        EXPECT_EQ(g.commandFailed, !c.dispatched);
        EXPECT_EQ(typeaheadCount(), 0);
    }
    // The scan code after a 0 byte is taken as it is: 0 4Bh is Left, while
    // a folded 4Bh ('K') would be 0 0Bh, which is no entry.
    g.pendingCount = 0;
    typeOneByOne(std::string(1, '\0'));
    EXPECT_EQ(g.pendingCount, 1);
    g.commandFailed = true;
    typeOneByOne("K");
    EXPECT_EQ(g.pendingCount, 0);
    EXPECT_FALSE(g.commandFailed);
}

TEST_F(Matcher, TypedCharacterWithoutSequenceChangesNothing) {
    GlobalState& g = globalState;
    g.repaintAll = false;
    g.cursorPending = false;
    typeOneByOne("k~ ");
    EXPECT_EQ(g.pendingCount, 0);
    EXPECT_FALSE(g.repaintAll);
    EXPECT_FALSE(g.cursorPending);
}

TEST_F(Matcher, FailedSequenceRequestsRepaint) {
    GlobalState& g = globalState;
    typeOneByOne("\x11");
    g.repaintAll = false;
    g.cursorPending = false;
    typeOneByOne("\x1b");
    EXPECT_EQ(g.pendingCount, 0);
    EXPECT_TRUE(g.repaintAll);
    EXPECT_TRUE(g.cursorPending);
    EXPECT_EQ(g.messageLine[1], ' ');
}

TEST_F(Matcher, PartialSequenceIsEchoedOnTheMessageRow) {
    typeOneByOne("\x0b");
    EXPECT_EQ(screenRowText(1), "^K" + std::string(78, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(screenAttr(1, col), attr(AttrMessage)) << "column " << col;

    // A lone 0 byte shows as "+".
    globalState.pendingCount = 0;
    typeOneByOne(std::string(1, '\0'));
    EXPECT_EQ(screenRowText(1).substr(0, 2), "+ ");
}

TEST_F(Matcher, NoEchoWhenTheNextKeyAlreadyWaits) {
    for (uint16_t& cell : videoMemory) cell = 0x0741;  // 'A' everywhere
    scriptKeys("\x0b\x12");
    ASSERT_TRUE(pollKeyboard());
    handleKey();
    EXPECT_EQ(globalState.pendingCount, 1);
    EXPECT_EQ(screenChar(1, 1), 'A');
    handleKey();
    EXPECT_EQ(globalState.pendingCount, 0);  // ^K ^R, code 42
}

}  // namespace
