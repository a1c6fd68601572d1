// Window painting: the status line item by item, text rows with the block,
// markers and control characters, the repaint order with its yield points,
// the one-line scroll and the highlighting of a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "keyboard/keyboard.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "screen/screen_support.h"
#include "text/block.h"

namespace {

// The attributes expected after resetProgram. They must differ from one another, since the tests
// tell text, block and status cells apart by attribute alone.
constexpr uint8_t TextAttr = 0x1E;
constexpr uint8_t BlockAttr = 0x17;
constexpr uint8_t StatusAttr = 0x38;

// Part of a screen row, with col counted from 1; a length that runs past the row's end is cut
// there.
std::string cols(int row, int col, int length) {
    return screenRowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
}

class Painting : public ::testing::Test {
protected:
    // Each test starts from a fresh program. Tests that loop over cases and set markers, blocks or
    // keys call resetProgram again for each case.
    void SetUp() override { resetProgram(); }
};

// ==== Status line ====

TEST_F(Painting, StatusLineItemByItem) {
    struct Item {
        int col;
        const char* text;
    };
    // The items sit at fixed columns and a later one overwrites the tail of an earlier one. The
    // line figure starts at column 56 and "Col" at 62, so 1234567 keeps its first six digits. Of
    // 4294967295, which would reach column 65, "Col" covers columns 62 to 64 and the column figure
    // starts at 66, so the last 5 stays visible between them. The byte figure starts at 75 and is
    // cut at column 80. Cut to 32 bits, 4294967301 would show as 5, which the last case rules out.
    struct Case {
        const char* name;
        const char* fileName;
        uint32_t lineNumber;
        int16_t cursorCol;
        int64_t byteOffset;
        std::vector<Item> items;
    } cases[] = {
        {"start-up window", "NONAME", 1, 1, 0,
         {{1, " //PERUZ// Reading NONAME        (^KQ exits...)   "},
          {51, "Line 1     Col 1   Byte 0     "}}},
        {"name without drive and directory", "C:\\DOCS\\README.TXT", 12, 7, 345,
         {{20, "README.TXT    (^KQ"}, {56, "12    "}, {66, "7   "}, {75, "345   "}}},
        {"long name covers the start of the exits text", "ABCDEFGHIJKLMNOPQ", 1, 1, 1,
         {{20, "ABCDEFGHIJKLMNOPQQ exits...)   Line"}}},
        {"line 65535 ends at column 60", "NONAME", 65535, 1, 0, {{51, "Line 65535 Col"}}},
        {"a long line figure is overwritten by Col", "NONAME", 1234567, 1, 0, {{56, "123456Col 1"}}},
        {"the tail of a ten-digit line figure stays between Col and the column", "NONAME", 4294967295u, 1, 0,
         {{56, "429496Col51"}}},
        {"three-digit column", "NONAME", 1, 999, 0, {{62, "Col 999 Byte"}}},
        {"seven-digit byte figure shows six digits", "NONAME", 1, 1, 1234567, {{70, "Byte 123456"}}},
        {"byte figure beyond 32 bits shows its true digits", "NONAME", 1, 1, 4294967301LL, {{75, "429496"}}},
    };
    HandText text({"x"});
    WindowDesc* w = soleWindow(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->fileName = c.fileName;
        // The one-line text has no such line or offset: the status line must print the figures
        // stored in the window, not count them afresh.
        w->lineNumber = c.lineNumber;
        w->cursorCol = c.cursorCol;
        w->byteOffset = c.byteOffset;
        // Without the sentinel, cells left by the previous case could pass for painted ones, and
        // rowUntouched would have nothing to compare with.
        fillSentinel();
        paintStatusLine(w);
        for (const Item& item : c.items) {
            std::string expected = item.text;
            EXPECT_EQ(cols(2, item.col, static_cast<int>(expected.size())), expected) << "at column " << item.col;
        }
        // The cells between the items count too: the whole row carries the status attribute. Row 3
        // must stay untouched, as a seven-digit byte figure from column 75 would otherwise spill
        // into it.
        for (int col = 1; col <= 80; ++col) EXPECT_EQ(screenAttr(2, col), StatusAttr) << col;
        EXPECT_TRUE(rowUntouched(3));
    }
}

// A waiting key makes paintStatusLine return before it writes a cell, so typing is not held up by
// the figures.
TEST_F(Painting, StatusLineWaitsForNoKey) {
    HandText text({"x"});
    WindowDesc* w = soleWindow(text);
    fillSentinel();
    scriptKeys("x");
    paintStatusLine(w);
    EXPECT_TRUE(rowUntouched(2));
}

TEST_F(Painting, StatusLineShowsControlBytesAsTheyAre) {
    HandText text({"x"});
    WindowDesc* w = soleWindow(text);
    // The literal is split because \x01B would be read as one hex escape. The name starts at
    // column 20, which puts the control byte at 21. Unlike in text rows, it is not turned into a
    // letter.
    w->fileName = std::string("A\x01" "B", 3);
    paintStatusLine(w);
    EXPECT_EQ(screenChar(2, 21), 0x01);
    EXPECT_EQ(screenAttr(2, 21), StatusAttr);
}

// ==== Text rows ====

// A 3-line text, all lines 26 letters long; cells are checked as patterns
// of 'T' (text), 'B' (block) and 'S' (status) over the 80 screen columns.
TEST_F(Painting, BlockAndMarkerCells) {
    struct Marker {
        int number;
        int line;
        int col;
    };
    // Lines count from 0 and columns from 1. The block's end column is exclusive, and a text
    // column shows at textCol - leftCol + 1: columns 5 to 9 colour cells 5 to 8 at leftCol 1, but
    // cells 1 and 2 at leftCol 7. On the begin line and the lines between, the colour runs to the
    // screen edge, past the 26 letters. Markers follow the same sum, so at leftCol 7 columns 5 and
    // 90 fall on -1 and 84, both off the screen.
    struct Case {
        const char* name;
        int beginLine, beginCol, endLine, endCol;  // line -1: no block flag
        std::vector<Marker> markers;
        int paintedLine;
        int leftCol;
        int blockFrom, blockTo;                    // screen columns, 0: none
        std::vector<std::pair<int, char>> digits;  // screen column, digit
    } cases[] = {
        {"one-line block, leftCol 1", 0, 5, 0, 9, {}, 0, 1, 5, 8, {}},
        {"one-line block, leftCol 7", 0, 5, 0, 9, {}, 0, 7, 1, 2, {}},
        {"one-line block left of the view", 0, 5, 0, 9, {}, 0, 20, 0, 0, {}},
        {"begin line to the right edge", 0, 5, 2, 9, {}, 0, 1, 5, 80, {}},
        {"begin line, view right of the begin", 0, 5, 2, 9, {}, 0, 7, 1, 80, {}},
        {"begin column past the view", 0, 100, 2, 9, {}, 0, 1, 0, 0, {}},
        {"begin column just past the last screen column", 0, 81, 2, 9, {}, 0, 1, 0, 0, {}},
        {"begin column on the last screen column", 0, 80, 2, 9, {}, 0, 1, 80, 80, {}},
        {"line between in full", 0, 5, 2, 9, {}, 1, 1, 1, 80, {}},
        {"end line up to the end column", 0, 5, 2, 9, {}, 2, 1, 1, 8, {}},
        {"end line, leftCol 7", 0, 5, 2, 9, {}, 2, 7, 1, 2, {}},
        {"end column past the view", 0, 5, 2, 200, {}, 2, 1, 1, 80, {}},
        {"marker past the line's end", -1, 0, 0, 0, {{3, 0, 30}}, 0, 1, 0, 0, {{30, '3'}}},
        {"markers 3 and 7 on one cell", -1, 0, 0, 0, {{7, 0, 10}, {3, 0, 10}}, 0, 1, 0, 0, {{10, '7'}}},
        {"marker inside the block", 0, 5, 0, 9, {{2, 0, 6}}, 0, 1, 5, 8, {{6, '2'}}},
        {"marker left of the view", -1, 0, 0, 0, {{1, 0, 5}, {4, 0, 90}}, 0, 7, 0, 0, {}},
        {"marker on the last screen column", -1, 0, 0, 0, {{9, 0, 87}}, 0, 8, 0, 0, {{80, '9'}}},
        {"marker of another line", -1, 0, 0, 0, {{5, 1, 3}}, 0, 1, 0, 0, {}},
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The markers and block ends of the previous case refer to its own text and must not carry
        // over into this one.
        resetProgram();
        HandText text({letters, letters, letters});
        GlobalState& g = globalState;
        if (c.beginLine >= 0) {
            g.blockBegin = handPos(text[c.beginLine], c.beginCol);
            g.blockEnd = handPos(text[c.endLine], c.endCol);
            g.blockHidden = false;
            // No block command runs here, so the flag that goes with the two end positions is set
            // by hand, on the begin line, the end line and those between.
            for (int i = c.beginLine; i <= c.endLine; ++i) text[i]->flags |= LineInBlock;
        }
        for (const Marker& m : c.markers) {
            // The position and the line's flag belong together, as with the block: the test has to
            // set both for the digit to be expected on the row.
            g.markers[m.number] = handPos(text[m.line], m.col);
            text[m.line]->flags |= LineShowsMarker;
        }
        paintRow(text[c.paintedLine], 5, c.leftCol);
        for (int col = 1; col <= 80; ++col) {
            SCOPED_TRACE(col);
            char digit = 0;
            for (auto& d : c.digits)
                if (d.first == col) digit = d.second;
            // The expected cell is worked out from the text column under it. A digit wins over
            // both the letter and the block colour, and past column 26 the character is blank
            // although the block colour may go on.
            int textCol = c.leftCol + col - 1;
            uint8_t ch = digit ? digit : (textCol <= 26 ? letters[textCol - 1] : ' ');
            uint8_t a = digit ? StatusAttr
                              : (c.blockFrom && col >= c.blockFrom && col <= c.blockTo) ? BlockAttr : TextAttr;
            EXPECT_EQ(screenChar(5, col), ch);
            EXPECT_EQ(screenAttr(5, col), a);
        }
    }
}

TEST_F(Painting, ControlCharactersShowAsLettersInControlAttr) {
    // The length is given because the text begins with a zero byte, which would end a plain C
    // string. The literal is split so that the A is not taken into the hex escape.
    HandText text({std::string("\x00" "A\x09\x1B\x7F\xFF" "z", 7)});
    GlobalState& g = globalState;
    g.screen.controlAttr = 0x4F;  // unlike the block attribute, to tell them apart
    // The order matters: the plain pass comes first, because the block set in the second pass is
    // not taken back.
    for (bool inBlock : {false, true}) {
        SCOPED_TRACE(inBlock);
        if (inBlock) {
            g.blockBegin = handPos(text[0], 1);
            g.blockEnd = handPos(text[0], 7);
            g.blockHidden = false;
            text[0]->flags |= LineInBlock;
        }
        paintRow(text[0], 4, 1);
        uint8_t rowAttr = inBlock ? BlockAttr : TextAttr;
        const uint8_t shown[] = {'@', 'A', 'I', '[', 0x7F, 0xFF, 'z'};
        // The control attribute holds inside the block too. The block ends before column 7, so the
        // z keeps the text attribute in both passes.
        const uint8_t attrs[] = {0x4F, rowAttr, 0x4F, 0x4F, rowAttr, rowAttr, TextAttr};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(screenChar(4, i + 1), shown[i]) << i;
            EXPECT_EQ(screenAttr(4, i + 1), attrs[i]) << i;
        }
    }
}

// The paints share row 3 on purpose: each must also clear what the one before left there. A null
// line gives a blank row, which is what rows past the end of the text need.
TEST_F(Painting, TrailingBlanksAndShortLines) {
    HandText text({"short", "", "  padded  "});
    paintRow(text[0], 3, 1);
    EXPECT_EQ(screenRowText(3), padded("short"));
    paintRow(text[0], 3, 6);   // the view starts just past the line
    EXPECT_EQ(screenRowText(3), padded(""));
    paintRow(text[1], 3, 1);
    EXPECT_EQ(screenRowText(3), padded(""));
    paintRow(text[2], 3, 2);
    EXPECT_EQ(screenRowText(3), padded(" padded"));
    paintRow(nullptr, 3, 1);
    EXPECT_EQ(screenRowText(3), padded(""));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(screenAttr(3, col), TextAttr);
}

TEST_F(Painting, LongLineShowsEightyColumnsFromLeftCol) {
    std::string line;
    for (int i = 0; i < 300; ++i) line += static_cast<char>('0' + i % 10);
    HandText text({line});
    paintRow(text[0], 3, 1);
    EXPECT_EQ(screenRowText(3), line.substr(0, 80));
    paintRow(text[0], 3, 250);
    // From column 250 the 300 characters leave 51 to show, and the other 29 cells must be blank.
    EXPECT_EQ(screenRowText(3), padded(line.substr(249)));
}

// ==== Window text and the full repaint ====

std::vector<std::string> numberedLines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

TEST_F(Painting, RowsPastTheTextEndAreBlank) {
    HandText text({"one", "two", "three"});
    WindowDesc* w = soleWindow(text);
    fillSentinel();
    paintWindowText(w);
    EXPECT_EQ(screenRowText(3), padded("one"));
    EXPECT_EQ(screenRowText(5), padded("three"));
    // The three lines take rows 3 to 5. The rows below must be cleared in the text attribute, not
    // just skipped, or old contents would remain.
    for (int row = 6; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screenRowText(row), padded(""));
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(screenAttr(row, col), TextAttr);
    }
    EXPECT_TRUE(rowUntouched(2));  // the status line is not part of the text
}

// With a key waiting, painting stops at the fourth row: which rows those are
// shows the order (below the cursor row first, then from the top).
TEST_F(Painting, WindowTextOrderAndItsYieldPoint) {
    // The cursor's screen row is cursorRow + 2, as the text starts on row 3. With cursorRow 10 the
    // cursor is on row 12 and painting begins at 13; with 21 it paints rows 24 and 25, then goes
    // on from row 3; with 23 nothing lies below, so it begins at the top.
    struct Case {
        int cursorRow;
        std::vector<int> painted;  // screen rows
    } cases[] = {
        {1, {4, 5, 6, 7}},
        {10, {13, 14, 15, 16}},
        {21, {24, 25, 3, 4}},
        {23, {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursorRow);
        resetProgram();
        HandText text(numberedLines(40));
        WindowDesc* w = soleWindow(text);
        putCursorOnRow(w, c.cursorRow);
        fillSentinel();
        // The key must be waiting before the call, since painting looks for it on the way.
        scriptKeys("k");
        paintWindowText(w);
        for (int row = 1; row <= 25; ++row) {
            bool expected = std::find(c.painted.begin(), c.painted.end(), row) != c.painted.end();
            EXPECT_EQ(!rowUntouched(row), expected) << "row " << row;
        }
        EXPECT_EQ(screenRowText(c.painted[0]), padded("line " + std::to_string(c.painted[0] - 2)));
    }
}

TEST_F(Painting, WindowTextWithoutKeysPaintsEveryRow) {
    HandText text(numberedLines(40));
    WindowDesc* w = soleWindow(text);
    w->topLine = text[5];
    putCursorOnRow(w, 8);
    fillSentinel();
    paintWindowText(w);
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(screenRowText(row), padded("line " + std::to_string(row + 3)));
}

TEST_F(Painting, FullRepaintWithAKeyWaitingPaintsOnlyTheCursorRow) {
    GlobalState& g = globalState;
    HandText text(numberedLines(40));
    WindowDesc* w = soleWindow(text);
    putCursorOnRow(w, 5);
    // Both requests must outlive the interrupted repaint, since they are what tells a later one
    // that work is left. Clearing them early would leave the other rows stale.
    g.repaintAll = true;
    g.pendingScroll = -2;
    g.paintInterruptible = true;
    fillSentinel();
    scriptKeys("k");
    fullRepaint();
    EXPECT_EQ(screenRowText(7), padded("line 5"));
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(rowUntouched(row), row != 7) << row;
    EXPECT_TRUE(g.repaintAll);
    EXPECT_EQ(g.pendingScroll, -2);
}

TEST_F(Painting, FullRepaintCompletesOverEveryWindow) {
    GlobalState& g = globalState;
    HandText upperText(numberedLines(3));
    HandText lowerText({"alpha", "beta"});
    WindowDesc* upper = handWindow(0, 2, 12, upperText);
    WindowDesc* lower = handWindow(1, 13, 25, lowerText);
    // The windows form a ring, so with two of them each is both the next and the previous of the
    // other.
    upper->next = upper->prev = lower;
    lower->next = lower->prev = upper;
    upper->fileName = "C:\\UP.TXT";
    lower->fileName = "C:\\LOW.TXT";
    g.firstWindow = upper;
    g.currentWindow = lower;
    clearMessageLine();
    for (bool keyWaits : {false, true}) {
        SCOPED_TRACE(keyWaits);
        g.repaintAll = true;
        g.pendingScroll = 1;
        // Set again in each round, because a completed fullRepaint turns interruption back on.
        g.paintInterruptible = false;
        // The sentinel covers row 1 as well, so the checks of the message line show that the
        // repaint writes it and does not merely leave it alone.
        fillSentinel();
        // While painting is not interruptible a waiting key changes nothing.
        if (keyWaits) scriptKeys("k");
        fullRepaint();
        for (int row = 1; row <= 25; ++row) EXPECT_FALSE(rowUntouched(row)) << row;
        EXPECT_EQ(cols(2, 20, 6), "UP.TXT");
        EXPECT_EQ(cols(13, 20, 7), "LOW.TXT");
        EXPECT_EQ(screenRowText(3), padded("line 1"));
        EXPECT_EQ(screenRowText(14), padded("alpha"));
        EXPECT_EQ(screenRowText(16), padded(""));
        EXPECT_EQ(screenRowText(1), padded(""));
        EXPECT_EQ(screenAttr(1, 1), 0x0F);  // the message line
        EXPECT_FALSE(g.repaintAll);
        EXPECT_EQ(g.pendingScroll, 0);
        EXPECT_TRUE(g.paintInterruptible);
    }
}

// ==== Scroll step ====

TEST_F(Painting, ScrollStepShowsOneLineOfAPendingScroll) {
    GlobalState& g = globalState;
    HandText text(numberedLines(40));
    WindowDesc* w = soleWindow(text);
    w->topLine = text[4];
    putCursorOnRow(w, 3);
    g.paintInterruptible = false;
    fullRepaint();
    // A mark on the status row, just above the scrolled rows: if the scroll took in one row too
    // many, it would move or vanish.
    writeString("status", 2, 1, 0x70);

    // The view went one line toward the start: rows move down, the top row is painted.
    w->topLine = text[3];
    putCursorOnRow(w, 3);
    // A positive count moves the view toward the start, a negative one toward the end. One call
    // works off a single line, so 3 becomes 2.
    g.pendingScroll = 3;
    g.cursorPending = true;
    scrollStep();
    EXPECT_EQ(g.pendingScroll, 2);
    EXPECT_FALSE(g.cursorPending);
    // The BIOS cursor counts rows from 0: window row 3 is screen row 5, which is 4 here.
    EXPECT_EQ(biosCursor.row, 4);
    EXPECT_EQ(cols(2, 1, 6), "status");  // outside the window's text rows
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(screenRowText(row), padded("line " + std::to_string(row + 1)));

    // Back up: rows move up and the last row is painted.
    w->topLine = text[4];
    // This replaces the 2 still pending, so that the step runs the other way and ends at exactly
    // 0.
    g.pendingScroll = -1;
    scrollStep();
    EXPECT_EQ(g.pendingScroll, 0);
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(screenRowText(row), padded("line " + std::to_string(row + 2)));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(screenAttr(25, col), TextAttr);
}

TEST_F(Painting, ScrollStepPastTheTextEndOpensABlankRow) {
    GlobalState& g = globalState;
    HandText text(numberedLines(30));
    WindowDesc* w = soleWindow(text);
    w->topLine = text[8];  // lines 9 to 30 fill rows 3 to 24
    putCursorOnRow(w, 1);
    g.paintInterruptible = false;
    fullRepaint();
    g.pendingScroll = -1;
    w->topLine = text[9];
    putCursorOnRow(w, 1);
    scrollStep();
    EXPECT_EQ(screenRowText(23), padded("line 30"));
    EXPECT_EQ(screenRowText(24), padded(""));
    EXPECT_EQ(screenRowText(25), padded(""));
    EXPECT_EQ(screenAttr(25, 1), TextAttr);
}

// ==== Highlighting a match ====

TEST_F(Painting, ShowMatchMovesTheViewAndColoursTheMatch) {
    // The end column is inclusive here, unlike a block's. A match past screen column 79 moves the
    // view so that its end lands there: for 120 to 125, leftCol becomes 125 - 78 = 47 and the
    // match covers 74 to 79. A match starting at or left of leftCol puts its start on column 2, so
    // 20 gives leftCol 19. For 100 to 300, too wide for the screen, the start wins and the colour
    // runs to column 80.
    struct Case {
        int leftCol, startCol, endCol;
        int newLeftCol, fromCol, toCol;
    } cases[] = {
        {1, 1, 4, 1, 1, 4},
        {1, 120, 125, 47, 74, 79},
        {1, 30, 40, 1, 30, 40},
        {20, 10, 12, 9, 2, 4},
        {20, 20, 22, 19, 2, 4},
        {1, 70, 78, 1, 70, 78},
        {1, 70, 79, 1, 70, 79},
        {1, 75, 80, 2, 74, 79},
        {150, 100, 300, 99, 2, 80},
    };
    std::string line;
    for (int i = 0; i < 400; ++i) line += static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startCol) + ".." + std::to_string(c.endCol) + " from leftCol " +
                     std::to_string(c.leftCol));
        resetProgram();
        GlobalState& g = globalState;
        HandText text({"first", line});
        WindowDesc* w = soleWindow(text);
        putCursorOnRow(w, 2);
        w->leftCol = static_cast<int16_t>(c.leftCol);
        w->cursorCol = static_cast<int16_t>(c.startCol);
        showMatch(c.startCol, c.endCol, attr(AttrStatus), false);
        EXPECT_EQ(w->leftCol, c.newLeftCol);
        // The moved view must already be on the cursor row without a full repaint being asked for;
        // the next check reads its first cell.
        EXPECT_FALSE(g.repaintAll);
        EXPECT_EQ(screenChar(4, 1), static_cast<uint8_t>(line[c.newLeftCol - 1]));
        for (int col = 1; col <= 80; ++col) {
            bool inMatch = col >= c.fromCol && col <= c.toCol;
            EXPECT_EQ(screenAttr(4, col), inMatch ? StatusAttr : TextAttr) << col;
        }
    }
}

TEST_F(Painting, ShowMatchWaitsForAKeyAndLeavesIt) {
    HandText text({"find me here"});
    soleWindow(text);
    // With the last argument true, showMatch holds the match until a key is there. The key must be
    // scripted beforehand, and it stays in the typeahead for whoever reads keys next.
    scriptKeys("q");
    showMatch(6, 7, attr(AttrStatus), true);
    EXPECT_EQ(typeaheadCount(), 1);
    EXPECT_EQ(screenAttr(3, 6), StatusAttr);
    EXPECT_EQ(screenAttr(3, 8), TextAttr);
}

TEST_F(Painting, RepaintAndPause) {
    GlobalState& g = globalState;
    HandText text({"x"});
    soleWindow(text);
    g.repaintAll = true;
    repaintAndPause(1500);
    EXPECT_FALSE(g.repaintAll);
    // The lower bound proves the full pause was taken; the few milliseconds above it leave room
    // for small extra waits.
    EXPECT_GE(scriptDelayTotal(), 1500);
    EXPECT_LE(scriptDelayTotal(), 1505);

    resetProgram();
    HandText again({"x"});
    soleWindow(again);
    // A waiting key cancels the pause but not the painting, because interruption is switched off:
    // the text is on the screen and no delay is counted.
    scriptKeys("k");
    g.paintInterruptible = false;
    repaintAndPause(1500);
    EXPECT_EQ(scriptDelayTotal(), 0);
    EXPECT_EQ(screenRowText(3), padded("x"));
}

}  // namespace
