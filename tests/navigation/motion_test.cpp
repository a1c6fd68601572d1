// Cursor motion: every move from a given view of a small text, checked on
// the cursor line, row and column, the top line, the line number and the
// scroll bookkeeping; word motion on short lines; line ends at the limits.
#include <gtest/gtest.h>

#include "navigation/navigation.h"
#include "platform/dos.h"
#include "windows/window_test_support.h"

using namespace wintest;

namespace {

// Runs cursor and word moves on small texts in memory and compares the window's cursor, top line
// and line number with values worked out beforehand. A test builds a ring of windows with
// makeRing, loads lines with showText, sets the column by hand and then calls the move. The moves
// take no arguments: they act on the current window and on globalState, so the state a case
// depends on is put in place just before the call. The case tables count lines from 0, but rows,
// columns and lineNumber count from 1. One test instead reads files from disk through typed keys.
struct MotionCase {
    const char* name;
    void (*move)();
    int textRows, lines;
    int cur, row, col;                 // start: line index, text row, column
    int wantCur, wantRow, wantCol, wantTop;
    // scrollUp leaves 1 here and scrollDown -1, or 0 when the text cannot scroll further. The line
    // moves that scroll leave 0 and report through lastLineScroll instead: -1 for lineDown, 1 for
    // lineUp.
    int wantScroll;                    // pendingScroll after the move
    int wantLastScroll;                // lastLineScroll after the move
};

// Every case starts with pendingScroll 0 and lastLineScroll 7, so that a
// move that leaves lastLineScroll alone shows as 7.
const MotionCase motionCases[] = {
    // Lines: 5 text rows over 12 lines "line01" .. "line12".
    {"lineDown inside the window", lineDown, 5, 12, 2, 3, 4, 3, 4, 4, 0, 0, 0},
    {"lineDown on the last row scrolls", lineDown, 5, 12, 4, 5, 4, 5, 5, 4, 1, 0, -1},
    {"lineDown on the last line", lineDown, 5, 12, 11, 5, 4, 11, 5, 4, 7, 0, 0},
    {"lineDown keeps a column past the end", lineDown, 5, 12, 0, 1, 50, 1, 2, 50, 0, 0, 0},
    {"lineUp inside the window", lineUp, 5, 12, 5, 3, 2, 4, 2, 2, 3, 0, 0},
    {"lineUp on the first row scrolls", lineUp, 5, 12, 5, 1, 2, 4, 1, 2, 4, 0, 1},
    {"lineUp on the first line", lineUp, 5, 12, 0, 1, 3, 0, 1, 3, 0, 0, 0},
    // Scrolling.
    {"scrollUp keeps the cursor line", scrollUp, 5, 12, 5, 2, 1, 5, 3, 1, 3, 1, 7},
    {"scrollUp on the last row moves the cursor up", scrollUp, 5, 12, 8, 5, 1, 7, 5, 1, 3, 1, 7},
    {"scrollUp at the first line", scrollUp, 5, 12, 2, 3, 1, 2, 3, 1, 0, 0, 7},
    {"scrollDown on row 1 moves the cursor down", scrollDown, 5, 12, 4, 1, 1, 5, 1, 1, 5, -1, 7},
    {"scrollDown keeps the cursor line", scrollDown, 5, 12, 6, 3, 1, 6, 2, 1, 5, -1, 7},
    {"scrollDown with the last line on top", scrollDown, 5, 12, 11, 1, 1, 11, 1, 1, 11, 0, 7},
    // Paging.
    {"pageDown moves one row less than the window", pageDown, 5, 12, 1, 2, 6, 5, 2, 6, 4, 0, 7},
    {"pageDown near the end stops with the last line on top", pageDown, 5, 12, 9, 3, 1, 11, 1, 1, 11, 0, 7},
    {"pageDown with the last line on top", pageDown, 5, 12, 11, 1, 1, 11, 1, 1, 11, 0, 7},
    {"pageDown in 23 rows", pageDown, 23, 40, 3, 4, 1, 25, 4, 1, 22, 0, 7},
    {"pageDown in 23 rows on 10 lines", pageDown, 23, 10, 2, 3, 1, 9, 1, 1, 9, 0, 7},
    {"pageUp keeps the cursor row", pageUp, 5, 12, 9, 3, 1, 5, 3, 1, 3, 0, 7},
    {"pageUp near the top moves the cursor up", pageUp, 5, 12, 3, 2, 1, 0, 1, 1, 0, 0, 0},
    {"pageUp five lines from the top", pageUp, 10, 30, 12, 8, 1, 3, 4, 1, 0, 0, 0},
    {"pageUp at the first line", pageUp, 5, 12, 0, 1, 4, 0, 1, 4, 0, 0, 0},
    // Ends.
    {"endOfText", endOfText, 5, 12, 1, 2, 1, 11, 5, 7, 7, 0, -1},
    {"endOfText on the last line", endOfText, 5, 12, 11, 3, 1, 11, 3, 7, 9, 0, 7},
    {"lineStart", lineStart, 5, 12, 3, 2, 30, 3, 2, 1, 2, 0, 7},
    {"lineEnd", lineEnd, 5, 12, 3, 2, 2, 3, 2, 7, 2, 0, 7},
    {"previousLineEnd", previousLineEnd, 5, 12, 3, 2, 2, 2, 1, 7, 2, 0, 0},
    {"previousLineEnd on the first line", previousLineEnd, 5, 12, 0, 1, 2, 0, 1, 2, 0, 0, 7},
    // Characters.
    {"cursorLeft", cursorLeft, 5, 12, 3, 2, 5, 3, 2, 4, 2, 0, 7},
    {"cursorLeft at column 1", cursorLeft, 5, 12, 3, 2, 1, 3, 2, 1, 2, 0, 7},
    {"cursorRight past the end", cursorRight, 5, 12, 3, 2, 7, 3, 2, 8, 2, 0, 7},
    {"cursorRight at column 999", cursorRight, 5, 12, 3, 2, 999, 3, 2, 999, 2, 0, 7},
};

TEST(CursorMotion, EachMoveFromAGivenView) {
    for (const MotionCase& c : motionCases) {
        SCOPED_TRACE(c.name);
        // One row more than the text needs, because the status line takes a row of the window.
        std::vector<WindowDesc*> r = makeRing({c.textRows + 1});
        GlobalState& g = globalState;
        std::vector<LineDesc*> t = showText(r[0], numberedLines(c.lines), c.cur, c.row);
        WindowDesc* w = r[0];
        // showText places only the line and the row. The column may lie past the end of the line,
        // such as 50 on a line of six characters.
        w->cursorCol = static_cast<int16_t>(c.col);
        g.pendingScroll = 0;
        g.lastLineScroll = 7;
        c.move();
        EXPECT_EQ(indexOf(w->curLine), c.wantCur);
        EXPECT_EQ(w->cursorRow, c.wantRow);
        EXPECT_EQ(w->cursorCol, c.wantCol);
        EXPECT_EQ(indexOf(w->topLine), c.wantTop);
        // lineNumber counts from 1 and wantCur from 0, so line index 11 must give 12.
        EXPECT_EQ(w->lineNumber, static_cast<uint32_t>(c.wantCur + 1));
        EXPECT_EQ(g.pendingScroll, c.wantScroll);
        EXPECT_EQ(g.lastLineScroll, c.wantLastScroll);
        EXPECT_TRUE(viewConsistent(w));
        EXPECT_EQ(g.currentWindow, w);
    }
}

// Character moves bring the display up to date themselves, unless keys are still queued. The three
// steps share one window, so each sets the column it starts from.
TEST(CursorMotion, CharacterMovesShowTheCursorAndStatusAtOnce) {
    std::vector<WindowDesc*> r = makeRing({24});
    GlobalState& g = globalState;
    showText(r[0], numberedLines(3));
    WindowDesc* w = r[0];
    w->fileName = "C:\\SHOWN.TXT";
    // Column 80 is the last one shown when the view starts at column 1. One step right to 81 must
    // shift the view to columns 2 to 81.
    w->cursorCol = 80;
    // Set beforehand, so that finding it false afterwards shows that the move cleared it.
    g.cursorPending = true;
    cursorRight();
    // The view follows the cursor and the status line is painted now.
    EXPECT_EQ(w->leftCol, 2);
    EXPECT_NE(screenRowText(2).find("SHOWN.TXT"), std::string::npos);
    EXPECT_FALSE(g.cursorPending);
    // The view still starts at column 2, so the step to column 1 leaves it on the left and must
    // shift it back.
    w->cursorCol = 2;
    cursorLeft();
    EXPECT_EQ(w->leftCol, 1);

    // While program keys are queued nothing is shown.
    w->cursorCol = 80;
    w->leftCol = 1;
    // With keys queued the cursor still goes from 80 to 81, but leftCol stays 1 and so lags behind
    // until the display is next brought up to date.
    g.pushedKeys = 2;
    cursorRight();
    EXPECT_EQ(w->cursorCol, 81);
    EXPECT_EQ(w->leftCol, 1);
}

struct LineEndCase {
    const char* name;
    int length;
    int want;
};

// The end of a line is the column after its last character, capped at 999. A line of 998
// characters gives 999, and one of 999 gives 999 too, not 1000.
TEST(CursorMotion, LineEndStopsAtTheLastColumn) {
    const LineEndCase cases[] = {{"empty line", 0, 1}, {"short line", 5, 6}, {"998 characters", 998, 999}, {"999 characters", 999, 999}};
    for (const LineEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WindowDesc*> r = makeRing({24});
        showText(r[0], {std::string(static_cast<size_t>(c.length), 'x')});
        lineEnd();
        EXPECT_EQ(r[0]->cursorCol, c.want);
    }
}

// cur and wantCur are line indexes from 0, col and wantCol are columns from 1. A case that stays
// on its line has the same value in cur and wantCur.
struct WordCase {
    const char* name;
    void (*move)();
    std::vector<std::string> lines;
    int cur, col;
    int wantCur, wantCol;
};

TEST(WordMotion, WordLeftAndRight) {
    // In "abc def" the second word starts at column 5 and the line ends at column 8. wordLeft from
    // 6 goes to 5, and from 5 to 1; wordRight from 1 goes to 5, and from 5 to 8, as no further
    // word follows. With only separators ahead, wordRight goes to column 1 of the next line, or to
    // column 1 of the same line if it is the last.
    const WordCase cases[] = {
        {"left from inside the second word", wordLeft, {"abc def"}, 0, 6, 0, 5},
        {"left from the start of the second word", wordLeft, {"abc def"}, 0, 5, 0, 1},
        {"left from the blank", wordLeft, {"abc def"}, 0, 4, 0, 1},
        {"left from inside the first word", wordLeft, {"abc def"}, 0, 3, 0, 1},
        {"left from past the capacity", wordLeft, {"abc def"}, 0, 30, 0, 5},
        {"left at column 1 of the first line", wordLeft, {"abc def", "x"}, 0, 1, 0, 1},
        {"left at column 1 goes to the previous line end", wordLeft, {"abc def", "x"}, 1, 1, 0, 8},
        {"left with only separators before", wordLeft, {"  .. x"}, 0, 6, 0, 1},
        {"left: a period separates words", wordLeft, {"ab.cd"}, 0, 5, 0, 4},
        {"left: an underscore joins words", wordLeft, {"ab_cd"}, 0, 5, 0, 1},
        {"left: an at sign joins words", wordLeft, {"ab@cd"}, 0, 5, 0, 1},
        {"right from the first word", wordRight, {"abc def"}, 0, 1, 0, 5},
        {"right from the last word", wordRight, {"abc def"}, 0, 5, 0, 8},
        {"right from the last word, more lines", wordRight, {"abc def", "x"}, 0, 6, 0, 8},
        {"right from the blank", wordRight, {"abc def"}, 0, 4, 0, 5},
        {"right: a period separates words", wordRight, {"a.b"}, 0, 1, 0, 3},
        {"right: an underscore joins words", wordRight, {"a_b", "x"}, 0, 1, 0, 4},
        {"right: an at sign joins words", wordRight, {"a@b", "x"}, 0, 1, 0, 4},
        {"right: separators only to the next line", wordRight, {"abc ...", "xyz"}, 0, 4, 1, 1},
        {"right: separators only on the last line", wordRight, {"abc ..."}, 0, 4, 0, 1},
        {"right at the end of the last line", wordRight, {"abc"}, 0, 3, 0, 3},
        {"right past the end of the last line", wordRight, {"abc"}, 0, 9, 0, 9},
        {"right past the capacity of a middle line", wordRight, {"abc", "xyz"}, 0, 20, 1, 1},
        {"right over a tab", wordRight, {"ab\tcd"}, 0, 1, 0, 4},
        {"right: high codes are word characters", wordRight, {"a\xe9\xfe b", "x"}, 0, 1, 0, 5},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WindowDesc*> r = makeRing({6});
        // Row cur + 1 puts the first line of the text on the top row in every case.
        showText(r[0], c.lines, c.cur, c.cur + 1);
        WindowDesc* w = r[0];
        w->cursorCol = static_cast<int16_t>(c.col);
        c.move();
        EXPECT_EQ(indexOf(w->curLine), c.wantCur);
        EXPECT_EQ(w->cursorCol, c.wantCol);
        EXPECT_EQ(w->lineNumber, static_cast<uint32_t>(c.wantCur + 1));
        EXPECT_TRUE(viewConsistent(w));
    }
}

TEST(WordMotion, WordRightToTheNextLineScrollsTheWindow) {
    std::vector<WindowDesc*> r = makeRing({3});            // 2 text rows
    std::vector<LineDesc*> t = showText(r[0], {"a", "b ,", "c"}, 1, 2);
    r[0]->cursorCol = 2;
    wordRight();
    EXPECT_EQ(r[0]->curLine, t[2]);
    EXPECT_EQ(r[0]->topLine, t[1]);
    EXPECT_EQ(r[0]->cursorRow, 2);
    EXPECT_EQ(r[0]->cursorCol, 1);
}

// The word ends at column 999, so the column after it would be 1000. The cursor must stop at 999
// and stay on its line, although another line follows.
TEST(WordMotion, WordRightNeverPassesTheLastColumn) {
    // A word filling a line of the greatest capacity.
    std::vector<WindowDesc*> r = makeRing({24});
    showText(r[0], {std::string(999, 'w'), "next"});
    r[0]->cursorCol = 10;
    wordRight();
    EXPECT_EQ(r[0]->curLine, r[0]->topLine);
    EXPECT_EQ(r[0]->cursorCol, 999);
}

// A line whose buffer has no spare column after its last word (the first
// line of a text read into a window is one): ^F at its end goes on to the
// next line as it does from every other line's end.
TEST(WordMotion, WordRightLeavesALineWithNoSpareColumn) {
    std::vector<WindowDesc*> r = makeRing({24});
    // The flag is global and meant for this one text, so it is cleared again before any move runs.
    globalState.exactCapacity = true;
    std::vector<LineDesc*> t = showText(r[0], {"abcdefg", "next"});
    globalState.exactCapacity = false;
    // The case is worth testing only if the buffer is exactly as long as the seven letters, so the
    // test stops here otherwise.
    ASSERT_EQ(t[0]->capacity, 7u);
    // Column 8 is just after the last letter, column 30 far beyond the buffer.
    for (int col : {8, 30}) {
        SCOPED_TRACE(col);
        // The previous round left the cursor on the second line. Line, line number and row
        // describe one position and have to be put back together.
        r[0]->curLine = t[0];
        r[0]->lineNumber = 1;
        r[0]->cursorRow = 1;
        r[0]->cursorCol = static_cast<int16_t>(col);
        wordRight();
        EXPECT_EQ(r[0]->curLine, t[1]);
        EXPECT_EQ(r[0]->cursorCol, 1);
    }
}

TEST(WordMotion, WordRightLeavesTheFirstLineOfAFileRead) {
    // Twelve lengths of the first line, so that the result does not hang on how one particular
    // length fits its buffer.
    for (size_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        startSession();
        runKeys("");
        TempDir dir;
        dir.write("t.txt", std::string(n, 'w') + "\nnext\n");
        dosAttachDrive('D', dir.path);
        // The literals are split because a hex escape takes in all the hex digits after it:
        // "\x01D" would be read as one character. The file is written as t.txt and opened as
        // T.TXT.
        runKeys("\x0f\x01" "D:\\T.TXT\r" "\x11\x04" "\x06");  // ^O^A name, ^Q^D, ^F
        WindowDesc* w = globalState.currentWindow;
        EXPECT_EQ(lineString(w->curLine), "next");
        EXPECT_EQ(w->cursorCol, 1);
        // Runs while the temporary folder still exists, since dir is destroyed only at the end of
        // the round.
        resetProgram();
    }
}

TEST(WordMotion, WordCharactersComeFromTheInstalledSet) {
    std::vector<WindowDesc*> r = makeRing({24});
    showText(r[0], {"ab.cd"});
    r[0]->cursorCol = 5;
    // The set holds one bit per character code. '.' is 46, so byte 5, bit 6 is switched on. The
    // period then joins the words, and wordLeft from column 5 goes to 1 instead of 4.
    screenArea()[74 + '.' / 8] |= static_cast<uint8_t>(1u << ('.' % 8));
    wordLeft();
    EXPECT_EQ(r[0]->cursorCol, 1);
}

}  // namespace
