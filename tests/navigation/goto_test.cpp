// Go to a line or column, jumps to the previous position, the block's ends
// and the markers, setting and removing markers, and the two information
// lines, all driven by keys of the default table through the main loop.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "navigation/navigation.h"
#include "prompts/messages.h"
#include "shell/dispatch.h"
#include "support/session.h"

namespace {

const std::string GoLine = "\x0a\x0c";    // ^J^L
const std::string GoColumn = "\x0a\x03";  // ^J^C
const std::string Back = "\x11\x10";      // ^Q^P
const std::string TextEnd = "\x11\x03";   // ^Q^C
const std::string TextTop = "\x11\x12";   // ^Q^R
const std::string OpenEmpty = "\x0f\x01\r";  // ^O^A, empty name
const std::string WindowAbove = "\x0f\x10";  // ^O^P
const std::string CloseWindow = "\x0b\x11";  // ^K^Q
const std::string Down = ext(0x50);
const std::string Right = ext(0x4D);
std::string setMark(int n) { return "\x0b" + std::to_string(n); }   // ^K n
std::string jumpMark(int n) { return "\x11" + std::to_string(n); }  // ^Q n

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> v;
    for (int i = 1; i <= count; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

std::string textOf(const LineDesc* l) {
    return std::string(reinterpret_cast<const char*>(lineText(l)), static_cast<size_t>(lineLength(l)));
}

std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

// A started program, its window opened and counted, holding "line 1" to
// "line 50", the cursor on line 10, column 5.
class GoTo : public ::testing::Test {
protected:
    void SetUp() override {
        startSession();
        runKeys("");
        ASSERT_EQ(globalState.windowCount, 1);
        loadText(numbered("line ", 50));
        runKeys(repeat(Down, 9) + repeat(Right, 4));
        w = globalState.currentWindow;
        ASSERT_EQ(textOf(w->curLine), "line 10");
    }
    void TearDown() override { resetProgram(); }

    // A second window below, current, holding "other 1" to "other 40".
    WindowDesc* openSecond() {
        runKeys(OpenEmpty);
        EXPECT_EQ(globalState.windowCount, 2);
        loadText(numbered("other ", 40));
        return globalState.currentWindow;
    }

    WindowDesc* w = nullptr;
};

struct PromptCase {
    const char* name;
    std::string keys;
    const char* wantLine;
    const char* wantTop;
    int wantRow, wantCol;
};

TEST_F(GoTo, LineAndColumnAnswers) {
    const PromptCase cases[] = {
        {"line 0 changes nothing", GoLine + "0\r", "line 10", "line 1", 10, 5},
        {"an empty answer changes nothing", GoLine + "\x18\r", "line 10", "line 1", 10, 5},
        {"Esc changes nothing", GoLine + "\x1b", "line 10", "line 1", 10, 5},
        {"line 20 becomes the top line", GoLine + "20\r", "line 20", "line 20", 1, 5},
        {"line 500 on 50 lines gives the last", GoLine + "500\r", "line 50", "line 50", 1, 5},
        {"+5 counts from the current line", GoLine + "+5\r", "line 15", "line 15", 1, 5},
        {"-30 goes to the first line", GoLine + "-30\r", "line 1", "line 1", 1, 5},
        {"Enter keeps the default", GoLine + "\r", "line 10", "line 10", 1, 5},
        {"column 999 is accepted", GoColumn + "999\r", "line 10", "line 1", 10, 999},
        {"column 1000 is ignored", GoColumn + "1000\r", "line 10", "line 1", 10, 5},
        {"column 0 is ignored", GoColumn + "0\r", "line 10", "line 1", 10, 5},
        {"column -2 counts back", GoColumn + "-2\r", "line 10", "line 1", 10, 3},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        runKeys(c.keys);
        EXPECT_EQ(textOf(w->curLine), c.wantLine);
        EXPECT_EQ(textOf(w->topLine), c.wantTop);
        EXPECT_EQ(w->cursorRow, c.wantRow);
        EXPECT_EQ(w->cursorCol, c.wantCol);
    }
}

// A line number beyond 16 bits is reached and offered as the default.
TEST_F(GoTo, LinesBeyond32767) {
    loadText(numbered("", 120000));
    runKeys(GoLine + "100000\r");
    EXPECT_EQ(textOf(w->curLine), "100000");
    EXPECT_EQ(w->lineNumber, 100000u);
    runKeys(GoLine + "+5\r");
    EXPECT_EQ(textOf(w->curLine), "100005");
    EXPECT_EQ(w->topLine, w->curLine);
    runKeys(GoLine + "$1D4C0\r");  // 120000
    EXPECT_EQ(textOf(w->curLine), "120000");
}

TEST_F(GoTo, MarkerSetTwiceIsRemovedAndSetElsewhereMoves) {
    GlobalState& g = globalState;
    LineDesc* line10 = w->curLine;
    // Line 10 is on screen row 12 (status line on row 2), column 5.
    runKeys(setMark(3));
    EXPECT_TRUE(posOnLine(g.markers[3], line10));
    EXPECT_EQ(g.markers[3].col, 5);
    EXPECT_TRUE(line10->flags & LineShowsMarker);
    EXPECT_EQ(screenChar(12, 5), '3');

    runKeys(setMark(3));
    EXPECT_EQ(g.markers[3].line, nullptr);
    EXPECT_FALSE(line10->flags & LineShowsMarker);
    EXPECT_EQ(screenChar(12, 5), ' ');  // the blank of "line 10" again

    runKeys(setMark(3) + Down + Down + Right + setMark(3));
    LineDesc* line12 = w->curLine;
    EXPECT_TRUE(posOnLine(g.markers[3], line12));
    EXPECT_EQ(g.markers[3].col, 6);
    EXPECT_FALSE(line10->flags & LineShowsMarker);
    EXPECT_TRUE(line12->flags & LineShowsMarker);
    EXPECT_EQ(screenChar(12, 5), ' ');
    EXPECT_EQ(screenChar(14, 6), '3');
}

TEST_F(GoTo, SettingAMarkerShowsHiddenMarkers) {
    GlobalState& g = globalState;
    runKeys(setMark(1) + Down + "\x0b\x0d");  // ^K^M hides the markers
    ASSERT_TRUE(g.markersHidden);
    LineDesc* line10 = g.markers[1].line;
    ASSERT_FALSE(line10->flags & LineShowsMarker);
    runKeys(setMark(2));
    EXPECT_FALSE(g.markersHidden);
    EXPECT_TRUE(line10->flags & LineShowsMarker);
    EXPECT_TRUE(w->curLine->flags & LineShowsMarker);
}

TEST_F(GoTo, JumpAboveTheTopLineAndWithinTheWindow) {
    // Marker 1 on line 3, marker 2 on line 25; then line 20 on top.
    runKeys(TextTop + Down + Down + setMark(1) + GoLine + "20\r" + repeat(Down, 5) + setMark(2) + GoLine + "20\r");
    ASSERT_EQ(textOf(w->topLine), "line 20");

    runKeys(jumpMark(1));
    EXPECT_EQ(textOf(w->curLine), "line 3");
    EXPECT_EQ(w->topLine, w->curLine);
    EXPECT_EQ(w->cursorRow, 1);
    EXPECT_EQ(w->cursorCol, 1);

    // Line 25 is on the last of the 23 text rows: only the cursor moves.
    runKeys(jumpMark(2));
    EXPECT_EQ(textOf(w->curLine), "line 25");
    EXPECT_EQ(textOf(w->topLine), "line 3");
    EXPECT_EQ(w->cursorRow, 23);

    // Below the window: scrolled onto the bottom row.
    runKeys(GoLine + "1\r" + jumpMark(2));
    EXPECT_EQ(textOf(w->topLine), "line 3");
    EXPECT_EQ(w->cursorRow, 23);
}

TEST_F(GoTo, BackToThePreviousPositionAndAgain) {
    runKeys(TextEnd);
    ASSERT_EQ(textOf(w->curLine), "line 50");
    runKeys(Back);
    EXPECT_EQ(textOf(w->curLine), "line 10");
    EXPECT_EQ(w->cursorCol, 5);
    EXPECT_EQ(w->topLine, w->curLine);  // it lay above the window: now the top line
    runKeys(Back);
    EXPECT_EQ(textOf(w->curLine), "line 50");
    EXPECT_EQ(w->cursorCol, 8);
    EXPECT_EQ(w->cursorRow, 23);  // below the window: scrolled onto the bottom row
}

TEST_F(GoTo, JumpsToTheBlockEnds) {
    runKeys("\x0b\x02" + repeat(Down, 3) + "\x0b\x0b" + TextTop);  // ^K^B on line 10, ^K^K on line 13
    runKeys("\x11\x0b");  // ^Q^K
    EXPECT_EQ(textOf(w->curLine), "line 13");
    EXPECT_EQ(w->cursorCol, 5);
    runKeys("\x11\x02");  // ^Q^B
    EXPECT_EQ(textOf(w->curLine), "line 10");
}

TEST_F(GoTo, MarkerInAnotherWindowMakesItCurrent) {
    GlobalState& g = globalState;
    WindowDesc* second = openSecond();  // 11 text rows
    runKeys(GoLine + "30\r" + GoColumn + "4\r" + setMark(3) + TextTop + WindowAbove);
    ASSERT_EQ(g.currentWindow, w);

    runKeys(jumpMark(3));
    EXPECT_EQ(g.currentWindow, second);
    EXPECT_EQ(textOf(second->curLine), "other 30");
    EXPECT_EQ(second->cursorCol, 4);
    EXPECT_EQ(second->cursorRow, 11);
    EXPECT_EQ(textOf(second->topLine), "other 20");
    EXPECT_EQ(textOf(w->curLine), "line 10");  // the other window kept its cursor

    // The position left behind was the other window's: ^Q^P goes back there.
    runKeys(Back);
    EXPECT_EQ(g.currentWindow, w);
    EXPECT_EQ(textOf(w->curLine), "line 10");
    EXPECT_EQ(w->cursorCol, 5);
}

struct ErrorCase {
    const char* name;
    std::function<void()> act;
    const char* message;
};

TEST_F(GoTo, TargetsThatCannotBeReached) {
    const ErrorCase cases[] = {
        {"marker never set", [] { dispatchCommand(77); }, "  Marker has not been set -"},
        {"block begin unset", [] { dispatchCommand(54); }, "  Marker has not been set -"},
        {"block end unset", [] { dispatchCommand(55); }, "  Marker has not been set -"},
        {"marker number 10", [] { setMarker(10); }, "  Invalid marker number -"},
        {"marker number -1", [] { jumpToMarker(-1); }, "  Invalid marker number -"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        scriptKeys("\x1b");
        c.act();
        EXPECT_EQ(screenRowText(1).rfind(c.message, 0), 0u) << screenRowText(1);
        EXPECT_EQ(globalState.currentWindow, w);
        EXPECT_EQ(textOf(w->curLine), "line 10");
        EXPECT_EQ(w->cursorCol, 5);
        for (const TextPos& m : globalState.markers) EXPECT_EQ(m.line, nullptr);
    }
}

// Closing a window leaves previousPos on a line of its freed text, with no
// identity, so that nothing reads the freed line. A jump there finds no
// window, even when a new line took the freed memory.
TEST_F(GoTo, PreviousPositionInAClosedWindow) {
    GlobalState& g = globalState;
    openSecond();
    runKeys(repeat(Down, 6) + CloseWindow);
    ASSERT_EQ(g.windowCount, 1);
    ASSERT_EQ(g.currentWindow, w);
    const TextPos stale = g.previousPos;
    ASSERT_NE(stale.line, nullptr);
    EXPECT_EQ(stale.serial, 0u) << "the position kept the identity of the line the close freed";

    // New lines in the remaining window's text, in the memory the closed
    // text had.
    bool reused = false;
    for (int i = 0; i < 40; ++i) {
        LineDesc* l = newLine(7);
        ASSERT_NE(l, nullptr);
        insertAfter(w->curLine, l);
        reused = reused || l == stale.line;
    }
    EXPECT_TRUE(reused) << "no new line took the freed memory; the case below is the weaker one";

    LineDesc* cur = w->curLine;
    scriptKeys("\x1b");
    dispatchCommand(21);
    EXPECT_EQ(screenRowText(1).rfind("  Marker is not in a viewable window -", 0), 0u) << screenRowText(1);
    EXPECT_EQ(w->curLine, cur);
    EXPECT_EQ(w->cursorRow, 10);
    EXPECT_EQ(w->cursorCol, 5);
}

TEST_F(GoTo, FreeMemoryLineWaitsForEsc) {
    // A Down before the Esc is swallowed, not acted on.
    scriptKeys(Down + "x\x1b");
    dispatchCommand(105);
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(textOf(w->curLine), "line 10");
    std::smatch m;
    const std::string row = screenRowText(1);
    ASSERT_TRUE(std::regex_match(row, m, std::regex(R"( (\d+) RAM bytes free - Press <Esc> to continue +)"))) << row;
    EXPECT_EQ(m[1].str(), std::to_string(freeMemory()));

    scriptKeys("x");
    EXPECT_THROW(dispatchCommand(105), ScriptStarved);
}

TEST_F(GoTo, VersionLineWaitsForEscThenBlanks) {
    scriptKeys("x");
    EXPECT_THROW(dispatchCommand(104), ScriptStarved);
    EXPECT_EQ(screenRowText(1), " PERUZ Version 4.00A- Press <Esc> to continue" + std::string(35, ' '));

    SetUp();
    scriptKeys(Down + "\x1b");
    dispatchCommand(104);
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(textOf(w->curLine), "line 10");
    EXPECT_EQ(screenRowText(1), std::string(80, ' '));
}

}  // namespace
