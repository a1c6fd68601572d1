// Block and markers: setting the ends in either order, hiding and showing,
// marking a word, the strict and loose position tests, clearing the block
// highlight over every window of the ring, and the marker display toggle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/session.h"
#include "text/block.h"
#include "text/line_store.h"

namespace {

// Drives the block and marker operations by writing positions and flags into the global state,
// calling one operation and reading the state back. The fixture gives each test a fresh program
// with one hand-linked window over a five-line text, and tests that need other texts or windows
// build them by the same means. Positions are compared through posOnLine, while columns and flags
// are read directly. The block ends, line flags and the window are shared between the cases of a
// table, so each case sets what it depends on before it calls anything.
std::vector<LineDesc*> textOf(const std::vector<std::string>& lines) {
    std::vector<LineDesc*> out;
    for (const std::string& s : lines) {
        LineDesc* l = newLine(static_cast<int>(s.size()));
        // No length is stored with a line: it follows from the last non-blank column, so copying
        // the characters is enough.
        if (!s.empty()) std::memcpy(lineText(l), s.data(), s.size());
        if (!out.empty()) insertAfter(out.back(), l);
        out.push_back(l);
    }
    return out;
}

// A ring of one window over text t, made by hand from the pool.
class Block : public ::testing::Test {
protected:
    // The case tables use indexes into this vector as line numbers, from 0. The lengths are 10,
    // 10, 5, 0 and 4 characters.
    std::vector<LineDesc*> t;
    WindowDesc* w = nullptr;

    // The reset comes first because it rebuilds the global state and leaves no window; lines and
    // window must be made after it.
    void SetUp() override {
        resetProgram();
        GlobalState& g = globalState;
        t = textOf({"0123456789", "abcdefghij", "short", "", "last"});
        w = &g.windowPool[0];
        // With both neighbours pointing back to the window itself, a walk round the ring ends
        // after one step.
        w->next = w->prev = w;
        w->topLine = w->curLine = t[0];
        w->textId = 1;
        g.currentWindow = g.firstWindow = w;
    }

    // Line counts from 0, column from 1. The column is not limited here, so a test can put the
    // cursor far beyond the text.
    void cursorAt(int line, int col) {
        w->curLine = t[line];
        w->cursorCol = static_cast<int16_t>(col);
    }

    // Line index of a position, -1 when unset.
    int lineIndex(const TextPos& p) const {
        if (p.line == nullptr) return -1;
        // A position that matches no line of t gives -2, so a failure tells a wrong line apart
        // from an unset one.
        for (size_t i = 0; i < t.size(); ++i)
            if (posOnLine(p, t[i])) return static_cast<int>(i);
        return -2;
    }
};

TEST_F(Block, SetBlockMarkInEitherOrder) {
    struct Step {
        BlockEnd which;
        int line, col;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int beginLine, beginCol, endLine, endCol;
        bool hidden;
    };
    const BlockEnd B = BlockBeginEnd, E = BlockEndEnd;
    // An unset end is expected as line -1, column 0. A column past the text is pulled back to one
    // past the last character: 50 on the five-character line becomes 6, and 9 on the empty line
    // becomes 1.
    std::vector<Case> cases = {
        {"begin only", {{B, 0, 3}}, 0, 3, -1, 0, true},
        {"end only", {{E, 1, 2}}, -1, 0, 1, 2, true},
        {"begin then a later end", {{B, 0, 3}, {E, 1, 2}}, 0, 3, 1, 2, false},
        {"end then an earlier begin", {{E, 1, 2}, {B, 0, 3}}, 0, 3, 1, 2, false},
        {"end on a line before the begin", {{B, 1, 2}, {E, 0, 5}}, -1, 0, 0, 5, true},
        {"begin on a line after the end", {{E, 0, 5}, {B, 1, 2}}, 1, 2, -1, 0, true},
        {"one line, one column", {{B, 0, 4}, {E, 0, 4}}, -1, 0, 0, 4, true},
        {"one line in order", {{B, 0, 4}, {E, 0, 6}}, 0, 4, 0, 6, false},
        {"one line reversed", {{E, 0, 4}, {B, 0, 6}}, 0, 6, -1, 0, true},
        {"end beyond the line", {{B, 0, 1}, {E, 2, 50}}, 0, 1, 2, 6, false},
        {"begin on an empty line", {{B, 3, 9}}, 3, 1, -1, 0, true},
        {"end moved before the begin", {{B, 0, 3}, {E, 1, 2}, {E, 0, 2}}, -1, 0, 0, 2, true},
        {"an earlier begin shows it again", {{B, 0, 3}, {E, 0, 2}, {B, 0, 1}}, 0, 1, 0, 2, false},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no ends and a hidden block, or the ends of the case before would
        // take part in the ordering.
        g.blockBegin = TextPos{};
        g.blockEnd = TextPos{};
        g.blockHidden = true;
        for (const Step& s : c.steps) {
            cursorAt(s.line, s.col);
            setBlockMark(s.which);
        }
        EXPECT_EQ(lineIndex(g.blockBegin), c.beginLine);
        EXPECT_EQ(g.blockBegin.col, c.beginCol);
        EXPECT_EQ(lineIndex(g.blockEnd), c.endLine);
        EXPECT_EQ(g.blockEnd.col, c.endCol);
        EXPECT_EQ(g.blockHidden, c.hidden);
        // In this table the block is shown exactly when both ends are set and in order, so
        // undefined and hidden agree.
        EXPECT_EQ(blockUndefined(), c.hidden);
    }
}

TEST_F(Block, ToggleBlock) {
    GlobalState& g = globalState;
    g.blockBegin = makePos(t[0], 2);
    g.blockEnd = makePos(t[2], 1);
    g.blockHidden = true;
    toggleBlock();
    EXPECT_FALSE(g.blockHidden);

    // The flag is put on all the lines, also those after the block's end, to show that hiding
    // clears the whole text and not just the lines between the ends.
    for (LineDesc* l : t) l->flags = LineInBlock;
    toggleBlock();
    EXPECT_TRUE(g.blockHidden);
    for (LineDesc* l : t) EXPECT_EQ(l->flags, 0u);

    // Begin and end are now both at column 2 of the first line, an empty block, so the toggle must
    // leave it hidden.
    g.blockEnd = makePos(t[0], 2);  // not after the begin: invalid
    toggleBlock();
    EXPECT_TRUE(g.blockHidden);
    EXPECT_TRUE(posOnLine(g.blockEnd, t[0]));  // nothing else happens
    EXPECT_TRUE(posOnLine(g.blockBegin, t[0]));
}

// The current window shows a different text from the other two, so clearing only the current
// window's text would leave the flags on t.
TEST_F(Block, ClearBlockFlagsCoversEveryWindowOfTheRing) {
    GlobalState& g = globalState;
    std::vector<LineDesc*> other = textOf({"x", "y", "z"});
    WindowDesc* w2 = &g.windowPool[1];
    WindowDesc* w3 = &g.windowPool[2];
    // Ring w -> w2 -> w3 -> w; w3 shows w's text from another line.
    w->next = w2; w2->next = w3; w3->next = w;
    w->prev = w3; w2->prev = w; w3->prev = w2;
    w->topLine = t[2];  // lines above the top line are cleared too
    w2->topLine = w2->curLine = other[1];
    w2->textId = 2;
    w3->topLine = w3->curLine = t[4];
    w3->textId = 1;
    g.currentWindow = w2;

    // The marker flag is set as well, to prove that just the block bit is taken away.
    for (LineDesc* l : t) l->flags = LineInBlock | LineShowsMarker;
    for (LineDesc* l : other) l->flags = LineInBlock;
    // Lowered first, so that the check at the end sees a request made by this call.
    g.repaintAll = false;
    clearBlockFlags();
    for (LineDesc* l : t) EXPECT_EQ(l->flags, LineShowsMarker);
    for (LineDesc* l : other) EXPECT_EQ(l->flags, 0u);
    EXPECT_TRUE(g.repaintAll);
}

// The begin is the word's first column and the end is one past its last. In "abc def" with the
// cursor at 6, the word covers columns 5 to 7, which gives 5 and 8. When no word follows, both
// ends land one past the text: 3 and 3 for "a.".
TEST_F(Block, MarkWord) {
    // The literal with FFh is in two pieces because a hex escape would take the following b as one
    // more digit.
    struct Case {
        const char* line;
        int cursor;
        int begin, end;
    } cases[] = {
        {"abc def", 6, 5, 8},    // inside a word
        {"abc def", 5, 5, 8},    // on its first character
        {"abc def", 4, 5, 8},    // on a blank: the next word
        {"abc def", 1, 1, 4},
        {"abc def", 3, 1, 4},
        {"abc def", 50, 5, 8},   // beyond the end: the last character
        {"a.", 2, 3, 3},         // no word after the cursor: empty block
        {"a!b", 2, 3, 4},
        {"  x_9%y!z", 1, 3, 8},  // _ % and digits are word characters
        {"\"q\";@|", 3, 1, 7},   // so are " ; @ |
        {"\x82\x90-", 1, 1, 3},  // bytes above 7Fh too
        {"a\xff" "b", 1, 1, 2},  // but not FFh
        {"#$&'()*+", 4, 9, 9},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" at " << c.cursor);
        std::vector<LineDesc*> l = textOf({c.line});
        // markWord takes its line and column from the current window, so each case points the
        // window at its own line.
        w->topLine = w->curLine = l[0];
        w->cursorCol = static_cast<int16_t>(c.cursor);
        g.blockHidden = true;
        markWord();
        EXPECT_TRUE(posOnLine(g.blockBegin, l[0]));
        EXPECT_TRUE(posOnLine(g.blockEnd, l[0]));
        EXPECT_EQ(g.blockBegin.col, c.begin);
        EXPECT_EQ(g.blockEnd.col, c.end);
        EXPECT_FALSE(g.blockHidden);
        // The block is shown even when no word was found, but equal columns still make it
        // undefined.
        EXPECT_EQ(blockUndefined(), c.begin == c.end);
        // The ends are unset before the line is freed, so neither is left naming it.
        g.blockBegin = g.blockEnd = TextPos{};
        freeText(l[0]);
    }
}

// Unlike a line with text but no word after the cursor, which yields an empty block, a line
// without text leaves the old ends, the shown state and the line flags alone.
TEST_F(Block, MarkWordOnABlankLineChangesNothing) {
    GlobalState& g = globalState;
    g.blockBegin = makePos(t[0], 2);
    g.blockEnd = makePos(t[1], 4);
    g.blockHidden = false;
    t[0]->flags = LineInBlock;
    cursorAt(3, 1);
    markWord();
    EXPECT_TRUE(posOnLine(g.blockBegin, t[0]));
    EXPECT_EQ(g.blockBegin.col, 2);
    EXPECT_TRUE(posOnLine(g.blockEnd, t[1]));
    EXPECT_FALSE(g.blockHidden);
    EXPECT_EQ(t[0]->flags, LineInBlock);
}

// The loose test counts both end positions as inside, the strict one leaves both out. For columns
// 3 to 7 on one line, 3 and 7 are inside loosely, 5 is inside either way, and 2 and 8 are outside.
// On the first line of a longer block there is no right limit, so column 900 is inside.
TEST_F(Block, InBlock) {
    struct Case {
        int beginLine, beginCol, endLine, endCol;
        int line, col;
        bool loose, strict;
    } cases[] = {
        // Both ends on one line: begin 3, end 7.
        {0, 3, 0, 7, 0, 3, true, false},
        {0, 3, 0, 7, 0, 7, true, false},
        {0, 3, 0, 7, 0, 5, true, true},
        {0, 3, 0, 7, 0, 2, false, false},
        {0, 3, 0, 7, 0, 8, false, false},
        {0, 3, 0, 7, 1, 5, false, false},  // a line after the end
        // Begin on line 1 column 3, end on line 3 column 4.
        {1, 3, 3, 4, 1, 3, true, false},
        {1, 3, 3, 4, 1, 2, false, false},
        {1, 3, 3, 4, 1, 900, true, true},
        {1, 3, 3, 4, 2, 1, true, true},    // a line inside the block
        {1, 3, 3, 4, 3, 4, true, false},
        {1, 3, 3, 4, 3, 3, true, true},
        {1, 3, 3, 4, 3, 5, false, false},
        {1, 3, 3, 4, 0, 5, false, false},  // before the begin
        {1, 3, 3, 4, 4, 1, false, false},  // after the end
        // An end that is unset or in front of the begin: the walk ends at the last line.
        {1, 3, -1, 0, 4, 2, true, true},
        {2, 3, 0, 4, 0, 1, false, false},
    };
    GlobalState& g = globalState;
    g.blockHidden = true;  // not looked at
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beginLine << ":" << c.beginCol << " .. " << c.endLine << ":"
                                        << c.endCol << " at " << c.line << ":" << c.col);
        g.blockBegin = makePos(t[c.beginLine], c.beginCol);
        // A line of -1 in the table stands for an unset end.
        g.blockEnd = c.endLine < 0 ? TextPos{} : makePos(t[c.endLine], c.endCol);
        EXPECT_EQ(inBlock(t[c.line], c.col, false), c.loose);
        EXPECT_EQ(inBlock(t[c.line], c.col, true), c.strict);
    }
    // Without a begin the walk has nowhere to start, and no position is inside.
    g.blockBegin = TextPos{};
    EXPECT_FALSE(inBlock(t[0], 1, false));
}

// Validity depends on the ends alone; undefined means not valid or hidden. That is why the
// "hidden" row is both valid and undefined. The begin must come strictly first, in the same text.
TEST_F(Block, ValidAndUndefined) {
    GlobalState& g = globalState;
    std::vector<LineDesc*> other = textOf({"elsewhere"});
    struct Case {
        const char* name;
        TextPos begin, end;
        bool hidden;
        bool valid, undefined;
    } cases[] = {
        {"lines in order", makePos(t[0], 5), makePos(t[3], 1), false, true, false},
        {"one line in order", makePos(t[1], 2), makePos(t[1], 3), false, true, false},
        {"hidden", makePos(t[0], 5), makePos(t[3], 1), true, true, true},
        {"one line, equal columns", makePos(t[1], 3), makePos(t[1], 3), false, false, true},
        {"end line before begin line", makePos(t[2], 1), makePos(t[1], 3), true, false, true},
        {"ends in two texts", makePos(t[0], 1), makePos(other[0], 3), true, false, true},
        {"no begin", TextPos{}, makePos(t[1], 3), false, false, true},
        {"no end", makePos(t[1], 3), TextPos{}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.blockBegin = c.begin;
        g.blockEnd = c.end;
        g.blockHidden = c.hidden;
        EXPECT_EQ(blockValid(), c.valid);
        EXPECT_EQ(blockUndefined(), c.undefined);
    }
}

TEST_F(Block, ToggleMarkersRebuildsTheFlags) {
    GlobalState& g = globalState;
    // Markers 9 and 5 share a line, so its flag must hold for several markers at once.
    g.markers[0] = makePos(t[1], 1);
    g.markers[9] = makePos(t[3], 4);
    g.markers[5] = makePos(t[3], 2);
    // The flags are set by hand to what shown markers would give, since writing the marker array
    // does not touch the lines.
    t[1]->flags = LineShowsMarker | LineInBlock;
    t[3]->flags = LineShowsMarker;
    g.repaintAll = false;

    toggleMarkers();
    EXPECT_TRUE(g.markersHidden);
    EXPECT_EQ(t[1]->flags, LineInBlock);
    EXPECT_EQ(t[3]->flags, 0u);
    EXPECT_TRUE(g.repaintAll);

    toggleMarkers();
    EXPECT_FALSE(g.markersHidden);
    // The flags come back from the marker positions, and the block bit on the same line has
    // survived both toggles.
    EXPECT_EQ(t[1]->flags, LineShowsMarker | LineInBlock);
    EXPECT_EQ(t[3]->flags, LineShowsMarker);
    for (int i : {0, 2, 4}) EXPECT_EQ(t[i]->flags, 0u);
}

}  // namespace
