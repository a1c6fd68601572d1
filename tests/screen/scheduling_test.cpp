// Update scheduling: keeping the cursor column in view, the display step,
// the block walk, the line and byte recount, the idle pass and its answer
// to the main loop, and a few sessions that go through the whole loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "install/layout.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "screen/screen_support.h"

namespace {

// Tests the work done between key presses, from small steps called directly up to runs of the
// whole loop. The earlier tests build a text and one or two windows by hand, set fields of
// globalState, call one step, and read back window fields, line flags or video memory. The shared
// signal is repaintAll: a step raises it when something shown has changed, and a test clears it
// first so that the next call alone accounts for it. A scripted key left waiting cuts the longer
// walks short unless paintInterruptible is false. SetUp resets the program before each fixture
// test, while the session tests call startSession.
class Scheduling : public ::testing::Test {
protected:
    void SetUp() override { resetProgram(); }
};

std::vector<std::string> numberedLines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

// ==== Keeping the cursor in view ====

TEST_F(Scheduling, KeepColumnVisibleMovesTheViewOnlyAsFarAsNeeded) {
    // The view is 80 columns wide, so it shows leftCol to leftCol + 79. A cursor beyond the right
    // edge pulls the view until it sits in the last column: 200 gives 200 - 79 = 121. A cursor
    // left of the view becomes the new leftCol, as 100 does from 121. The pairs 80/81 and 129/130
    // test both sides of the right edge.
    struct Case {
        int leftCol, cursorCol, expected;
    } cases[] = {
        {1, 200, 121}, {121, 100, 100}, {1, 80, 1}, {1, 81, 2},
        {50, 50, 50}, {50, 129, 50}, {50, 130, 51}, {50, 49, 49}, {999, 1, 1},
    };
    // One window serves all the cases, because both fields the step depends on here are
    // overwritten before each call.
    HandText text({"x"});
    WindowDesc* w = soleWindow(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leftCol) + " / " + std::to_string(c.cursorCol));
        w->leftCol = static_cast<int16_t>(c.leftCol);
        w->cursorCol = static_cast<int16_t>(c.cursorCol);
        keepColumnVisible(w);
        EXPECT_EQ(w->leftCol, c.expected);
    }
}

TEST_F(Scheduling, KeepColumnsVisibleCoversEveryWindow) {
    GlobalState& g = globalState;
    HandText a({"x"}), b({"y"});
    WindowDesc* upper = handWindow(0, 2, 12, a);
    WindowDesc* lower = handWindow(1, 13, 25, b);
    // handWindow links a window to itself, so a ring of two has to be joined by hand: each is both
    // the next and the previous of the other.
    upper->next = upper->prev = lower;
    lower->next = lower->prev = upper;
    g.firstWindow = upper;
    g.currentWindow = lower;
    // The upper window is not the current one, so its move shows that the walk goes round the
    // ring. The expected columns are 300 - 79 = 221 and 90 - 79 = 11.
    upper->cursorCol = 300;
    lower->cursorCol = 90;
    keepColumnsVisible();
    EXPECT_EQ(upper->leftCol, 221);
    EXPECT_EQ(lower->leftCol, 11);
}

// ==== Display step ====

TEST_F(Scheduling, DisplayStep) {
    GlobalState& g = globalState;
    HandText text(numberedLines(40));
    WindowDesc* w = soleWindow(text);
    w->topLine = text[1];
    putCursorOnRow(w, 1);

    // With no window open the step must leave the scroll pending and ask for no repaint.
    g.windowCount = 0;
    g.pendingScroll = -1;
    g.repaintAll = false;
    displayStep();
    EXPECT_EQ(g.pendingScroll, -1);
    EXPECT_FALSE(g.repaintAll);

    g.windowCount = 1;
    // Pushed keys hold the step back in the same way, and the pending scroll is kept for a later
    // call.
    g.pushedKeys = 2;
    displayStep();
    EXPECT_EQ(g.pendingScroll, -1);
    EXPECT_FALSE(g.repaintAll);

    g.pushedKeys = 0;
    // The sentinel makes painted rows visible: row 25 can match only if this call wrote it.
    fillSentinel();
    displayStep();
    EXPECT_EQ(g.pendingScroll, 0);
    EXPECT_TRUE(g.repaintAll);
    EXPECT_EQ(screenRowText(25), padded("line 24"));  // the one row the scroll opened

    // The scroll was used up by the call before, so this one raises repaintAll again but must
    // leave the bottom row alone.
    g.repaintAll = false;
    fillSentinel();
    displayStep();
    EXPECT_TRUE(g.repaintAll);
    EXPECT_TRUE(rowUntouched(25));  // nothing pending: no scroll
}

// ==== Block lines ====

TEST_F(Scheduling, MarkBlockLinesFlagsTheBlocksLines) {
    struct Case {
        const char* name;
        int beginLine, beginCol, endLine, endCol;
        bool hidden;
        std::vector<int> flagged;
    } cases[] = {
        {"over three lines", 1, 3, 3, 2, false, {1, 2, 3}},
        {"on one line", 2, 1, 2, 5, false, {2}},
        {"empty on one line", 2, 5, 2, 5, false, {}},
        {"inverted on one line", 2, 6, 2, 5, false, {}},
        {"hidden", 1, 3, 3, 2, true, {}},
        {"end above the begin", 3, 1, 1, 1, false, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgram();
        GlobalState& g = globalState;
        // A new text for each case means no LineInBlock flag is left over from the one before.
        HandText text(numberedLines(6));
        soleWindow(text);
        g.blockBegin = handPos(text[c.beginLine], c.beginCol);
        g.blockEnd = handPos(text[c.endLine], c.endCol);
        g.blockHidden = c.hidden;
        g.repaintAll = false;
        markBlockLines();
        for (int i = 0; i < 6; ++i) {
            bool expected = std::find(c.flagged.begin(), c.flagged.end(), i) != c.flagged.end();
            EXPECT_EQ((text[i]->flags & LineInBlock) != 0, expected) << "line " << i;
        }
        // A repaint is asked for only when a flag really changed, so the cases that flag nothing
        // must leave repaintAll false.
        EXPECT_EQ(g.repaintAll, !c.flagged.empty());

        // Flags already set: nothing more to repaint.
        g.repaintAll = false;
        markBlockLines();
        EXPECT_FALSE(g.repaintAll);
    }
}

TEST_F(Scheduling, MarkBlockLinesGivesWayToAKeyEveryFourthLine) {
    GlobalState& g = globalState;
    HandText text(numberedLines(20));
    soleWindow(text);
    g.blockBegin = handPos(text[0], 1);
    g.blockEnd = handPos(text[15], 1);
    g.blockHidden = false;
    scriptKeys("k");
    markBlockLines();
    for (int i = 0; i < 20; ++i) EXPECT_EQ((text[i]->flags & LineInBlock) != 0, i < 4) << i;

    g.paintInterruptible = false;  // the walk now runs to its end
    markBlockLines();
    for (int i = 0; i < 20; ++i) EXPECT_EQ((text[i]->flags & LineInBlock) != 0, i <= 15) << i;
}

// ==== Line and byte recount ====

TEST_F(Scheduling, RecountFigures) {
    // The byte offset is the bytes of the lines above, breaks included, plus the cursor column cut
    // to the line's length. Third line, column 1: "abc" and its break are 5, the empty line's
    // break 2, plus 1 makes 8. With trailing blanks, column 13 is cut to the 11 characters of
    // "hello world", so 7 + 11 = 18. An empty line adds 0, hence 0 on the first line and 5 on the
    // second.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int line, cursorCol;
        uint32_t lineNumber;
        int64_t byteOffset;
    } cases[] = {
        {"first line, column 1", {"abc", "", "hello world"}, 0, 1, 1, 1},
        {"first line, last character", {"abc", "", "hello world"}, 0, 3, 1, 3},
        {"first line, past its end", {"abc", "", "hello world"}, 0, 4, 1, 3},
        {"empty first line", {"", "abc"}, 0, 1, 1, 0},
        {"empty first line, cursor further right", {"", "abc"}, 0, 40, 1, 0},
        {"empty line after a line", {"abc", "", "hello world"}, 1, 1, 2, 5},
        {"third line, column 1", {"abc", "", "hello world"}, 2, 1, 3, 8},
        {"trailing blanks do not count", {"abc", "", "hello world   "}, 2, 13, 3, 18},
        {"blanks before the text count", {"  ab", "x"}, 1, 1, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgram();
        GlobalState& g = globalState;
        HandText text(c.lines);
        WindowDesc* w = soleWindow(text);
        w->curLine = text[c.line];
        w->cursorCol = static_cast<int16_t>(c.cursorCol);
        // 77 is wrong in every case, so both figures must be stored and a repaint asked for.
        w->lineNumber = 77;
        w->byteOffset = 77;
        g.repaintAll = false;
        recountPosition(w);
        EXPECT_EQ(w->lineNumber, c.lineNumber);
        EXPECT_EQ(w->byteOffset, c.byteOffset);
        EXPECT_TRUE(g.repaintAll);

        g.repaintAll = false;
        recountPosition(w);
        EXPECT_FALSE(g.repaintAll);  // nothing changed this time
    }
}

TEST_F(Scheduling, RecountRequestsARepaintForEitherFigure) {
    GlobalState& g = globalState;
    HandText text({"abc", "defg"});
    WindowDesc* w = soleWindow(text);
    w->curLine = text[1];
    w->cursorCol = 2;
    // Only the byte offset is wrong at first: 5 bytes for "abc" and its break, plus column 2, is
    // 7. Below, the offset is already right and only the line number is off, so each figure is
    // shown to raise the repaint by itself.
    w->lineNumber = 2;   // right
    w->byteOffset = 0;   // wrong
    g.repaintAll = false;
    recountPosition(w);
    EXPECT_EQ(w->byteOffset, 7);
    EXPECT_TRUE(g.repaintAll);

    w->lineNumber = 5;   // wrong
    g.repaintAll = false;
    recountPosition(w);
    EXPECT_EQ(w->lineNumber, 2u);
    EXPECT_TRUE(g.repaintAll);
}

TEST_F(Scheduling, RecountUsesTheInstalledLineBreak) {
    HandText text({"abc", "de", "f"});
    WindowDesc* w = soleWindow(text);
    w->curLine = text[2];
    // With a one-byte break "abc" counts 4 and "de" counts 3, so the "f" is byte 8; with two-byte
    // breaks it would be byte 10.
    screenArea()[LineBreakOffset] = 1;  // the line break string cut to CR alone
    recountPosition(w);
    EXPECT_EQ(w->byteOffset, 4 + 3 + 1);
    EXPECT_EQ(w->lineNumber, 3u);
}

TEST_F(Scheduling, RecountCountsTheTextsOwnLineBreak) {
    struct Case {
        TextBreak kind;
        int64_t byteOffset;  // the "f" of the third line
    };
    const Case cases[] = {{TextBreak::Installed, 5 + 4 + 1}, {TextBreak::CrLf, 5 + 4 + 1}, {TextBreak::Lf, 4 + 3 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        HandText text({"abc", "de", "f"});
        WindowDesc* w = soleWindow(text);
        // The window's own kind decides the size of a break: two bytes for CrLf and one for Lf,
        // while Installed follows the installation area, here also two.
        w->lineBreak = c.kind;
        w->curLine = text[2];
        recountPosition(w);
        EXPECT_EQ(w->byteOffset, c.byteOffset);
        w->cursorCol = 5;  // past the end: the line's last character
        recountPosition(w);
        EXPECT_EQ(w->byteOffset, c.byteOffset);
    }
}

TEST_F(Scheduling, InterruptedRecountLeavesBothFigures) {
    GlobalState& g = globalState;
    HandText text(numberedLines(10));
    WindowDesc* w = soleWindow(text);
    w->curLine = text[3];   // the fourth line: the key is asked about on the first line
    w->lineNumber = 1;
    w->byteOffset = 1;
    g.repaintAll = false;
    scriptKeys("k");
    recountPosition(w);
    EXPECT_EQ(w->lineNumber, 1u);
    EXPECT_EQ(w->byteOffset, 1);
    EXPECT_FALSE(g.repaintAll);

    w->curLine = text[2];   // three lines: no key test on the way
    recountPosition(w);
    EXPECT_EQ(w->lineNumber, 3u);

    // The key is still waiting, and only the cleared paintInterruptible lets this longer walk
    // finish. Nine lines of 8 bytes lie above, so column 1 is byte 73.
    w->curLine = text[9];
    g.paintInterruptible = false;
    recountPosition(w);
    EXPECT_EQ(w->lineNumber, 10u);
    EXPECT_EQ(w->byteOffset, 9 * 8 + 1);
}

TEST_F(Scheduling, RecountAllStartsWithTheCurrentWindow) {
    GlobalState& g = globalState;
    HandText a(numberedLines(5)), b(numberedLines(5));
    WindowDesc* upper = handWindow(0, 2, 12, a);
    WindowDesc* lower = handWindow(1, 13, 25, b);
    upper->next = upper->prev = lower;
    lower->next = lower->prev = upper;
    g.firstWindow = upper;
    g.currentWindow = lower;
    upper->curLine = a[2];
    lower->curLine = b[1];
    scriptKeys("k");
    recountAllPositions();  // the key stops it after the first window
    EXPECT_EQ(lower->lineNumber, 2u);
    EXPECT_EQ(upper->lineNumber, 1u);

    g.paintInterruptible = false;
    recountAllPositions();
    EXPECT_EQ(upper->lineNumber, 3u);
    EXPECT_EQ(upper->byteOffset, 2 * 8 + 1);
}

// ==== The idle pass ====

TEST_F(Scheduling, IdlePassSettlesAndThenReportsNothingToDo) {
    GlobalState& g = globalState;
    HandText text(numberedLines(30));
    WindowDesc* w = soleWindow(text);
    putCursorOnRow(w, 4);
    w->cursorCol = 200;
    g.blockBegin = handPos(text[1], 1);
    g.blockEnd = handPos(text[5], 3);
    g.blockHidden = false;
    clearMessageLine();

    // The first pass changes the figures, which asks for one more repaint.
    EXPECT_FALSE(idleUpdate());
    EXPECT_EQ(w->leftCol, 121);
    EXPECT_FALSE(g.cursorPending);
    EXPECT_EQ(w->lineNumber, 4u);
    EXPECT_EQ(w->byteOffset, 3 * 8 + 6);
    EXPECT_TRUE(text[3]->flags & LineInBlock);
    EXPECT_TRUE(g.repaintAll);

    EXPECT_TRUE(idleUpdate());
    EXPECT_FALSE(g.repaintAll);
    EXPECT_EQ(screenRowText(2).substr(50, 6), "Line 4");
    // With leftCol at 121 each text row shows only the space past its line's end. Screen row 3 is
    // text[0], above the block, and row 4 is text[1], where it begins, so the block colour reaches
    // beyond the text.
    EXPECT_EQ(screenAttr(3, 1), 0x1E);  // past the end of a line outside the block
    EXPECT_EQ(screenAttr(4, 1), 0x17);  // past the end of a line inside it
    // The BIOS column counts from 0: 200 - 121 = 79, the last cell of the row.
    EXPECT_EQ(biosCursor.col, 79);

    // Once settled, a further pass must keep answering true, or the loop would never come to rest.
    EXPECT_TRUE(idleUpdate());
}

TEST_F(Scheduling, IdlePassWithAKeyWaitingYields) {
    GlobalState& g = globalState;
    HandText text(numberedLines(30));
    WindowDesc* w = soleWindow(text);
    putCursorOnRow(w, 12);
    // The right number would be 12, so a 1 left here afterwards proves that the recount did not
    // run.
    w->lineNumber = 1;
    clearMessageLine();
    fillSentinel();
    scriptKeys("k");
    EXPECT_FALSE(idleUpdate());
    // The repaint is still owed, so a later pass has to finish it. Text row 12 is screen row 14;
    // it has been painted, while row 15 still holds the sentinel.
    EXPECT_TRUE(g.repaintAll);
    EXPECT_FALSE(g.cursorPending);  // placing the cursor does not wait
    EXPECT_EQ(w->lineNumber, 1u);   // no recount was reached
    EXPECT_EQ(screenRowText(14), padded("line 12"));
    EXPECT_TRUE(rowUntouched(15));
}

TEST_F(Scheduling, IdlePassRepaintsForNewlyFlaggedBlockLines) {
    GlobalState& g = globalState;
    HandText text(numberedLines(10));
    WindowDesc* w = soleWindow(text);
    // These figures are already right for the first line, column 1. The recount then asks for no
    // further repaint, and a single pass can answer true.
    w->lineNumber = 1;
    w->byteOffset = 1;
    clearMessageLine();
    g.paintInterruptible = false;
    fullRepaint();
    g.cursorPending = false;
    // The begin column belongs to the block and the end column does not. On screen row 4 the block
    // colour starts at column 2; on row 5 it covers column 2 and stops before column 3.
    g.blockBegin = handPos(text[1], 2);
    g.blockEnd = handPos(text[2], 3);
    g.blockHidden = false;
    EXPECT_TRUE(idleUpdate());
    EXPECT_EQ(screenAttr(4, 1), 0x1E);
    EXPECT_EQ(screenAttr(4, 2), 0x17);
    EXPECT_EQ(screenAttr(5, 2), 0x17);
    EXPECT_EQ(screenAttr(5, 3), 0x1E);
}

// ==== Whole sessions ====

TEST(SchedulingSession, StartUpScreen) {
    for (int rows : {25, 43}) {
        SCOPED_TRACE(rows);
        ScriptOptions options;
        options.screenRows = rows;
        startSession({}, options);
        // An empty key string still runs the loop, which paints the screen and settles.
        runKeys("");
        EXPECT_EQ(screenRowText(2).substr(0, 26), " //PERUZ// Reading NONAME ");
        EXPECT_EQ(screenRowText(2).substr(50, 30), "Line 1     Col 1   Byte 0     ");
        for (int row = 3; row <= rows; ++row) EXPECT_EQ(screenRowText(row), padded("")) << row;
        EXPECT_EQ(screenAttr(2, 1), 0x38);
        EXPECT_EQ(screenAttr(rows, 80), 0x1E);
        // BIOS positions count from 0, so row 2, column 0 is the first text cell, at screen row 3.
        EXPECT_EQ(biosCursor.row, 2);
        EXPECT_EQ(biosCursor.col, 0);
    }
}

TEST(SchedulingSession, LineDownAtTheBottomRowScrollsOneLine) {
    startSession();
    runKeys("");
    loadText(numberedLines(30));
    // A 25-row screen has 23 text rows, so 22 line-downs take the cursor from the first to the
    // last without scrolling.
    runKeys(std::string(22, '\x18'));
    EXPECT_EQ(screenRowText(25), padded("line 23"));
    EXPECT_EQ(globalState.currentWindow->cursorRow, 23);

    runKeys("\x18");
    GlobalState& g = globalState;
    EXPECT_EQ(g.pendingScroll, 0);
    EXPECT_EQ(screenRowText(3), padded("line 2"));
    EXPECT_EQ(screenRowText(25), padded("line 24"));
    EXPECT_EQ(screenRowText(2).substr(50, 7), "Line 24");
    EXPECT_EQ(screenRowText(2).substr(69, 8), "Byte 199");
}

// A column command and a line-down at the bottom row typed in one burst: the
// scroll places the cursor before any idle pass has moved the view sideways,
// and the view's move must bring the cursor back to its cell.
TEST(SchedulingSession, CursorFollowsASidewaysMoveAfterAScrolledLine) {
    struct Case {
        const char* column;
        // The order matters, as the session runs on from one case to the next: the second starts
        // with the view at 121 and has to bring it back to 1.
        int wantLeftCol, wantCursorCol;
    } cases[] = {{"200", 121, 79}, {"1", 1, 0}};
    startSession();
    runKeys("");
    loadText(numberedLines(40));
    // This leaves the cursor on the bottom row, so the line-down ending each burst below has to
    // scroll.
    runKeys(std::string(22, '\x18'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The column digits are joined on separately; written straight after \x03 in one literal
        // they would be read as part of the hex escape.
        runKeys(std::string("\x0a\x03") + c.column + "\r\x18");
        WindowDesc* w = globalState.currentWindow;
        EXPECT_EQ(w->leftCol, c.wantLeftCol);
        EXPECT_EQ(biosCursor.row, 24);
        EXPECT_EQ(biosCursor.col, c.wantCursorCol);
    }
}

}  // namespace
