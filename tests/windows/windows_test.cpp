// Window records and the ring: the pool, text identities, numbering, the
// view operations that keep windows on live lines, and splitting and
// joining at the cursor.
#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "windows/window_test_support.h"

using namespace wintest;

namespace {

// Exercises window records from the free pool through the ring to the views, then the line split
// and join that have to keep those views right. A window gets a text of one line and a fresh
// textId when created, and windows with the same textId are views of one text, which decides when
// lines are freed, who is renamed and whose view is repaired. A view is topLine, curLine and
// cursorRow, and they must agree: the cursor line lies cursorRow - 1 lines below the top. Several
// tests set these fields by hand to start from a view that no longer agrees.
TEST(WindowRecords, CreateTakesThePoolHeadAndSetsEveryField) {
    makeRing({24});
    GlobalState& g = globalState;
    int before = freeCount();
    WindowDesc* head = g.freeWindows;
    g.nextTextId = 40;
    std::string longName(255, 'N');  // a full name is kept whole
    WindowDesc* w = createWindow(5, 7, 3, 9, longName);
    ASSERT_EQ(w, head);
    EXPECT_EQ(freeCount(), before - 1);
    EXPECT_EQ(w->firstRow, 5);
    EXPECT_EQ(w->lastRow, 11);
    EXPECT_EQ(w->firstTextRow, 6);
    EXPECT_EQ(textRows(w), 6);
    EXPECT_EQ(w->cursorRow, 3);
    EXPECT_EQ(w->cursorCol, 9);
    EXPECT_EQ(w->fileName, longName);
    EXPECT_EQ(w->insertMode, 1);
    EXPECT_EQ(w->reservedByte, 1);
    EXPECT_EQ(w->lineNumber, 1u);
    EXPECT_EQ(w->byteOffset, 0);
    EXPECT_EQ(w->leftCol, 1);
    EXPECT_EQ(w->textId, 40);
    EXPECT_EQ(g.nextTextId, 41);
    // The new record is in no ring until the caller links it. This one stays out, so its text is
    // freed by hand at the end.
    EXPECT_EQ(w->next, nullptr);
    EXPECT_EQ(w->prev, nullptr);
    ASSERT_NE(w->topLine, nullptr);
    EXPECT_EQ(w->curLine, w->topLine);
    EXPECT_EQ(nextLine(w->topLine), nullptr);
    EXPECT_EQ(prevLine(w->topLine), nullptr);
    EXPECT_EQ(w->topLine->capacity, 7u);
    EXPECT_EQ(lineLength(w->topLine), 0);
    freeText(w->topLine);
}

// Bytes 30 and 31 of the main area are changed after the ring is built, so the window created next
// is the one that shows them.
TEST(WindowRecords, CreateTakesTheInstalledInsertMode) {
    makeRing({24});
    mainArea()[30] = 0;
    mainArea()[31] = 9;
    WindowDesc* w = createWindow(2, 5, 1, 1, "X");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->insertMode, 0);
    EXPECT_EQ(w->reservedByte, 9);
    freeText(w->topLine);
}

// A failed create must leave the pool head, the pool's length and the next text id as they were,
// so that the caller has nothing to undo.
TEST(WindowRecords, CreateWithoutMemoryLeavesThePoolAlone) {
    ScriptOptions small;
    small.arenaBytes = 64 << 10;
    makeRing({24}, small);
    GlobalState& g = globalState;
    WindowDesc* head = g.freeWindows;
    int before = freeCount();
    uint16_t id = g.nextTextId;
    // A reserve as large as the arena: not even a one-column line fits.
    g.memoryReserve = 65535;
    scriptKeys("\x1b");
    EXPECT_EQ(createWindow(2, 5, 1, 1, "X"), nullptr);
    EXPECT_TRUE(g.commandFailed);
    EXPECT_NE(screenRowText(1).find("Insufficient memory"), std::string::npos);
    EXPECT_EQ(g.freeWindows, head);
    EXPECT_EQ(freeCount(), before);
    EXPECT_EQ(g.nextTextId, id);
}

// takeTextId returns the stored id and then moves it on; 0 follows 32766.
TEST(WindowRecords, TextIdsWrapAfter32766) {
    makeRing({24});
    GlobalState& g = globalState;
    g.nextTextId = 32765;
    EXPECT_EQ(takeTextId(), 32765);
    EXPECT_EQ(takeTextId(), 32766);
    EXPECT_EQ(takeTextId(), 0);
    EXPECT_EQ(takeTextId(), 1);
}

// The pool is last in, first out and is chained through the same next field as the ring. Once
// retired, r[1] no longer leads to its old neighbours, so they have to be linked to each other.
TEST(WindowRecords, RetireReturnsTheRecordToThePoolHead) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    int before = freeCount();
    dropText(r[1]);
    retireWindow(r[1]);
    EXPECT_EQ(g.freeWindows, r[1]);
    EXPECT_EQ(freeCount(), before + 1);
    EXPECT_EQ(r[0]->next, r[2]);
    EXPECT_EQ(r[2]->prev, r[0]);
    // The record is the next one handed out.
    WindowDesc* again = createWindow(10, 8, 1, 1, "Y");
    EXPECT_EQ(again, r[1]);
    freeText(again->topLine);
}

// ==== The ring ====

TEST(WindowRing, OneWindowIsItsOwnNeighbour) {
    std::vector<WindowDesc*> r = makeRing({24});
    EXPECT_EQ(r[0]->next, r[0]);
    EXPECT_EQ(r[0]->prev, r[0]);
    EXPECT_EQ(windowByNumber(0), r[0]);
    EXPECT_EQ(windowByNumber(1), r[0]);
    EXPECT_EQ(windowByNumber(2), r[0]);
    EXPECT_EQ(currentWindowNumber(), 1);
}

TEST(WindowRing, NumbersCountFromTheTopAndWrap) {
    std::vector<WindowDesc*> r = makeRing({6, 6, 6, 6});
    GlobalState& g = globalState;
    EXPECT_EQ(windowByNumber(1), r[0]);
    EXPECT_EQ(windowByNumber(3), r[2]);
    EXPECT_EQ(windowByNumber(4), r[3]);
    EXPECT_EQ(windowByNumber(5), r[0]);
    EXPECT_EQ(windowByNumber(7), r[2]);
    g.currentWindow = r[2];
    EXPECT_EQ(currentWindowNumber(), 3);
    selectWindow(4);
    EXPECT_EQ(g.currentWindow, r[3]);
    selectWindow(6);
    EXPECT_EQ(g.currentWindow, r[1]);
    // Numbers follow firstWindow, not the pool order.
    g.firstWindow = r[2];
    EXPECT_EQ(windowByNumber(1), r[2]);
    EXPECT_EQ(currentWindowNumber(), 4);
}

// The search starts at the current window and goes down the ring. With r[1] current it meets r[2]
// before r[0], though both show the text, and a search from the top would give r[0].
TEST(WindowRing, HoldingLinePrefersTheCurrentWindowAndIgnoresStalePositions) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    std::vector<LineDesc*> a = showText(r[0], numberedLines(30), 10, 3);
    std::vector<LineDesc*> b = showText(r[1], numberedLines(5), 0, 1);
    shareText(r[2], r[0]);

    // Lines above and below the top line both count.
    EXPECT_EQ(windowHoldingLine(makePos(a[0], 1)), r[0]);
    EXPECT_EQ(windowHoldingLine(makePos(a[29], 1)), r[0]);
    EXPECT_EQ(windowHoldingLine(makePos(b[4], 1)), r[1]);
    g.currentWindow = r[2];
    EXPECT_EQ(windowHoldingLine(makePos(a[5], 1)), r[2]);
    g.currentWindow = r[1];
    EXPECT_EQ(windowHoldingLine(makePos(a[5], 1)), r[2]);
    EXPECT_EQ(windowHoldingLine(TextPos{}), nullptr);

    // A position on a freed line lies in no window, even where a new line
    // took its place.
    TextPos stale = makePos(b[2], 1);
    dropText(r[1]);
    std::vector<LineDesc*> c = showText(r[1], numberedLines(5));
    EXPECT_EQ(windowHoldingLine(stale), nullptr);
    EXPECT_EQ(windowHoldingLine(makePos(c[2], 1)), r[1]);
}

// dropText on a shared text leaves the lines, the window's pointers and the markers alone. When
// the textId is no longer in another window, the same call frees the lines, sets topLine to null
// and clears the marker.
TEST(WindowRing, SharedTextIsFreedOnlyByItsLastWindow) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    std::vector<LineDesc*> a = showText(r[0], numberedLines(4));
    shareText(r[2], r[0]);
    g.markers[3] = makePos(a[2], 2);
    EXPECT_TRUE(textShared(r[0]));
    EXPECT_TRUE(textShared(r[2]));
    EXPECT_FALSE(textShared(r[1]));

    dropText(r[0]);
    EXPECT_EQ(r[0]->topLine, a[0]);       // nothing freed
    EXPECT_EQ(lineString(a[2]), "line03");
    EXPECT_TRUE(posOnLine(g.markers[3], a[2]));

    // Once the other view shows something else, the text is r[0]'s alone.
    r[2]->textId = takeTextId();
    EXPECT_FALSE(textShared(r[0]));
    dropText(r[0]);
    EXPECT_EQ(r[0]->topLine, nullptr);
    EXPECT_EQ(g.markers[3].line, nullptr);
    r[0]->topLine = r[0]->curLine = nullptr;
    r[2]->topLine = r[2]->curLine = nullptr;  // its lines went with the text
}

// The text renamed is the current window's, and its other views are found by textId, so r[0]
// changes too.
TEST(WindowRing, RenameReachesEveryViewOfTheText) {
    std::vector<WindowDesc*> r = makeRing({8, 8, 8});
    GlobalState& g = globalState;
    showText(r[0], numberedLines(3));
    shareText(r[2], r[0]);
    r[1]->fileName = "OTHER";
    g.currentWindow = r[2];
    renameText("C:\\NEW.TXT");
    EXPECT_EQ(r[0]->fileName, "C:\\NEW.TXT");
    EXPECT_EQ(r[1]->fileName, "OTHER");
    EXPECT_EQ(r[2]->fileName, "C:\\NEW.TXT");
}

// ==== Views ====

TEST(WindowViews, FitCursorRowScrollsDownAsFarAsNeeded) {
    std::vector<WindowDesc*> r = makeRing({4});   // 3 text rows
    std::vector<LineDesc*> t = showText(r[0], numberedLines(20), 0, 1);
    WindowDesc* w = r[0];
    w->topLine = t[2];
    w->curLine = t[7];                            // 5 lines below the top
    w->cursorRow = 1;
    fitCursorRow(w);
    EXPECT_EQ(w->topLine, t[5]);
    EXPECT_EQ(w->cursorRow, 3);
    EXPECT_TRUE(viewConsistent(w));

    // A cursor line already in view keeps the top line.
    w->topLine = t[10];
    w->curLine = t[11];
    w->cursorRow = 3;
    fitCursorRow(w);
    EXPECT_EQ(w->topLine, t[10]);
    EXPECT_EQ(w->cursorRow, 2);
}

// The same text is fitted by each window's own height: index 9 needs a top of 7 in 3 text rows,
// while index 3 fits in 5 rows from the top line it has.
TEST(WindowViews, FitAllWindowsFitsEveryWindow) {
    std::vector<WindowDesc*> r = makeRing({4, 6});
    std::vector<LineDesc*> t = showText(r[0], numberedLines(20));
    shareText(r[1], r[0]);
    r[0]->curLine = t[9];
    r[1]->curLine = t[3];
    fitAllWindows();
    EXPECT_EQ(r[0]->topLine, t[7]);
    EXPECT_EQ(r[0]->cursorRow, 3);
    EXPECT_EQ(r[1]->topLine, t[0]);
    EXPECT_EQ(r[1]->cursorRow, 4);
}

// Index 12 on row 10 has its top at 3. Going from row 10 to row 4 moves the top down 6 lines, to
// 9.
TEST(WindowViews, ClipToHeightKeepsTheCursorLine) {
    std::vector<WindowDesc*> r = makeRing({24});
    std::vector<LineDesc*> t = showText(r[0], numberedLines(30), 12, 10);
    WindowDesc* w = r[0];
    w->lastRow = 6;                               // 4 text rows left
    clipToHeight(w);
    EXPECT_EQ(w->curLine, t[12]);
    EXPECT_EQ(w->cursorRow, 4);
    EXPECT_EQ(w->topLine, t[9]);
    // Already fitting: nothing moves.
    clipToHeight(w);
    EXPECT_EQ(w->topLine, t[9]);
}

struct RepairCase {
    const char* name;
    int top, cur, removed;    // line indices in a text of 8 lines
    int wantTop, wantCur, wantRow;
};

// A removed top line is replaced by the line before it, and a cursor on that same line goes along.
// Otherwise a removed cursor line gives way to the next line, or to the previous one at the end of
// the text. For a line between the two, the row is kept and the cursor moves on: top 1, cursor 4,
// removed 2 gives cursor 5 on row 4. On the last line the row drops by one instead.
TEST(WindowViews, RepairViewsMovesEveryViewOffTheRemovedLine) {
    const RepairCase cases[] = {
        {"top and cursor on it", 3, 3, 3, 2, 2, 1},
        {"top on it, cursor below", 3, 5, 3, 2, 5, 3},
        {"cursor on it, it is last", 5, 7, 7, 5, 6, 2},
        {"cursor on it, lines follow", 2, 4, 4, 2, 5, 3},
        {"between top and cursor", 1, 4, 2, 1, 5, 4},
        {"between, cursor on last line", 4, 7, 6, 4, 7, 3},
        {"above the top line", 4, 6, 2, 4, 6, 3},
        {"below the cursor line", 1, 3, 5, 1, 3, 3},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WindowDesc*> r = makeRing({12, 12});
        std::vector<LineDesc*> t = showText(r[0], numberedLines(8), c.cur, c.cur - c.top + 1);
        // The second window shows the same text and the same view.
        shareText(r[1], r[0]);
        LineDesc* gone = t[c.removed];
        // The views are repaired while the line is still linked, because their new lines are found
        // through its neighbours.
        repairViews(gone);
        // Remove the line as the line store's join would.
        setNextLine(prevLine(gone), nextLine(gone));
        if (nextLine(gone)) setPrevLine(nextLine(gone), prevLine(gone));
        freeLine(gone);
        t.erase(t.begin() + c.removed);
        for (WindowDesc* w : r) {
            int wantTop = c.wantTop > c.removed ? c.wantTop - 1 : c.wantTop;
            int wantCur = c.wantCur > c.removed ? c.wantCur - 1 : c.wantCur;
            EXPECT_EQ(w->topLine, t[wantTop]);
            EXPECT_EQ(w->curLine, t[wantCur]);
            EXPECT_EQ(w->cursorRow, c.wantRow);
            EXPECT_TRUE(viewConsistent(w));
        }
    }
}

// Both texts have equal contents, so only their identity keeps r[1] out of the repair. The last
// check shows that the call did act on r[0].
TEST(WindowViews, RepairViewsLeavesOtherTextsAlone) {
    std::vector<WindowDesc*> r = makeRing({12, 12});
    std::vector<LineDesc*> a = showText(r[0], numberedLines(8), 5, 3);
    std::vector<LineDesc*> b = showText(r[1], numberedLines(8), 5, 3);
    repairViews(a[4]);
    EXPECT_EQ(r[1]->topLine, b[3]);
    EXPECT_EQ(r[1]->curLine, b[5]);
    EXPECT_EQ(r[1]->cursorRow, 3);
    EXPECT_EQ(r[0]->curLine, a[6]);
}

struct GoLineCase {
    long long n;
    int want;       // index of the line
};

// The target line becomes the top line, with the cursor on row 1 and its column kept. Numbers
// below 1 go to the first line and numbers past 9 to the last.
TEST(WindowViews, GoLineClampsToTheText) {
    const GoLineCase cases[] = {{1, 0}, {4, 3}, {9, 8}, {10, 8}, {100000, 8}, {0, 0}, {-7, 0}};
    std::vector<WindowDesc*> r = makeRing({24});
    std::vector<LineDesc*> t = showText(r[0], numberedLines(9), 6, 4);
    for (const GoLineCase& c : cases) {
        SCOPED_TRACE(c.n);
        r[0]->cursorCol = 12;
        goLine(c.n);
        EXPECT_EQ(r[0]->topLine, t[c.want]);
        EXPECT_EQ(r[0]->curLine, t[c.want]);
        EXPECT_EQ(r[0]->cursorRow, 1);
        EXPECT_EQ(r[0]->lineNumber, static_cast<uint32_t>(c.want + 1));
        EXPECT_EQ(r[0]->cursorCol, 12);
    }
}

// A 16-bit count would turn 68000 into 2464. The second number, 2 to the power 40, has its low 32
// bits all zero, so cutting it to 32 bits would lead to the first line and not to the last.
TEST(WindowViews, GoLineCountsPast65535) {
    std::vector<WindowDesc*> r = makeRing({24});
    std::vector<std::string> many(70000, "x");
    std::vector<LineDesc*> t = showText(r[0], many);
    goLine(68000);
    EXPECT_EQ(r[0]->curLine, t[67999]);
    EXPECT_EQ(r[0]->lineNumber, 68000u);
    goLine(int64_t{1} << 40);
    EXPECT_EQ(r[0]->curLine, t.back());
    EXPECT_EQ(r[0]->lineNumber, 70000u);
}

// The cursor may stand past the end of the line, and the clamp goes by the line's capacity of 7,
// not its length of 3.
TEST(WindowViews, ColumnOperations) {
    std::vector<WindowDesc*> r = makeRing({24});
    showText(r[0], {"abc"});                      // capacity 7
    setColumn(500);
    EXPECT_EQ(r[0]->cursorCol, 500);
    clampColumn();
    EXPECT_EQ(r[0]->cursorCol, 7);
    setColumn(3);
    clampColumn();
    EXPECT_EQ(r[0]->cursorCol, 3);
}

// ==== Splitting and joining at the cursor ====

TEST(CursorSplitJoin, SplitKeepsTheCursorAndFitsOtherViews) {
    std::vector<WindowDesc*> r = makeRing({4, 20});   // 3 text rows on top
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = showText(r[1], {"one", "abcdef", "three", "four"}, 1, 2);
    shareText(r[0], r[1]);
    r[0]->curLine = t[3];
    r[0]->cursorRow = 3;
    r[0]->topLine = t[1];
    g.currentWindow = r[1];
    r[1]->cursorCol = 4;
    g.paintInterruptible = true;
    splitKeepCursor();
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(r[1]->curLine, t[1]);
    EXPECT_EQ(r[1]->cursorCol, 4);
    EXPECT_EQ(r[1]->cursorRow, 2);
    EXPECT_EQ(lineString(t[1]), "abc");
    ASSERT_NE(nextLine(t[1]), t[2]);
    EXPECT_EQ(lineString(nextLine(t[1])), "def");
    EXPECT_FALSE(g.paintInterruptible);
    // The other window's cursor line is now 3 lines below its top: fitted.
    EXPECT_EQ(r[0]->topLine, nextLine(t[1]));
    EXPECT_EQ(r[0]->cursorRow, 3);
    EXPECT_TRUE(viewConsistent(r[0]));
}

// The joined text starts at cursor column 5, so the gap after "abc" is filled with a blank and
// marks on the old line move right by 4: column 2 becomes 6 and 4 becomes 8. The visible block now
// lies on the cursor line, which therefore gets the block flag.
TEST(CursorSplitJoin, JoinMovesBlockEndsAndViewsOntoTheCursorLine) {
    std::vector<WindowDesc*> r = makeRing({12, 12});
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = showText(r[0], {"abc", "defg", "end"}, 0, 1);
    shareText(r[1], r[0]);
    r[1]->curLine = t[1];
    r[1]->cursorRow = 2;
    r[0]->cursorCol = 5;                            // shift 4
    g.blockBegin = makePos(t[1], 2);
    g.blockEnd = makePos(t[1], 4);
    g.blockHidden = false;
    joinAtCursor();
    EXPECT_EQ(lineString(t[0]), "abc defg");
    EXPECT_EQ(nextLine(t[0]), t[2]);
    EXPECT_TRUE(posOnLine(g.blockBegin, t[0]));
    EXPECT_EQ(g.blockBegin.col, 6);
    EXPECT_TRUE(posOnLine(g.blockEnd, t[0]));
    EXPECT_EQ(g.blockEnd.col, 8);
    EXPECT_NE(t[0]->flags & LineInBlock, 0u);
    // The other view's cursor was on the joined line: it goes to the next.
    EXPECT_EQ(r[1]->curLine, t[2]);
    EXPECT_EQ(r[1]->cursorRow, 2);
    EXPECT_TRUE(viewConsistent(r[1]));
}

// A hidden block still has its ends moved, here from column 1 to 1 + 2 = 3, but the line gets no
// flag.
TEST(CursorSplitJoin, JoinWithHiddenBlockSetsNoFlagAndLastLineDoesNothing) {
    std::vector<WindowDesc*> r = makeRing({24});
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = showText(r[0], {"ab", "cd"}, 0, 1);
    r[0]->cursorCol = 3;
    g.blockBegin = makePos(t[1], 1);
    g.blockHidden = true;
    joinAtCursor();
    EXPECT_EQ(lineString(t[0]), "abcd");
    EXPECT_EQ(g.blockBegin.col, 3);
    EXPECT_EQ(t[0]->flags & LineInBlock, 0u);
    joinAtCursor();                                 // no following line
    EXPECT_EQ(lineString(t[0]), "abcd");
    EXPECT_EQ(nextLine(t[0]), nullptr);
}

// After the split the left line reads "hello" without its blank. The cursor stays at column 7, and
// that is what makes the join put the blank back and return the block ends to columns 8 and 10.
TEST(CursorSplitJoin, SplitThenJoinGivesTheLineBack) {
    std::vector<WindowDesc*> r = makeRing({24});
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = showText(r[0], {"hello world", "next"}, 0, 1);
    r[0]->cursorCol = 7;
    g.blockBegin = makePos(t[0], 8);
    g.blockEnd = makePos(t[0], 10);
    splitKeepCursor();
    EXPECT_EQ(lineString(t[0]), "hello");
    EXPECT_FALSE(posOnLine(g.blockBegin, t[0]));
    joinAtCursor();
    EXPECT_EQ(lineString(t[0]), "hello world");
    EXPECT_EQ(nextLine(t[0]), t[1]);
    EXPECT_TRUE(posOnLine(g.blockBegin, t[0]));
    EXPECT_EQ(g.blockBegin.col, 8);
    EXPECT_TRUE(posOnLine(g.blockEnd, t[0]));
    EXPECT_EQ(g.blockEnd.col, 10);
}

// The join grows the cursor line once: with fresh room for one exact-sized
// buffer of the joined length but not for two, it still succeeds.
TEST(CursorSplitJoin, JoinGrowsTheLineOnlyOnce) {
    ScriptOptions o;
    o.arenaBytes = 65536;
    std::vector<WindowDesc*> r = makeRing({24}, o);
    GlobalState& g = globalState;
    const std::string tail(400, 'x');
    std::vector<LineDesc*> t = showText(r[0], {"ab", tail}, 0, 1);
    g.exactCapacity = true;  // as while a file is read
    r[0]->cursorCol = 3;     // 2 + 400 columns: a buffer of 403 bytes
    HeapFigures f = heapFigures();
    const uint64_t freshAboveReserve = 600;
    // This takes most of the unused heap, leaving 600 bytes beyond the 4016 subtracted: enough for
    // one buffer of 403 bytes, not for two. It comes after the texts are made, since they use the
    // heap too. The next check rules out a freed block large enough to serve instead.
    ASSERT_NE(heapAlloc(f.top - 4016 - f.highWater - freshAboveReserve), nullptr);
    ASSERT_LT(heapFigures().largestFree, 403u);
    scriptKeys("\x1b");
    joinAtCursor();
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(lineString(t[0]), "ab" + tail);
    EXPECT_EQ(nextLine(t[0]), nullptr);
    EXPECT_EQ(static_cast<int>(t[0]->capacity), 402);
    EXPECT_TRUE(viewConsistent(r[0]));
}

// The length of 989 + 11 = 1000 has to be refused before marks or views move. Otherwise blockEnd
// would be left on the first line at column 992, and the second window's cursor would have gone on
// to "z".
TEST(CursorSplitJoin, FailedJoinChangesNothing) {
    std::vector<WindowDesc*> r = makeRing({12, 12});
    GlobalState& g = globalState;
    std::vector<LineDesc*> t = showText(r[0], {"abc", "defghijklmn", "z"}, 0, 1);
    shareText(r[1], r[0]);
    r[1]->curLine = t[1];
    r[1]->cursorRow = 2;
    r[0]->cursorCol = 990;                          // 989 + 11 columns: too long
    g.blockEnd = makePos(t[1], 3);
    scriptKeys("\x1b");
    joinAtCursor();
    EXPECT_TRUE(g.commandFailed);
    EXPECT_NE(screenRowText(1).find("Line too long"), std::string::npos);
    EXPECT_EQ(nextLine(t[0]), t[1]);
    EXPECT_EQ(lineString(t[0]), "abc");
    EXPECT_EQ(lineString(t[1]), "defghijklmn");
    EXPECT_TRUE(posOnLine(g.blockEnd, t[1]));
    EXPECT_EQ(g.blockEnd.col, 3);
    EXPECT_EQ(r[1]->curLine, t[1]);
    EXPECT_TRUE(viewConsistent(r[1]));
}

}  // namespace
