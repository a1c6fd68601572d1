// Line store: the capacity rule, the memory check at its edges on a small
// arena, growth, split and join with the markers and block ends that ride on
// lines, freeing whole texts, and the identity of positions on freed lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "navigation/navigation.h"
#include "platform/runtime.h"
#include "support/script_console.h"
#include "support/session.h"
#include "text/line_store.h"

namespace {

// Exercises the line store on a 64 KB arena, small enough to reach the memory limits with few
// allocations. The fixture resets the program and asserts an untouched heap, which lets tests
// compare exact byte counts and end by checking that everything was given back. Lines are made,
// linked, grown, split, joined and freed, and the markers, block ends and flags in the global
// state are checked to have followed them. Where a refusal with a message is expected, an Escape
// key is scripted before the call, and commandFailed is lowered again before later checks rely on
// it. The last test uses a larger arena for a very long list.
constexpr uint64_t SmallArena = 65536;

// A line holding s, exactly as the file reader would make it.
LineDesc* lineOf(const std::string& s) {
    LineDesc* l = newLine(static_cast<int>(s.size()));
    // A refused newLine returns null, which is passed on to the caller. Trailing blanks in s would
    // not count towards the line's length.
    if (l != nullptr && !s.empty()) std::memcpy(lineText(l), s.data(), s.size());
    return l;
}

// Asserting the starting figures stops a test whose byte counts would mean nothing. A high water
// of 0 also lets a test prove later that a refused call allocated nothing.
class LineStore : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptOptions o;
        o.arenaBytes = SmallArena;
        resetProgram(o);
        HeapFigures f = heapFigures();
        ASSERT_EQ(f.top, SmallArena);
        ASSERT_EQ(f.highWater, 0u);
        ASSERT_EQ(f.freeRecordsLow, SmallArena);
    }
};

// Normally the capacity grows until capacity + 1 is a multiple of 8: 7 stays 7, 8 becomes 15, 16
// becomes 23 and 998 becomes 999. With exactCapacity the requested size is kept. In both modes
// allocSize is the capacity plus one.
TEST_F(LineStore, CapacityRule) {
    struct Case {
        bool exact;
        int n;
        int capacity;
    } cases[] = {
        {false, 0, 7},   {false, 1, 7},     {false, 7, 7},     {false, 8, 15},
        {false, 15, 15}, {false, 16, 23},   {false, 998, 999}, {false, 999, 999},
        {true, 0, 0},    {true, 5, 5},      {true, 999, 999},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exact " << c.exact << " n " << c.n);
        g.exactCapacity = c.exact;
        EXPECT_EQ(allocSize(c.n), static_cast<uint32_t>(c.capacity + 1));
        LineDesc* l = newLine(c.n);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(static_cast<int>(l->capacity), c.capacity);
        EXPECT_EQ(l->flags, 0u);
        EXPECT_EQ(lineLength(l), 0);
        // The loop runs two columns past the capacity: a new line is filled with blanks, and
        // reading beyond it gives a blank too.
        for (int col = 1; col <= c.capacity + 2; ++col) EXPECT_EQ(lineChar(l, col), ' ');
        freeLine(l);
    }
    EXPECT_FALSE(g.commandFailed);
}

// The longest line has 999 columns, so 1000 is the first size refused, for a new line and for
// growth alike.
TEST_F(LineStore, TooLongLineIsRefused) {
    GlobalState& g = globalState;
    scriptKeys("\x1b");
    EXPECT_EQ(newLine(1000), nullptr);
    EXPECT_TRUE(g.commandFailed);
    EXPECT_NE(screenRowText(1).find("  Line too long"), std::string::npos);
    EXPECT_EQ(heapFigures().highWater, 0u);  // nothing allocated

    g.commandFailed = false;
    LineDesc* l = lineOf("abc");
    scriptKeys("\x1b");
    EXPECT_FALSE(ensureCapacity(l, 1000));
    EXPECT_TRUE(g.commandFailed);
    // A refused growth leaves the line as it was, both its text and its capacity of 7.
    EXPECT_EQ(lineString(l), "abc");
    EXPECT_EQ(l->capacity, 7u);
}

// The length is found from the contents, so writing or blanking a column changes it at once.
// Columns count from 1, so index 14 is column 15.
TEST_F(LineStore, LengthIsTheLastNonBlankColumn) {
    LineDesc* l = newLine(8);
    ASSERT_EQ(l->capacity, 15u);
    lineText(l)[14] = 'x';
    EXPECT_EQ(lineLength(l), 15);
    lineText(l)[14] = ' ';
    lineText(l)[2] = '\t';  // control characters are text
    // The tab in column 3 counts as text although the two columns before it are blank.
    EXPECT_EQ(lineLength(l), 3);
    lineText(l)[0] = 'a';
    EXPECT_EQ(lineLength(l), 3);
    EXPECT_EQ(lineChar(l, 1), 'a');
    // Columns 0 and 16 lie outside the capacity of 15 and read as blanks, so callers may ask for
    // them.
    EXPECT_EQ(lineChar(l, 0), ' ');
    EXPECT_EQ(lineChar(l, 16), ' ');
}

TEST_F(LineStore, EnsureCapacity) {
    GlobalState& g = globalState;
    LineDesc* l = lineOf("abcdefg");
    ASSERT_EQ(l->capacity, 7u);
    // The text address is kept to tell a regrowth from a call that did nothing, which the capacity
    // alone cannot show when the size is equal.
    uint8_t* before = lineText(l);
    LineDesc* below = lineOf("below");
    insertAfter(l, below);
    TextPos at = makePos(l, 3);

    EXPECT_TRUE(ensureCapacity(l, 6));  // smaller: nothing changes
    EXPECT_EQ(lineText(l), before);
    EXPECT_EQ(l->capacity, 7u);

    EXPECT_TRUE(ensureCapacity(l, 7));  // equal: regrown all the same
    EXPECT_NE(lineText(l), before);
    EXPECT_EQ(l->capacity, 7u);
    EXPECT_EQ(lineString(l), "abcdefg");

    EXPECT_TRUE(ensureCapacity(l, 20));
    // 20 columns are rounded up by the capacity rule, since 24 is the next multiple of 8 above 20.
    EXPECT_EQ(l->capacity, 23u);
    EXPECT_EQ(lineString(l), "abcdefg");
    // The added columns must be blank, because the length is taken from the last non-blank column
    // and stray bytes would lengthen the line.
    for (int c = 8; c <= 23; ++c) EXPECT_EQ(lineText(l)[c - 1], ' ');
    // Grown twice, the line is still the one the position names, in its place.
    EXPECT_TRUE(posOnLine(at, l));
    EXPECT_EQ(nextLine(l), below);
    EXPECT_EQ(prevLine(below), l);
    freeLine(below);

    g.exactCapacity = true;
    // In exact mode an empty line has no columns at all, so this grows a line from nothing.
    LineDesc* e = newLine(0);
    ASSERT_EQ(e->capacity, 0u);
    EXPECT_TRUE(ensureCapacity(e, 4));
    EXPECT_EQ(e->capacity, 4u);
    EXPECT_EQ(lineLength(e), 0);
    freeLine(e);
    freeLine(l);
    EXPECT_FALSE(g.commandFailed);
    // The equality also covers the old text buffers that each growth replaced.
    EXPECT_EQ(freeMemory(), SmallArena);  // every byte came back
}

// A request must be smaller than the space above the reserve; an equal one is refused. Each pair
// of checks sits one byte apart on that edge.
TEST_F(LineStore, HasRoomIsStrictAndKeepsTheReserve) {
    GlobalState& g = globalState;
    // 4000 reserves 4016 bytes of fresh space, 5998 reserves 6000.
    EXPECT_FALSE(hasRoom(SmallArena - 4016));
    EXPECT_TRUE(hasRoom(SmallArena - 4017));
    // The figures fit a reserve raised to the next higher multiple of 16: 4000 is 250 times 16 and
    // goes to 4016, 5998 goes to 6000.
    g.memoryReserve = 5998;
    EXPECT_FALSE(hasRoom(SmallArena - 6000));
    EXPECT_TRUE(hasRoom(SmallArena - 6001));
    g.memoryReserve = 4000;

    // Use fresh space up to 1000 bytes short of the reserve.
    ASSERT_NE(heapAlloc(SmallArena - 4016 - 1000), nullptr);
    // Exactly 1000 bytes are left above the reserve, so 1000 fails and 999 passes.
    EXPECT_FALSE(hasRoom(1000));
    EXPECT_TRUE(hasRoom(999));

    // newLine asks for its buffer and 16 bytes of record: S + 16 < 1000.
    g.exactCapacity = true;
    scriptKeys("\x1b");
    // 983 columns need S = 984, and 984 + 16 = 1000 is not below 1000. One column fewer makes 999,
    // which fits.
    EXPECT_EQ(newLine(983), nullptr);
    EXPECT_TRUE(g.commandFailed);
    EXPECT_NE(screenRowText(1).find("  Insufficient memory"), std::string::npos);
    g.commandFailed = false;
    LineDesc* l = newLine(982);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(g.commandFailed);
}

// The reserve holds back fresh space only. Once that is used up, a freed block can still be handed
// out, down to its last byte.
TEST_F(LineStore, FreedBlocksAreUsableBeyondTheReserve) {
    GlobalState& g = globalState;
    g.exactCapacity = true;
    // Lines until the fresh space above the reserve is gone.
    std::vector<LineDesc*> lines;
    // This is the same test newLine makes, 401 + 16 bytes, so no newLine inside the loop should be
    // refused. The limit of 1000 lines only stops a runaway loop; the arena holds about 150 of
    // them.
    while (hasRoom(allocSize(400) + LineRecordBytes)) {
        LineDesc* l = newLine(400);
        ASSERT_NE(l, nullptr);
        if (!lines.empty()) insertAfter(lines.back(), l);
        lines.push_back(l);
        ASSERT_LT(lines.size(), 1000u);
    }
    ASSERT_GT(lines.size(), 4u);
    EXPECT_FALSE(g.commandFailed);
    scriptKeys("\x1b");
    EXPECT_EQ(newLine(400), nullptr);
    EXPECT_TRUE(g.commandFailed);
    g.commandFailed = false;
    // Taken after the refused call, so the growth measured below comes from the freed line alone.
    uint64_t freeBefore = freeMemory();

    // Free one line inside the list: its 400-byte buffer is a freed block.
    LineDesc* gone = lines[2];
    // The neighbours are linked to each other before the line is freed, so the list does not lead
    // into freed memory.
    setNextLine(lines[1], lines[3]);
    setPrevLine(lines[3], lines[1]);
    freeLine(gone);
    HeapFigures f = heapFigures();
    ASSERT_EQ(f.largestFree, 400u + 16u);  // the record and the buffer merged
    EXPECT_EQ(freeMemory(), freeBefore + 416);
    // The strict comparison holds for a freed block too: a request of its full 416 bytes is
    // refused, 415 passes.
    EXPECT_FALSE(hasRoom(416));
    EXPECT_TRUE(hasRoom(415));

    // Growth tests S alone: 416 bytes do not fit. The grown text lives
    // apart from its record, after an 8-byte head: 407 columns fill the
    // freed block.
    scriptKeys("\x1b");
    EXPECT_FALSE(ensureCapacity(lines[0], 415));
    EXPECT_TRUE(g.commandFailed);
    g.commandFailed = false;
    // S is 408, well below 416. The block then needs 407 + 8 = 415 bytes, which rounds up to 416
    // and fills the freed block exactly.
    EXPECT_TRUE(ensureCapacity(lines[0], 407));
    EXPECT_EQ(lines[0]->capacity, 407u);
    EXPECT_EQ(heapFigures().largestFree, 400u);  // the freed block taken, the old text given back
    EXPECT_FALSE(g.commandFailed);
}

TEST_F(LineStore, FreeMemoryText) {
    EXPECT_EQ(freeMemory(), SmallArena);
    // The blank at each side belongs to the text.
    EXPECT_EQ(freeMemoryText(), " 65536 RAM bytes free ");
    LineDesc* l = newLine(7);   // a 16-byte record and 7 bytes rounded to 8
    EXPECT_EQ(freeMemory(), SmallArena - 24);
    freeLine(l);
    EXPECT_EQ(freeMemory(), SmallArena);
}

TEST_F(LineStore, LinkingAndMembership) {
    std::vector<LineDesc*> t = makeText({"one", "two", "three"});
    LineDesc* mid = lineOf("between");
    // Inserting in the middle has to set four links, two on the new line and one on each
    // neighbour; the checks below follow all of them.
    insertAfter(t[0], mid);
    EXPECT_EQ(nextLine(t[0]), mid);
    EXPECT_EQ(prevLine(mid), t[0]);
    EXPECT_EQ(nextLine(mid), t[1]);
    EXPECT_EQ(prevLine(t[1]), mid);
    EXPECT_EQ(firstLine(t[2]), t[0]);
    EXPECT_EQ(firstLine(t[0]), t[0]);

    std::vector<LineDesc*> other = makeText({"x"});
    // Any line can stand for its text: from the middle line, membership is found both backwards
    // and forwards, and for the line itself.
    EXPECT_TRUE(textHolds(t[1], t[0]));
    EXPECT_TRUE(textHolds(t[1], t[2]));
    EXPECT_TRUE(textHolds(t[1], t[1]));
    EXPECT_FALSE(textHolds(t[1], other[0]));
    // The cast gives the null a line pointer's type, so the version taking a line is tested and
    // not the one taking a position.
    EXPECT_FALSE(textHolds(t[1], static_cast<const LineDesc*>(nullptr)));
    EXPECT_TRUE(textHolds(t[2], makePos(mid, 3)));
    EXPECT_FALSE(textHolds(t[2], makePos(other[0], 1)));
    EXPECT_FALSE(textHolds(t[2], TextPos{}));

    // Every line gets its own identity.
    EXPECT_NE(lineSerial(t[0]), lineSerial(t[1]));
    // The identity is what tells a line from a later one at the same address.
    EXPECT_NE(lineSerial(mid), lineSerial(t[2]));
}

// A repaint is requested when the bit really changes, so setting a flag again costs no redraw. The
// two flags are independent bits.
TEST_F(LineStore, SetLineFlagRequestsRepaintOnlyOnChange) {
    GlobalState& g = globalState;
    LineDesc* l = lineOf("a");
    g.repaintAll = false;
    setLineFlag(l, LineInBlock, false);
    EXPECT_FALSE(g.repaintAll);
    setLineFlag(l, LineInBlock, true);
    EXPECT_TRUE(g.repaintAll);
    EXPECT_EQ(l->flags, LineInBlock);
    g.repaintAll = false;
    setLineFlag(l, LineInBlock, true);
    EXPECT_FALSE(g.repaintAll);
    setLineFlag(l, LineShowsMarker, true);
    EXPECT_EQ(l->flags, LineInBlock | LineShowsMarker);
    setLineFlag(l, LineInBlock, false);
    EXPECT_EQ(l->flags, LineShowsMarker);
}

// The split column is the first one that moves: "abcdef" at 3 leaves "ab" and moves "cdef". The
// new line's capacity follows from the text moved, not from the old line: 19 characters moved give
// 23, and an empty rest still gives 7.
TEST_F(LineStore, SplitMovesText) {
    struct Case {
        const char* line;
        int col;
        const char* left;
        const char* right;
        int newCapacity;
    } cases[] = {
        {"abcdef", 3, "ab", "cdef", 7},
        {"abcdef", 1, "", "abcdef", 7},
        {"abcdef", 6, "abcde", "f", 7},
        {"abcdef", 7, "abcdef", "", 7},    // just past the end
        {"abcdef", 40, "abcdef", "", 7},   // far beyond the length
        {"", 1, "", "", 7},                // an all-blank line
        {"0123456789abcdefghij", 2, "0", "123456789abcdefghij", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " at " << c.col);
        // A line below is needed to show that the new line is linked in between and not just put
        // at the end.
        std::vector<LineDesc*> t = makeText({c.line, "after"});
        LineDesc* n = splitLine(makePos(t[0], c.col));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(lineString(t[0]), c.left);
        EXPECT_EQ(lineString(n), c.right);
        EXPECT_EQ(static_cast<int>(n->capacity), c.newCapacity);
        EXPECT_EQ(nextLine(t[0]), n);
        EXPECT_EQ(prevLine(n), t[0]);
        EXPECT_EQ(nextLine(n), t[1]);
        EXPECT_EQ(prevLine(t[1]), n);
        // Each case gives its lines back, which is what the byte count after the loop relies on.
        freeText(t[0]);
    }
    EXPECT_EQ(freeMemory(), SmallArena);
}

TEST_F(LineStore, SplitMovesDisplayedMarkers) {
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = makeText({"abcdef"});
    g.markers[0] = makePos(t[0], 2);
    g.markers[1] = makePos(t[0], 3);
    g.markers[2] = makePos(t[0], 6);
    // Writing the marker array does not flag the line, so the flag is set here to match.
    setLineFlag(t[0], LineShowsMarker, true);
    // Markers at or after the split column move, and their column becomes column - 3 + 1: 3 goes
    // to 1 and 6 to 4. The marker at 2 stays.
    LineDesc* n = splitLine(makePos(t[0], 3));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(posOnLine(g.markers[0], t[0]));
    EXPECT_EQ(g.markers[0].col, 2);
    EXPECT_TRUE(posOnLine(g.markers[1], n));
    EXPECT_EQ(g.markers[1].col, 1);
    EXPECT_TRUE(posOnLine(g.markers[2], n));
    EXPECT_EQ(g.markers[2].col, 4);
    EXPECT_TRUE(t[0]->flags & LineShowsMarker);
    EXPECT_TRUE(n->flags & LineShowsMarker);

    // All markers after the split: the split line loses its flag.
    LineDesc* n2 = splitLine(makePos(n, 2));
    // The marker in column 1 lies before this split and stays; the other goes from column 4 to 3
    // on the next line.
    ASSERT_NE(n2, nullptr);
    EXPECT_TRUE(posOnLine(g.markers[1], n));
    EXPECT_TRUE(posOnLine(g.markers[2], n2));
    EXPECT_EQ(g.markers[2].col, 3);
    LineDesc* n3 = splitLine(makePos(n, 1));
    ASSERT_NE(n3, nullptr);
    EXPECT_TRUE(posOnLine(g.markers[1], n3));
    EXPECT_FALSE(n->flags & LineShowsMarker);
    EXPECT_TRUE(n3->flags & LineShowsMarker);
}

// While markers are hidden a split does not touch them: the marker keeps its line and column 5,
// although only one character is left there.
TEST_F(LineStore, SplitLeavesHiddenMarkers) {
    GlobalState& g = globalState;
    g.markersHidden = true;
    std::vector<LineDesc*> t = makeText({"abcdef"});
    g.markers[4] = makePos(t[0], 5);
    LineDesc* n = splitLine(makePos(t[0], 2));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(posOnLine(g.markers[4], t[0]));
    EXPECT_EQ(g.markers[4].col, 5);
    EXPECT_EQ(n->flags, 0u);
}

// The begin moves when it is at or after the split, the end only when it is after it. As the end
// is one past the block's last character, an end at the split belongs to the left line. Splitting
// 3..7 at 5 keeps the begin and moves the end to column 7 - 5 + 1 = 3.
TEST_F(LineStore, SplitMovesBlockEnds) {
    struct Case {
        int begin, end, split;
        bool beginMoves, endMoves;
        bool leftInBlock, rightInBlock;  // with the block shown and the line flagged
    } cases[] = {
        {3, 7, 3, true, true, false, true},    // begin at the split moves
        {3, 7, 7, false, false, true, false},  // end at the split stays
        {3, 7, 5, false, true, true, true},
        {3, 7, 2, true, true, false, true},
        {3, 7, 8, false, false, true, false},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end << " split " << c.split);
        std::vector<LineDesc*> t = makeText({"abcdefghij"});
        g.blockBegin = makePos(t[0], c.begin);
        g.blockEnd = makePos(t[0], c.end);
        g.blockHidden = false;
        t[0]->flags = LineInBlock;
        LineDesc* n = splitLine(makePos(t[0], c.split));
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(posOnLine(g.blockBegin, c.beginMoves ? n : t[0]));
        EXPECT_EQ(g.blockBegin.col, c.beginMoves ? c.begin - c.split + 1 : c.begin);
        EXPECT_TRUE(posOnLine(g.blockEnd, c.endMoves ? n : t[0]));
        EXPECT_EQ(g.blockEnd.col, c.endMoves ? c.end - c.split + 1 : c.end);
        // The flag must match where the block now lies: a line keeps or gets it only if part of
        // the block is on it.
        EXPECT_EQ((t[0]->flags & LineInBlock) != 0, c.leftInBlock);
        EXPECT_EQ((n->flags & LineInBlock) != 0, c.rightInBlock);
        // Freeing the text also unsets the block ends and hides the block, so the next case sets
        // all of them again.
        freeText(t[0]);
    }

    // A hidden block moves its ends all the same, but no line is flagged.
    std::vector<LineDesc*> t = makeText({"abcdefghij", "klm"});
    g.blockBegin = makePos(t[0], 4);
    g.blockEnd = makePos(t[1], 2);
    g.blockHidden = true;
    // The begin goes from column 4 to 3 on the new line, while the end on the following line is
    // unaffected.
    LineDesc* n = splitLine(makePos(t[0], 2));
    EXPECT_TRUE(posOnLine(g.blockBegin, n));
    EXPECT_EQ(g.blockBegin.col, 3);
    EXPECT_TRUE(posOnLine(g.blockEnd, t[1]));
    EXPECT_EQ(n->flags, 0u);
}

TEST_F(LineStore, JoinAppendsTheNextLine) {
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = makeText({"ab", "cdef", "tail"});
    g.markers[3] = makePos(t[1], 2);
    g.markers[5] = makePos(t[2], 1);
    // The number is the count of columns kept, not the column where the new text starts: "ab" is
    // filled with blanks to five columns and "cdef" begins at column 6. Marker columns grow by the
    // same amount, so 2 becomes 7.
    joinNext(t[0], 5);
    EXPECT_EQ(lineString(t[0]), "ab   cdef");
    EXPECT_EQ(nextLine(t[0]), t[2]);
    EXPECT_EQ(prevLine(t[2]), t[0]);
    EXPECT_TRUE(posOnLine(g.markers[3], t[0]));
    EXPECT_EQ(g.markers[3].col, 7);
    EXPECT_TRUE(t[0]->flags & LineShowsMarker);
    EXPECT_TRUE(posOnLine(g.markers[5], t[2]));

    // Joining over text that is there: the joined text overwrites it.
    joinNext(t[0], 1);
    // One column is kept, "tail" covers columns 2 to 5, and the old "cdef" in columns 6 to 9
    // remains.
    EXPECT_EQ(lineString(t[0]), "atailcdef");
    EXPECT_EQ(nextLine(t[0]), nullptr);
    EXPECT_TRUE(posOnLine(g.markers[5], t[0]));
    EXPECT_EQ(g.markers[5].col, 2);

    // No next line: nothing happens.
    joinNext(t[0], 3);
    EXPECT_EQ(lineString(t[0]), "atailcdef");
    EXPECT_FALSE(g.commandFailed);
}

// A join moves markers even while they are hidden, unlike a split, because the line they are on
// goes away. The line gets no marker flag, as nothing is shown.
TEST_F(LineStore, JoinWithHiddenMarkersMovesThemUnflagged) {
    GlobalState& g = globalState;
    g.markersHidden = true;
    std::vector<LineDesc*> t = makeText({"ab", "cd"});
    g.markers[0] = makePos(t[1], 1);
    joinNext(t[0], 2);
    EXPECT_TRUE(posOnLine(g.markers[0], t[0]));
    EXPECT_EQ(g.markers[0].col, 3);
    EXPECT_EQ(t[0]->flags, 0u);
}

// The end follows its text to column 3 + 2 = 5; left alone, it would name a line that no longer
// exists.
TEST_F(LineStore, JoinKeepsBlockEndsOffFreedLines) {
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = makeText({"ab", "cdef"});
    g.blockBegin = makePos(t[0], 1);
    g.blockEnd = makePos(t[1], 3);
    joinNext(t[0], 2);
    EXPECT_TRUE(posOnLine(g.blockEnd, t[0]));
    EXPECT_EQ(g.blockEnd.col, 5);
}

// The limit is checked before anything is changed: 1001 columns are refused with both lines, their
// link and the marker intact.
TEST_F(LineStore, JoinTooLongLeavesBothLines) {
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = makeText({"ab", "cdef"});
    g.markers[1] = makePos(t[1], 1);
    scriptKeys("\x1b");
    joinNext(t[0], 997);  // 997 + 4 columns
    EXPECT_TRUE(g.commandFailed);
    EXPECT_EQ(nextLine(t[0]), t[1]);
    EXPECT_EQ(lineString(t[0]), "ab");
    EXPECT_EQ(lineString(t[1]), "cdef");
    EXPECT_TRUE(posOnLine(g.markers[1], t[1]));

    g.commandFailed = false;
    // The same two lines are used again, so the refused join must have left them fit for another
    // try.
    joinNext(t[0], 995);  // exactly 999
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(lineLength(t[0]), 999);
    // With 995 columns kept, the joined text starts at column 996 and ends at 999.
    EXPECT_EQ(lineChar(t[0], 996), 'c');
}

TEST_F(LineStore, FreeTextClearsMarkersAndBlock) {
    GlobalState& g = globalState;
    g.markersHidden = true;  // markers are cleared even while hidden
    std::vector<LineDesc*> a = makeText({"one", "two", "three"});
    std::vector<LineDesc*> b = makeText({"other"});
    g.markers[2] = makePos(a[1], 3);
    g.markers[7] = makePos(a[2], 9);
    g.markers[8] = makePos(b[0], 2);
    g.blockBegin = makePos(b[0], 1);
    g.blockEnd = makePos(a[2], 2);  // an odd block, but either end counts
    g.blockHidden = false;

    // A line from the middle is given, and the whole text goes, as the cleared marker on the line
    // after it shows.
    freeText(a[1]);
    EXPECT_EQ(g.markers[2].line, nullptr);
    EXPECT_EQ(g.markers[2].col, 3);  // the column stays
    EXPECT_EQ(g.markers[7].line, nullptr);
    EXPECT_TRUE(posOnLine(g.markers[8], b[0]));
    // The begin is in the other text, yet it is unset too: a block with one end gone cannot stay.
    EXPECT_EQ(g.blockBegin.line, nullptr);
    EXPECT_EQ(g.blockEnd.line, nullptr);
    EXPECT_TRUE(g.blockHidden);

    // A block in another text survives.
    g.blockBegin = makePos(b[0], 1);
    g.blockEnd = makePos(b[0], 3);
    g.blockHidden = false;
    std::vector<LineDesc*> c = makeText({"x", "y"});
    freeText(c[0]);
    EXPECT_TRUE(posOnLine(g.blockBegin, b[0]));
    EXPECT_FALSE(g.blockHidden);
    freeText(b[0]);
    EXPECT_EQ(freeMemory(), SmallArena);
}

TEST_F(LineStore, PositionOnFreedLineMatchesNoLiveLine) {
    std::vector<LineDesc*> t = makeText({"gone"});
    // The position holds the line's identity as well as its address, and the checks below depend
    // on that.
    TextPos stale = makePos(t[0], 2);
    void* oldAddress = t[0];
    freeText(t[0]);
    LineDesc* fresh = lineOf("gone");
    // Without the same address the test would prove nothing, so it stops here if the allocator
    // placed the new line elsewhere.
    ASSERT_EQ(static_cast<void*>(fresh), oldAddress);  // the allocator handed the same memory back
    // Comparing addresses alone would match here, and a marker left on a freed line would seem to
    // sit on an unrelated one.
    EXPECT_FALSE(posOnLine(stale, fresh));
    EXPECT_FALSE(textHolds(fresh, stale));
    EXPECT_TRUE(textHolds(fresh, makePos(fresh, 2)));
    EXPECT_TRUE(posOnLine(makePos(fresh, 2), fresh));
}

// A text of many lines is built and freed in linear time and gives all its
// memory back.
TEST(LineStoreLarge, ManyLinesBuildAndFree) {
    ScriptOptions o;
    // 256 MB is far more than needed: at most 16 + 40 bytes for each of 400000 lines comes to
    // about 22 MB.
    o.arenaBytes = 256u << 20;
    resetProgram(o);
    GlobalState& g = globalState;
    g.exactCapacity = true;
    constexpr int Count = 400000;
    LineDesc* first = newLine(10);
    LineDesc* last = first;
    for (int i = 1; i < Count; ++i) {
        // The lengths run through 0 to 39, so buffers of many sizes, including empty lines, are
        // allocated and freed.
        LineDesc* l = newLine(i % 40);
        ASSERT_NE(l, nullptr);
        insertAfter(last, l);
        last = l;
    }
    // The marker is on the very last line, so clearing it shows that freeing reached the end of
    // the list.
    g.markers[0] = makePos(last, 1);
    EXPECT_TRUE(textHolds(last, first));
    EXPECT_EQ(firstLine(last), first);
    // Freeing starts from the last line, so the first one must be found before the whole text can
    // go.
    freeText(last);
    EXPECT_EQ(g.markers[0].line, nullptr);
    EXPECT_EQ(freeMemory(), o.arenaBytes);
}

}  // namespace
