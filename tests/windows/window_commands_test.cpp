// The window commands: splitting and closing arithmetic, the choice of the
// window to split, the refusals of the open command, moving between windows
// and the three positioning commands.
#include <gtest/gtest.h>

#include "files/files.h"
#include "windows/window_test_support.h"

using namespace wintest;

namespace {

// Runs the window commands on a ring of windows stacked from screen row 2 down, and compares the
// rows, the current window, the window count and the free pool with what they should be. makeRing
// starts a fresh program, so texts, keys and pool counts have to be set up or read after it and
// before the command. It links the windows but leaves windowCount at 0, and tests that need
// another value set it by hand. Row ranges are inclusive and count the status line: 24 rows are 2
// to 25.
struct Rows {
    int first, last;
};

std::vector<Rows> ringRows() {
    std::vector<Rows> out;
    for (WindowDesc* w : ringOrder()) out.push_back({w->firstRow, w->lastRow});
    return out;
}

// The size check is an ASSERT because the loop indexes both lists. It ends this helper alone, and
// the calling test carries on.
void expectRows(const std::vector<Rows>& want) {
    std::vector<Rows> got = ringRows();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_EQ(got[i].last, want[i].last);
    }
    for (WindowDesc* w : ringOrder()) {
        EXPECT_EQ(w->firstTextRow, w->firstRow + 1);
        EXPECT_EQ(w->next->prev, w);
    }
}

bool messageShows(const std::string& text) {
    return screenRowText(1).find(text) != std::string::npos;
}

// ==== Splitting ====

struct SplitCase {
    int height;
    int wantUpper, wantLower;
};

// An odd row stays with the upper window: 13 / 2 = 6 rows go to the new one and 7 stay, so rows 2
// to 14 become 2 to 8 and 9 to 14.
TEST(WindowSplit, GivesTheLowerHalfRoundedDownToANewWindow) {
    const SplitCase cases[] = {{24, 12, 12}, {7, 4, 3}, {6, 3, 3}, {13, 7, 6}, {42, 21, 21}};
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.height);
        std::vector<WindowDesc*> r = makeRing({c.height});
        GlobalState& g = globalState;
        int pool = freeCount();
        splitWindow(1);
        EXPECT_FALSE(g.commandFailed);
        expectRows({{2, 1 + c.wantUpper}, {2 + c.wantUpper, 1 + c.height}});
        WindowDesc* added = r[0]->next;
        EXPECT_NE(added, r[0]);
        EXPECT_EQ(added->fileName, "NONAME");
        EXPECT_EQ(added->cursorRow, 1);
        EXPECT_EQ(added->cursorCol, 1);
        EXPECT_NE(added->textId, r[0]->textId);
        EXPECT_EQ(freeCount(), pool - 1);
        // The split alone changes neither the current window nor the count.
        EXPECT_EQ(g.currentWindow, r[0]);
        EXPECT_EQ(g.windowCount, 0);
    }
}

// Window 2 covers rows 8 to 19 and gives up 14 to 19. The old third window becomes number 4
// without moving.
TEST(WindowSplit, LinksTheNewWindowRightBelowTheSplitOne) {
    std::vector<WindowDesc*> r = makeRing({6, 12, 6});
    splitWindow(2);
    std::vector<WindowDesc*> order = ringOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], r[0]);
    EXPECT_EQ(order[1], r[1]);
    EXPECT_EQ(order[3], r[2]);
    expectRows({{2, 7}, {8, 13}, {14, 19}, {20, 25}});
}

// Index 25 on row 20 puts the top line at 6. The 12 rows left hold 11 text rows, so the cursor
// line goes to row 11 and the top line becomes 25 - 10 = 15.
TEST(WindowSplit, KeepsTheCursorOfTheShrunkWindowVisible) {
    std::vector<WindowDesc*> r = makeRing({24});
    std::vector<LineDesc*> t = showText(r[0], numberedLines(40), 25, 20);
    splitWindow(1);
    EXPECT_EQ(r[0]->curLine, t[25]);
    EXPECT_EQ(r[0]->cursorRow, 11);
    EXPECT_EQ(r[0]->topLine, t[15]);
    EXPECT_TRUE(viewConsistent(r[0]));
}

// Six rows, split into 3 and 3, is the smallest height accepted above. A refusal has to leave the
// pool and the rows as they were.
TEST(WindowSplit, RefusesAWindowOfFiveRows) {
    for (int height : {5, 4, 3}) {
        SCOPED_TRACE(height);
        makeRing({height, 24 - height});
        GlobalState& g = globalState;
        int pool = freeCount();
        // The message takes one key, so the script holds an Esc for it.
        scriptKeys("\x1b");
        splitWindow(1);
        EXPECT_TRUE(g.commandFailed);
        EXPECT_TRUE(messageShows("Window size too small"));
        EXPECT_EQ(freeCount(), pool);
        expectRows({{2, 1 + height}, {2 + height, 25}});
    }
}

struct ChooseCase {
    const char* name;
    std::vector<int> heights;
    int current;          // window number
    int want;
};

// A current window of six rows or more is taken as it is. Otherwise the first that fits from the
// top wins: with 4, 5, 6 and 9 rows that is window 3, though window 4 is larger. When none fits,
// the result is the current window, which splitWindow then refuses.
TEST(WindowSplit, ChoosesTheCurrentWindowOrTheFirstLargeEnough) {
    const ChooseCase cases[] = {
        {"current large enough", {12, 6, 3, 3}, 2, 2},
        {"bottom too small: the top", {12, 6, 3, 3}, 4, 1},
        {"first of six rows from the top", {4, 5, 6, 9}, 1, 3},
        {"none large enough: the current", {5, 5, 5, 5, 4}, 3, 3},
    };
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeRing(c.heights);
        selectWindow(c.current);
        EXPECT_EQ(chooseWindowToSplit(), c.want);
    }
}

// ==== The open command's refusals ====

TEST(OpenWindow, RefusesASeventhWindow) {
    std::vector<WindowDesc*> r = makeRing({4, 4, 4, 4, 4, 4});
    GlobalState& g = globalState;
    g.windowCount = 6;
    scriptKeys("\x1b");
    openWindow();
    EXPECT_TRUE(g.commandFailed);
    EXPECT_TRUE(messageShows("Cannot create another window now"));
    EXPECT_EQ(ringOrder().size(), 6u);
    EXPECT_EQ(g.windowCount, 6);
    EXPECT_EQ(g.currentWindow, r[0]);
    EXPECT_FALSE(g.quitRequested);
    EXPECT_TRUE(scriptUsedUp());
}

TEST(OpenWindow, WithNoWindowLargeEnoughPromptsForNothing) {
    std::vector<WindowDesc*> r = makeRing({5, 5, 5, 5, 4});
    GlobalState& g = globalState;
    g.windowCount = 5;
    g.currentWindow = r[4];
    scriptKeys("\x1b");
    // A prompt would wait for keys the script does not hold.
    openWindow();
    EXPECT_TRUE(g.commandFailed);
    EXPECT_TRUE(messageShows("Window size too small"));
    EXPECT_EQ(g.windowCount, 5);
    EXPECT_EQ(g.currentWindow, r[4]);
    EXPECT_FALSE(g.quitRequested);
    expectRows({{2, 6}, {7, 11}, {12, 16}, {17, 21}, {22, 25}});
}

// ==== Closing ====

TEST(WindowClose, ClosingTheTopWindowMovesTheCursorToTheBottom) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    g.windowCount = 3;
    std::vector<LineDesc*> mid = showText(r[1], numberedLines(30), 10, 4);
    g.markers[0] = makePos(r[0]->topLine, 1);
    int pool = freeCount();
    closeCurrentWindow();
    EXPECT_EQ(g.windowCount, 2);
    EXPECT_FALSE(g.quitRequested);
    EXPECT_EQ(g.currentWindow, r[2]);
    EXPECT_EQ(g.firstWindow, r[1]);
    expectRows({{2, 17}, {18, 25}});
    // The middle window grew up and kept its view.
    EXPECT_EQ(r[1]->topLine, mid[7]);
    EXPECT_EQ(r[1]->curLine, mid[10]);
    EXPECT_EQ(r[1]->cursorRow, 4);
    EXPECT_EQ(freeCount(), pool + 1);
    EXPECT_EQ(g.freeWindows, r[0]);
    EXPECT_EQ(g.markers[0].line, nullptr);   // the top window's text was freed
}

// Away from the top, the window above takes the rows: the first close gives 10 to 17 to the top
// window. The text survives that close because the bottom window has the same textId.
TEST(WindowClose, ClosingAnotherWindowGrowsTheOneAbove) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    g.windowCount = 3;
    std::vector<LineDesc*> t = showText(r[1], numberedLines(5), 2, 3);
    shareText(r[2], r[1]);
    g.currentWindow = r[1];
    closeCurrentWindow();
    EXPECT_EQ(g.windowCount, 2);
    EXPECT_EQ(g.currentWindow, r[0]);
    EXPECT_EQ(g.firstWindow, r[0]);
    expectRows({{2, 17}, {18, 25}});
    // The bottom window still shows the text the closed one shared.
    EXPECT_EQ(r[2]->topLine, t[0]);
    EXPECT_EQ(lineString(t[4]), "line05");

    g.currentWindow = r[2];
    closeCurrentWindow();
    EXPECT_EQ(g.windowCount, 1);
    EXPECT_EQ(g.currentWindow, r[0]);
    expectRows({{2, 25}});
    EXPECT_EQ(r[0]->next, r[0]);
    EXPECT_EQ(r[0]->prev, r[0]);
}

TEST(WindowClose, ClosingTheTopWindowWhenCurrentMakesTheNextOneCurrent) {
    std::vector<WindowDesc*> r = makeRing({12, 12});
    GlobalState& g = globalState;
    closeWindow(1);
    EXPECT_EQ(g.firstWindow, r[1]);
    EXPECT_EQ(g.currentWindow, r[1]);
    expectRows({{2, 25}});
}

// A count of 0 must not drop to -1. The last window stays in the ring, so currentWindow still
// points to a linked record after the request to quit.
TEST(WindowClose, ClosingTheLastWindowEndsTheProgram) {
    for (int count : {1, 0}) {
        SCOPED_TRACE(count);
        std::vector<WindowDesc*> r = makeRing({24});
        GlobalState& g = globalState;
        g.windowCount = static_cast<int16_t>(count);
        closeCurrentWindow();
        EXPECT_TRUE(g.quitRequested);
        EXPECT_EQ(g.windowCount, 0);
        EXPECT_EQ(g.currentWindow, r[0]);
        EXPECT_EQ(ringOrder().size(), 1u);
    }
}

// The splits give 12 and 12 rows, then 12, 6 and 6, and are undone in reverse. Before each close a
// window that stays is made current.
TEST(WindowClose, SplitAndCloseRestoreTheRows) {
    makeRing({24});
    GlobalState& g = globalState;
    g.windowCount = 1;
    int pool = freeCount();
    splitWindow(1);
    selectWindow(2);
    splitWindow(2);
    expectRows({{2, 13}, {14, 19}, {20, 25}});
    selectWindow(2);
    closeWindow(3);
    expectRows({{2, 13}, {14, 25}});
    selectWindow(1);
    closeWindow(2);
    expectRows({{2, 25}});
    EXPECT_EQ(freeCount(), pool);
}

// ==== Moving and positioning ====

TEST(WindowMoves, PreviousWindowGoesUpAndWrapsToTheBottom) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    previousWindow();
    EXPECT_EQ(g.currentWindow, r[2]);
    previousWindow();
    EXPECT_EQ(g.currentWindow, r[1]);

    std::vector<WindowDesc*> one = makeRing({24});
    previousWindow();
    EXPECT_EQ(globalState.currentWindow, one[0]);
}

// Index 30 on row 6 starts with the top line at 25 and line number 31, so each field checked below
// has to change.
TEST(WindowMoves, TextTopResetsTheWholeView) {
    std::vector<WindowDesc*> r = makeRing({24});
    std::vector<LineDesc*> t = showText(r[0], numberedLines(50), 30, 6);
    WindowDesc* w = r[0];
    w->cursorCol = 120;
    w->leftCol = 60;
    goTextTop();
    EXPECT_EQ(w->topLine, t[0]);
    EXPECT_EQ(w->curLine, t[0]);
    EXPECT_EQ(w->lineNumber, 1u);
    EXPECT_EQ(w->cursorRow, 1);
    EXPECT_EQ(w->cursorCol, 1);
    EXPECT_EQ(w->leftCol, 1);
}

struct WindowEdgeCase {
    const char* name;
    int height, lines, cur, row;
    bool bottom;
    int wantCur, wantRow;
};

// The target follows from the top line, which stays. In the second case index 12 on row 2 puts the
// top at 11, so the 5 text rows end at index 15. The short text ends at index 3, before the last
// row, and the cursor stops on row 4.
TEST(WindowMoves, WindowTopAndBottom) {
    const WindowEdgeCase cases[] = {
        {"top", 11, 40, 12, 5, false, 8, 1},
        {"bottom of a full window", 6, 40, 12, 2, true, 15, 5},
        {"bottom of a short text", 11, 4, 1, 2, true, 3, 4},
        {"bottom from the last row", 6, 40, 12, 5, true, 12, 5},
    };
    for (const WindowEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WindowDesc*> r = makeRing({c.height});
        std::vector<LineDesc*> t = showText(r[0], numberedLines(c.lines), c.cur, c.row);
        WindowDesc* w = r[0];
        LineDesc* top = w->topLine;
        w->cursorCol = 33;
        if (c.bottom) goWindowBottom(); else goWindowTop();
        EXPECT_EQ(w->topLine, top);
        EXPECT_EQ(w->curLine, t[c.wantCur]);
        EXPECT_EQ(w->cursorRow, c.wantRow);
        EXPECT_EQ(w->cursorCol, 33);
        EXPECT_TRUE(viewConsistent(w));
    }
}

// ==== The open command with its prompt (no file is read) ====

TEST(OpenWindow, CancelledPromptRemovesTheNewWindow) {
    std::vector<WindowDesc*> r = makeRing({24});
    GlobalState& g = globalState;
    g.windowCount = 1;
    std::vector<LineDesc*> t = showText(r[0], numberedLines(40), 30, 20);
    int pool = freeCount();
    scriptKeys("\x1b");
    openWindow();
    EXPECT_TRUE(g.commandFailed);
    EXPECT_FALSE(g.quitRequested);
    EXPECT_EQ(g.windowCount, 1);
    EXPECT_EQ(g.currentWindow, r[0]);
    expectRows({{2, 25}});
    EXPECT_EQ(freeCount(), pool);
    // The split window keeps the view it was given by the split.
    EXPECT_EQ(r[0]->curLine, t[30]);
    EXPECT_EQ(r[0]->cursorRow, 11);
}

TEST(OpenWindow, EmptyAnswerOpensAnEmptyWindowBelow) {
    std::vector<WindowDesc*> r = makeRing({24});
    GlobalState& g = globalState;
    g.windowCount = 1;
    scriptKeys("\r");
    openWindow();
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(g.windowCount, 2);
    expectRows({{2, 13}, {14, 25}});
    EXPECT_EQ(g.currentWindow, r[0]->next);
    EXPECT_EQ(g.currentWindow->fileName, "NONAME");
}

// With a count of 0 there is no open window to go back to, so Esc ends the program, where with a
// count of 1 it undoes the split.
TEST(OpenWindow, CancelledFirstOpenEndsTheProgram) {
    std::vector<WindowDesc*> r = makeRing({24});
    GlobalState& g = globalState;
    scriptKeys("\x1b");
    openWindow();
    EXPECT_TRUE(g.quitRequested);
    EXPECT_EQ(g.windowCount, 0);
    expectRows({{2, 25}});
    EXPECT_EQ(g.currentWindow, r[0]);
}

}  // namespace
