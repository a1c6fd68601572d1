// Dispatch: the bookkeeping every command shares, the previous position,
// the display step and when it is skipped, and codes reaching their
// operations through the key table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/keyboard.h"
#include "prompts/messages.h"
#include "shell/dispatch.h"
#include "support/session.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

const std::vector<std::string> ThirtyLines = [] {
    std::vector<std::string> v;
    for (int i = 1; i <= 30; ++i) v.push_back("line " + std::to_string(i));
    return v;
}();

// A started program with its empty window opened and counted, holding a
// text of thirty lines.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        startSession();
        runKeys("");
        ASSERT_EQ(globalState.windowCount, 1);
        loadText(ThirtyLines);
    }
    void TearDown() override { resetProgram(); }

    static std::string image() {
        return std::string(reinterpret_cast<const char*>(globalState.messageLine + 1), MessageWidth);
    }
    static void dirtyEverything() {
        GlobalState& g = globalState;
        showMessage(" Reading");
        g.pendingCount = 2;
        g.abortRequested = true;
        g.abortArmed = true;
        g.commandFailed = true;
        g.repaintAll = false;
        g.cursorPending = false;
    }
};

TEST_F(Dispatch, EveryCodeRunsTheSharedBookkeeping) {
    GlobalState& g = globalState;
    // Codes without an action, bound by default or not at all, and codes
    // whose action leaves the flags alone.
    const int codes[] = {22, 24, 26, 29, 32, 35, 45, 56, 106, 133, 192, 16, 100, 255, 1, 12, 61};
    for (int code : codes) {
        SCOPED_TRACE(code);
        dirtyEverything();
        dispatchCommand(static_cast<CommandCode>(code));
        EXPECT_EQ(g.pendingCount, 0);
        EXPECT_EQ(image(), std::string(80, ' '));
        EXPECT_EQ(g.messageColumn, 1);
        EXPECT_FALSE(g.abortRequested);
        EXPECT_FALSE(g.abortArmed);
        EXPECT_FALSE(g.commandFailed);
        EXPECT_TRUE(g.repaintAll);
        EXPECT_TRUE(g.cursorPending);
        EXPECT_EQ(g.windowCount, 1);
    }
}

TEST_F(Dispatch, CodesWithoutActionChangeNothingElse) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    runKeys(ext(0x50) + ext(0x4D));  // Down, Right: line 2, column 2
    LineDesc* line = w->curLine;
    TextPos before = g.previousPos;
    for (int code : {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 35, 42, 43, 45, 47, 49, 56, 57, 58, 106, 107,
                     133, 192, 16, 17, 20, 200}) {
        SCOPED_TRACE(code);
        dispatchCommand(static_cast<CommandCode>(code));
        EXPECT_EQ(g.currentWindow, w);
        EXPECT_EQ(w->curLine, line);
        EXPECT_EQ(w->cursorCol, 2);
        EXPECT_EQ(g.previousPos.line, before.line);
        EXPECT_EQ(g.previousPos.col, before.col);
        EXPECT_EQ(lineLength(line), 6);
    }
}

TEST_F(Dispatch, PreviousPositionIsNotedWhenTheCursorMoves) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    LineDesc* first = w->curLine;
    dispatchCommand(5);  // down a line
    EXPECT_TRUE(posOnLine(g.previousPos, first));
    EXPECT_EQ(g.previousPos.col, 1);

    LineDesc* second = w->curLine;
    ASSERT_NE(second, first);
    dispatchCommand(1);  // right a column
    EXPECT_TRUE(posOnLine(g.previousPos, second));
    EXPECT_EQ(g.previousPos.col, 1);

    dispatchCommand(32);  // nothing moves: previousPos stays
    EXPECT_TRUE(posOnLine(g.previousPos, second));
    EXPECT_EQ(g.previousPos.col, 1);
}

TEST_F(Dispatch, UncountedWindowSkipsPreviousPositionAndDisplayStep) {
    GlobalState& g = globalState;
    g.windowCount = 0;
    TextPos before = g.previousPos;
    g.pendingScroll = 1;
    dispatchCommand(5);
    EXPECT_EQ(g.previousPos.line, before.line);
    EXPECT_EQ(g.previousPos.col, before.col);
    EXPECT_EQ(g.pendingScroll, 1);  // no scroll step ran
    EXPECT_TRUE(g.repaintAll);      // the repaint of the first step still stands
    g.windowCount = 1;
}

TEST_F(Dispatch, PushedKeysSkipTheDisplayStep) {
    GlobalState& g = globalState;
    pushKeys("abc");
    g.pendingScroll = 2;
    dispatchCommand(32);
    EXPECT_EQ(g.pendingScroll, 2);
    g.typeaheadIn = g.typeaheadOut;
    g.pushedKeys = 0;
    dispatchCommand(32);
    EXPECT_EQ(g.pendingScroll, 1);  // one scroll step ran
}

TEST_F(Dispatch, LineMovesAddTheirScrollToPendingScroll) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    int rows = textRows(w);
    for (int i = 1; i < rows; ++i) dispatchCommand(5);
    ASSERT_EQ(w->cursorRow, rows);
    pushKeys("x");  // hold the display step back so the sum stays visible
    g.pendingScroll = 0;
    dispatchCommand(5);
    EXPECT_NE(g.lastLineScroll, 0);
    EXPECT_EQ(g.pendingScroll, g.lastLineScroll);
    int afterDown = g.pendingScroll;
    for (int i = 1; i < rows; ++i) dispatchCommand(4);
    EXPECT_EQ(g.pendingScroll, afterDown);  // moves inside the window scroll nothing
    dispatchCommand(4);
    EXPECT_NE(g.lastLineScroll, 0);
    EXPECT_EQ(g.pendingScroll, afterDown + g.lastLineScroll);
}

TEST_F(Dispatch, KeysReachTheirOperations) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    runKeys(ext(0x50) + ext(0x4D));  // Down, Right
    EXPECT_EQ(w->cursorCol, 2);
    runKeys(ext(0x41));               // F7: block begin at the cursor
    EXPECT_TRUE(posOnLine(g.blockBegin, w->curLine));
    EXPECT_EQ(g.blockBegin.col, 2);
    runKeys("\x04\x04" "\x0b" "k");  // ^D ^D, ^K K: block end, a valid block
    EXPECT_TRUE(posOnLine(g.blockEnd, w->curLine));
    EXPECT_EQ(g.blockEnd.col, 4);
    EXPECT_FALSE(g.blockHidden);
    runKeys("\x0b\x08");              // ^K ^H hides it
    EXPECT_TRUE(g.blockHidden);
    bool markers = g.markersHidden;
    runKeys("\x0b" "m");              // ^K M
    EXPECT_NE(g.markersHidden, markers);
    runKeys("\x11" "c");              // ^Q C: end of the text
    EXPECT_EQ(lineLength(w->curLine), 7);  // "line 30"
    runKeys(ext(0x84));               // Ctrl-PgUp: top of the text
    EXPECT_EQ(w->curLine, w->topLine);
    EXPECT_EQ(w->lineNumber, 1u);
}

TEST_F(Dispatch, ClosingTheLastWindowEndsTheLoop) {
    runKeys("\x0b\x11" "\x0b\x11");
    EXPECT_TRUE(globalState.quitRequested);
    EXPECT_EQ(typeaheadCount(), 2);  // the second ^K ^Q is never handled
}

}  // namespace
