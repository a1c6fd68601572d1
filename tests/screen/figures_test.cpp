// The Line and Byte figures come from the line index (the nearest marked
// line above the cursor, the text's last line) instead of a walk to the
// first line. After every kind of move, every change to the line lists
// (reading a file, freeing a text) and every window switch, each window's
// figures must be exactly those of that walk; and the far moves that skip
// the lines between must end where the line-by-line moves would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../files/file_test_support.h"
#include "install/install.h"
#include "navigation/navigation.h"
#include "text/line_index.h"
#include "windows/windows.h"

namespace {

const std::string PgDn = ext(0x51);
const std::string PgUp = ext(0x49);
const std::string Up = ext(0x48);
const std::string Down = ext(0x50);
const std::string End = ext(0x4F);
const std::string Right = ext(0x4D);
const std::string Left = ext(0x4B);
const std::string CtrlPgDn = ext(0x76);
const std::string CtrlPgUp = ext(0x84);

std::string times(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

// Lines of 0 to 40 characters, some with trailing blanks, far more of them
// than lie between two marks of the index.
std::string bigText(int lines, const std::string& lineEnd = "\r\n") {
    std::string s;
    for (int i = 1; i <= lines; ++i) {
        std::string line = "L" + std::to_string(i);
        line.append(static_cast<size_t>(i * 7 % 37), static_cast<char>('a' + i % 26));
        if (i % 11 == 0) line.clear();
        if (i % 13 == 0) line += "   ";
        s += line + lineEnd;
    }
    return s;
}

// The figures by the walk from the cursor line back to the first line.
struct Figures {
    uint32_t line = 0;
    int64_t byte = 0;
};

Figures walkedFigures(const WindowDesc* w) {
    const int64_t breakLength = static_cast<int64_t>(lineBreakBytes(w->lineBreak).size());
    Figures f;
    for (const LineDesc* p = w->curLine; p != nullptr; p = prevLine(p)) {
        f.byte += lineLength(p) + breakLength;
        ++f.line;
    }
    const int64_t length = lineLength(w->curLine);
    if (w->cursorCol > length)
        f.byte -= breakLength;
    else
        f.byte = f.byte - length - breakLength + w->cursorCol;
    return f;
}

// Every window's figures, and its cursor line cursorRow - 1 lines below
// its top line.
void expectFiguresOfAWalk(const std::string& what) {
    GlobalState& g = globalState;
    WindowDesc* first = g.firstWindow;
    WindowDesc* w = first;
    int n = 0;
    do {
        SCOPED_TRACE(what + ", window " + std::to_string(++n));
        Figures f = walkedFigures(w);
        EXPECT_EQ(w->lineNumber, f.line);
        EXPECT_EQ(w->byteOffset, f.byte);
        const LineDesc* p = w->topLine;
        for (int r = 1; r < w->cursorRow && p != nullptr; ++r) p = nextLine(p);
        EXPECT_EQ(p, w->curLine);
        w = w->next;
    } while (w != first);
}

constexpr int BigLines = 3000;

class Figures_ : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        dir.write("big.txt", bigText(BigLines));
        dir.write("small.txt", bigText(40, "\n"));  // an LF text: its breaks count one byte
        runKeys(ctrl('O') + ctrl('A') + "big.txt\r");
        ASSERT_FALSE(globalState.commandFailed);
    }
};

TEST_F(Figures_, EqualAWalkAfterEveryKindOfMove) {
    struct Step {
        const char* what;
        std::string keys;
    };
    const Step steps[] = {
        {"read into the window", ""},
        {"page down", PgDn},
        {"twenty pages down with ^C", times(ctrl('C'), 20)},
        {"line down and up", times(Down, 30) + Up},
        {"page up with ^R", ctrl('R')},
        {"end of the text", CtrlPgDn},
        {"page up at the end", times(PgUp, 3)},
        {"top of the text", CtrlPgUp},
        {"end of the text with ^Q^C", ctrl('Q') + ctrl('C')},
        {"back with ^Q^P", ctrl('Q') + ctrl('P')},
        {"go to line 2500", ctrl('J') + ctrl('L') + "2500\r"},
        {"go to line 1030, near a mark", ctrl('J') + ctrl('L') + "1030\r"},
        {"go past the end", ctrl('J') + ctrl('L') + "99999\r"},
        {"set marker 1 at the end, column 3", ctrl('Q') + ctrl('R') + "\x0b" "1"},
        {"go to line 7 and jump to marker 1 below", ctrl('J') + ctrl('L') + "7\r" + ctrl('Q') + "1"},
        {"marker 2 on line 1500, jump to it from above", ctrl('J') + ctrl('L') + "1500\r" + "\x0b" "2" + CtrlPgUp +
                                                            ctrl('Q') + "2"},
        {"jump to marker 2 from below", CtrlPgDn + ctrl('Q') + "2"},
        {"jump to marker 2 from a little below", times(Down, 40) + ctrl('Q') + "2"},
        {"scroll with ^Z and ^W", times(ctrl('Z'), 5) + times(ctrl('W'), 2)},
        {"line end and word moves", End + ctrl('F') + ctrl('A') + ctrl('A')},
        {"window bottom and top", ctrl('Q') + ctrl('X') + ctrl('Q') + ctrl('E')},
        // A found match stays lit until a key comes; Right and Left end it.
        {"find a word near the end", ctrl('Q') + ctrl('F') + "L2990\r\r" + Right + Left},
        {"find again from the top", CtrlPgUp + ctrl('L') + Right + Left},
        {"find backward", ctrl('Q') + ctrl('F') + "L1200\rB\r" + Right + Left},
        {"a second window reads the small text", ctrl('O') + ctrl('A') + "small.txt\r" + times(Down, 12)},
        {"switch to the window above", ctrl('O') + ctrl('P')},
        {"move there, then switch back", times(PgDn, 4) + ctrl('O') + ctrl('P')},
        {"a third window shares the big text", ctrl('O') + ctrl('A') + "big.txt\r" + CtrlPgDn},
        {"closing a window frees the small text", ctrl('O') + ctrl('P') + ctrl('K') + ctrl('Q')},
        {"moves after the text was freed", times(PgDn, 3) + ctrl('O') + ctrl('P') + PgUp},
        {"reading a new file again", ctrl('O') + ctrl('A') + "small.txt\r" + CtrlPgDn},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        runKeys(s.keys);
        ASSERT_FALSE(globalState.commandFailed) << s.what;
        expectFiguresOfAWalk(s.what);
    }
}

// The far moves put the cursor where the single line-down steps would: the
// same line, row, view, number and scroll report.
TEST_F(Figures_, FarMovesDownEndAsLineStepsWould) {
    GlobalState& g = globalState;
    runKeys("");
    WindowDesc* w = g.currentWindow;
    struct Case {
        int fromLine;
        int row;
        uint32_t count;
    };
    const int rows = textRows(w);
    const Case cases[] = {{1, 1, 200}, {10, 5, 1500}, {2000, rows, 999}, {100, rows / 2, 47}, {1, 1, 2900}, {50, 3, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE("from line " + std::to_string(c.fromLine) + ", row " + std::to_string(c.row) + ", " +
                     std::to_string(c.count) + " lines down");
        goLine(c.fromLine);
        for (int r = 1; r < c.row; ++r) scrollUp();
        ASSERT_EQ(w->cursorRow, c.row);
        const WindowDesc before = *w;
        for (uint32_t i = 0; i < c.count; ++i) lineDown();
        const WindowDesc stepped = *w;
        const int16_t steppedScroll = g.lastLineScroll;
        LineDesc* target = w->curLine;
        *w = before;
        g.lastLineScroll = 0;
        moveDownTo(target, c.count);
        EXPECT_EQ(w->curLine, stepped.curLine);
        EXPECT_EQ(w->topLine, stepped.topLine);
        EXPECT_EQ(w->cursorRow, stepped.cursorRow);
        EXPECT_EQ(w->lineNumber, stepped.lineNumber);
        EXPECT_EQ(g.lastLineScroll, steppedScroll);
    }
}

// A line's place and a line by its number, before the index is walked, while
// it is walked in part and once the line lists changed under it.
TEST_F(Figures_, PlacesHoldWhileTheIndexIsBuiltAndAfterEdits) {
    GlobalState& g = globalState;
    runKeys("");
    WindowDesc* w = g.currentWindow;
    LineDesc* first = firstLine(w->topLine);
    std::vector<LineDesc*> lines;
    for (LineDesc* p = first; p != nullptr; p = nextLine(p)) lines.push_back(p);
    ASSERT_EQ(lines.size(), static_cast<size_t>(BigLines + 1));

    auto expectPlaces = [&](const char* what) {
        SCOPED_TRACE(what);
        int64_t chars = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i % 97 == 0 || i + 1 == lines.size() || i % IndexStep == 0) {
                LinePlace p;
                ASSERT_TRUE(placeLine(lines[i], p));
                EXPECT_EQ(p.first, first);
                EXPECT_EQ(p.number, i + 1);
                EXPECT_EQ(p.charsBefore, chars);
                uint32_t number = 0;
                EXPECT_EQ(lineNumbered(lines[2000], static_cast<int64_t>(i + 1), number), lines[i]);
                EXPECT_EQ(number, i + 1);
            }
            chars += lineLength(lines[i]);
        }
        EXPECT_EQ(lastLineOf(lines[5]).line, lines.back());
        EXPECT_EQ(lastLineOf(lines[5]).number, lines.size());
    };

    noteLineEdit();
    expectPlaces("nothing indexed");
    noteLineEdit();
    int stops = 0;
    bool done = indexText(lines[100], [] { return true; });
    while (!done && ++stops < 100) done = indexText(lines[100], [] { return true; });
    expectPlaces("indexed in parts");

    // A line split off in the middle: every place below it moves by one.
    LineDesc* added = splitLine(makePos(lines[1500], 2));
    ASSERT_NE(added, nullptr);
    lines.insert(lines.begin() + 1501, added);
    expectPlaces("after a split");
}

}  // namespace
