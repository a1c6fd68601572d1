// The typeahead ring: its limits, keys pushed in front, waiting for a key,
// the painters' test for a waiting key, and the abort key with its notice.
#include <gtest/gtest.h>

#include <string>

#include "keyboard/keyboard.h"
#include "prompts/messages.h"
#include "support/script_console.h"
#include "support/session.h"

namespace {

const std::string AbortNoticeRow = "  Command aborted - Press <Esc> to continue ";

class Typeahead : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgram();
        initCommandKeys();
        clearMessageLine();
    }
    void TearDown() override { resetProgram(); }

    static void pollUntilSettled() {
        for (int i = 0; i < 100; ++i) pollKeyboard();
    }

    static std::string ringContents() {
        GlobalState& g = globalState;
        std::string s;
        for (int i = g.typeaheadOut; i != g.typeaheadIn; i = (i + 1) % 256) s += static_cast<char>(g.typeahead[i]);
        return s;
    }

    static std::string messageRow() { return screenRowText(1).substr(0, AbortNoticeRow.size()); }
};

TEST_F(Typeahead, PollMovesAtMostSixKeys) {
    scriptKeys("abcdefghij");
    EXPECT_TRUE(pollKeyboard());
    EXPECT_EQ(ringContents(), "abcdef");
    EXPECT_TRUE(pollKeyboard());
    EXPECT_EQ(ringContents(), "abcdefghij");
    EXPECT_TRUE(scriptUsedUp());
}

TEST_F(Typeahead, RingHolds255KeysAndTheRestWaitInTheConsole) {
    scriptKeys(std::string(255, 'a') + "bc");
    pollUntilSettled();
    EXPECT_EQ(typeaheadCount(), 255);
    EXPECT_FALSE(scriptUsedUp());
    EXPECT_EQ(takeKey(), 'a');
    pollUntilSettled();
    EXPECT_EQ(typeaheadCount(), 255);
    EXPECT_EQ(ringContents().back(), 'b');
    EXPECT_FALSE(scriptUsedUp());
    // The ring keeps working across its wrap.
    for (int i = 0; i < 254; ++i) EXPECT_EQ(takeKey(), 'a');
    pollUntilSettled();
    EXPECT_EQ(ringContents(), "bc");
    EXPECT_TRUE(scriptUsedUp());
}

TEST_F(Typeahead, ExtendedKeySplitByAFullRing) {
    scriptKeys(std::string(254, 'a') + ext(0x4B));
    pollUntilSettled();
    EXPECT_EQ(typeaheadCount(), 255);
    EXPECT_EQ(ringContents().back(), '\0');
    EXPECT_FALSE(scriptUsedUp());  // the scan code stays in the console
    takeKey();
    pollKeyboard();
    EXPECT_EQ(ringContents().substr(253), ext(0x4B));
    EXPECT_TRUE(scriptUsedUp());
}

TEST_F(Typeahead, PushedKeysComeFirstAndAreCounted) {
    GlobalState& g = globalState;
    scriptKeys("xy");
    pollKeyboard();
    pushKeys("abc");
    EXPECT_EQ(g.pushedKeys, 3);
    EXPECT_EQ(ringContents(), "abcxy");
    EXPECT_EQ(takeKey(), 'a');
    EXPECT_EQ(g.pushedKeys, 2);
    takeKey();
    takeKey();
    EXPECT_EQ(g.pushedKeys, 0);
    EXPECT_EQ(takeKey(), 'x');
    EXPECT_EQ(g.pushedKeys, 0);

    // 255 bytes fit an empty ring.
    takeKey();
    pushKeys(std::string(255, 'p'));
    EXPECT_EQ(typeaheadCount(), 255);
    EXPECT_EQ(g.pushedKeys, 255);
}

// A push that does not fit: the lost byte shows message 21 and waits for
// Esc. The error empties the ring, so only what was stored after it stays,
// and only that is counted as pushed.
TEST_F(Typeahead, PushOnAFullRingShowsOverflow) {
    GlobalState& g = globalState;
    scriptKeys(std::string(253, 'a'));
    pollUntilSettled();
    scriptKeys("\x1b");
    pushKeys("12345");  // 5 and 4 fill the ring, 3 is lost, 2 and 1 go in front again
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(screenRowText(1).substr(0, 29), "  Typeahead buffer overflow -");
    EXPECT_EQ(ringContents(), "12");
    EXPECT_EQ(g.pushedKeys, 2);
}

TEST_F(Typeahead, WaitKeyWithAbortRequestedTakesNothing) {
    GlobalState& g = globalState;
    scriptKeys("k");
    pollKeyboard();
    g.abortRequested = true;
    EXPECT_EQ(waitKey(), 0);
    EXPECT_EQ(ringContents(), "k");
    g.abortRequested = false;
    EXPECT_EQ(waitKey(), 'k');
}

TEST_F(Typeahead, KeyWaitingFollowsPaintInterruptible) {
    GlobalState& g = globalState;
    EXPECT_FALSE(keyWaiting());
    scriptKeys("k");
    g.paintInterruptible = false;
    EXPECT_FALSE(keyWaiting());
    EXPECT_FALSE(scriptUsedUp());  // nothing was read
    g.paintInterruptible = true;
    EXPECT_TRUE(keyWaiting());     // read from the console
    EXPECT_EQ(typeaheadCount(), 1);
    EXPECT_TRUE(keyWaiting());     // already in the ring
}

TEST_F(Typeahead, AbortKeyIsOrdinaryWhenNothingIntercepts) {
    GlobalState& g = globalState;
    scriptKeys("\x15");
    EXPECT_TRUE(pollKeyboard());
    EXPECT_EQ(ringContents(), "\x15");
    EXPECT_FALSE(g.abortRequested);
    EXPECT_FALSE(g.commandFailed);
}

// Armed (a prompt, question, find or write runs) or replaying pushed keys:
// the abort key shows the notice, which takes and drops every key but Esc.
TEST_F(Typeahead, AbortNoticeWhileArmedOrReplaying) {
    struct Case {
        const char* name;
        bool armed;
        std::string pushed;
        std::string keys;
    };
    const Case cases[] = {
        {"armed", true, "", "\x15" "ab\x1b"},
        {"during a replay", false, "\x0f\x01" "A.TXT\r", "\x15\x1b"},
        {"pressed twice: one notice", true, "", "\x15\x15" "x\x1b"},
        {"twice during a replay", false, "abc", "\x15\x15\x1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgram();
        initCommandKeys();
        GlobalState& g = globalState;
        g.abortArmed = c.armed;
        pushKeys(c.pushed);
        scriptKeys(c.keys);
        EXPECT_FALSE(pollKeyboard());  // a second notice would starve the script
        EXPECT_TRUE(scriptUsedUp());
        EXPECT_EQ(messageRow(), AbortNoticeRow);
        EXPECT_TRUE(g.abortRequested);
        EXPECT_FALSE(g.abortShowing);
        EXPECT_TRUE(g.commandFailed);
        EXPECT_EQ(g.pushedKeys, 0);
        EXPECT_EQ(typeaheadCount(), 0);
    }
}

TEST_F(Typeahead, AbortKeyFollowsTheKeyTable) {
    GlobalState& g = globalState;
    g.abortKey = 0x02;
    g.abortArmed = true;
    scriptKeys("\x15\x02\x1b");
    // ^U goes in as an ordinary key; ^B shows the notice, whose error display
    // empties the ring.
    EXPECT_FALSE(pollKeyboard());
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(messageRow(), AbortNoticeRow);
    EXPECT_TRUE(g.abortRequested);
    EXPECT_EQ(typeaheadCount(), 0);
}

}  // namespace
