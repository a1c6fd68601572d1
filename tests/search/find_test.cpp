// Find and find-next through the keys: ^Q^F with its two prompts, ^L, the
// options, where the cursor ends, the highlight, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/session.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

// A control key is its letter's code less 40h, so Q (51h) arrives as 11h and F (46h) as 06h.
const std::string FindKeys = "\x11\x06";   // ^Q^F
const std::string FindNext = "\x0c";       // ^L
const std::string Esc = "\x1b";
const std::string Ack = "\x19";            // ^Y: a key with no action, ends the highlight

// One Enter closes each of the two prompts, so the second is sent even when options is empty. A
// match then stays highlighted until another key comes; callers therefore append Ack or go through
// runToWait.
std::string find(const std::string& typed, const std::string& options) {
    return FindKeys + typed + "\r" + options + "\r";
}

class Find : public ::testing::Test {
protected:
    void SetUp() override {
        startSession();
        // An empty script still runs the program far enough to open and count its window, which
        // load needs because it writes through currentWindow.
        runKeys("");
        ASSERT_EQ(globalState.windowCount, 1);
    }
    void TearDown() override { resetProgram(); }

    // Loads the text and puts the cursor on line index (from 0), column col.
    void load(const std::vector<std::string>& text, int index = 0, int col = 1) {
        loadText(text);
        // The walk starts at curLine, so it relies on the cursor standing on the first line after
        // loadText. The pointers collected belong to this text only; each later load must rebuild
        // them.
        lines.clear();
        for (LineDesc* l = globalState.currentWindow->curLine; l != nullptr; l = nextLine(l)) lines.push_back(l);
        WindowDesc* w = globalState.currentWindow;
        // Line pointer, row and number are set together because they describe one position. Row
        // equals index + 1 only while the first line of the text is at the top of the window, so
        // the texts here are kept short.
        w->curLine = lines[static_cast<size_t>(index)];
        w->cursorRow = static_cast<int16_t>(index + 1);
        w->lineNumber = static_cast<uint32_t>(index + 1);
        w->cursorCol = static_cast<int16_t>(col);
    }

    // Runs keys until the program waits for one that is not there: with a
    // match highlighted the message line is blank, after a failure it shows
    // the error. The result is that message line.
    static std::string runToWait(const std::string& keys) {
        try {
            runKeys(keys);
        } catch (const ScriptStarved& e) {
            // The exception text quotes the message line. Cutting after the opening quote leaves
            // the closing one in the result, and trailing blanks do not appear, so a blank message
            // line comes back as a single quote character. If the tag is missing, the whole text
            // is returned and shows up in the failed comparison.
            std::string what = e.what();
            const std::string tag = "message line: \"";
            size_t at = what.find(tag);
            return at == std::string::npos ? what : what.substr(at + tag.size());
        }
        // Reaching this point means the keys ran out without a wait. The empty result also differs
        // from the lone quote that stands for a match.
        ADD_FAILURE() << "the program did not wait for a key";
        return std::string();
    }

    // Lines are compared by address, not by content, so equal lines such as "abc", "abc" are told
    // apart. -1 means the cursor is on a line that load did not collect.
    int cursorIndex() const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == globalState.currentWindow->curLine) return static_cast<int>(i);
        return -1;
    }

    std::vector<LineDesc*> lines;
};

TEST_F(Find, FindNextIsIdleUntilASearchTextIsAccepted) {
    GlobalState& g = globalState;
    load({"abc abc"}, 0, 2);
    runKeys(FindNext);
    EXPECT_EQ(g.currentWindow->cursorCol, 2);
    // The kind is recorded although Esc left the text prompt, while the search text stays empty.
    // The next ^L must still do nothing: a search for "abc" from column 2 would have ended at
    // column 8.
    runKeys(FindKeys + "abc" + Esc);
    EXPECT_EQ(g.lastSearchKind, 3);
    EXPECT_TRUE(g.searchString.empty());
    EXPECT_EQ(screenRowText(1), std::string(80, ' '));
    runKeys(FindNext);
    EXPECT_EQ(g.currentWindow->cursorCol, 2);

    // Once a text was accepted, Esc at the text prompt keeps it.
    runKeys(find("abc", "") + Ack);
    EXPECT_EQ(g.currentWindow->cursorCol, 8);
    runKeys(FindKeys + "zz" + Esc);
    EXPECT_EQ(g.searchString, "abc");
    EXPECT_EQ(g.currentWindow->cursorCol, 8);
}

TEST_F(Find, OneFindMovesToTheMatchOrStays) {
    struct Case {
        const char* name;
        std::vector<std::string> text;
        int index, col;          // the cursor before
        std::string typed, options;
        int foundIndex, foundCol;  // the cursor after; -1: not found
    };
    // A forward find leaves the cursor just after the match, a backward one on its first column.
    // In "ba-a-a" the match at 2 to 4 is rejected because b precedes it, and the retry from column
    // 3 finds 4 to 6, giving column 7; skipping the whole rejected match would miss it. ^P (10h)
    // makes the next CR or LF part of the text instead of ending the prompt. With x at column 998
    // plus CR LF the end would be 1001, but the cursor is expected at 999.
    const Case cases[] = {
        {"U folds both sides", {"xx ABC", "aBc"}, 0, 1, "abc", "U", 0, 7},
        {"U finds mixed case", {"xx ABC", "aBc"}, 0, 5, "abc", "u", 1, 4},
        {"without U case counts", {"xx ABC", "aBc"}, 0, 1, "abc", "", -1, 0},
        {"W in parentheses", {"other theme", "x (the) y"}, 0, 1, "the", "W", 1, 7},
        {"W before a line break", {"other at the", "x"}, 0, 1, "the", "W", 0, 13},
        {"W at the end of the text", {"x", "other at the"}, 0, 1, "the", "W", 1, 13},
        {"W not inside words", {"other theme bathe"}, 0, 1, "the", "W", -1, 0},
        {"W goes on one column after a rejected match", {"ba-a-a"}, 0, 1, "a-a", "W", 0, 7},
        {"W backward goes on one column before", {"a-a-ab"}, 0, 9, "a-a", "WB", 0, 1},
        {"without W inside a word", {"other theme"}, 0, 1, "the", "", 0, 5},
        {"forward from column 1", {"abc abc"}, 0, 1, "abc", "", 0, 4},
        {"forward beyond the line end", {"abc", "xabc"}, 0, 9, "abc", "", 1, 5},
        {"backward from column 1", {"abc", "abc"}, 1, 1, "abc", "B", 0, 1},
        {"backward far right", {"abc", "abc abc"}, 1, 50, "abc", "b", 1, 5},
        {"backward ends before the cursor", {"abc abc"}, 0, 7, "abc", "B", 0, 1},
        {"a line break typed literally", {"the x", "at the", "y"}, 0, 1, "the\x10\r\x10\n", "", 1, 9},
        {"no line break after the last line", {"x", "at the"}, 0, 1, "the\x10\r\x10\n", "", -1, 0},
        {"after a match at the last column", {std::string(997, 'a') + "x", "y"}, 0, 1, "x\x10\r\x10\n", "", 0, 999},
        {"G from the top", {"abc", "abc"}, 1, 1, "abc", "G", 0, 4},
        {"G backward from the end", {"abc abc", "x"}, 0, 1, "abc", "GB", 0, 5},
        {"not found", {"abc", "def"}, 0, 2, "zzz", "", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per row, so each row starts a new session; otherwise
        // search text and options from the row before could carry over. The load comes last
        // because it fills the new session's window.
        startSession();
        runKeys("");
        load(c.text, c.index, c.col);
        std::string message = runToWait(find(c.typed, c.options));
        if (c.foundIndex < 0) {
            EXPECT_NE(message.find("Not found"), std::string::npos) << message;
            // A failed search must leave both line and column as they were, even though the search
            // ran on through other lines.
            EXPECT_EQ(cursorIndex(), c.index);
            EXPECT_EQ(globalState.currentWindow->cursorCol, c.col);
        } else {
            EXPECT_EQ(message, "\"");
            EXPECT_EQ(cursorIndex(), c.foundIndex);
            EXPECT_EQ(globalState.currentWindow->cursorCol, c.foundCol);
        }
    }
}

// The image of a line end is the text's own break: an LF text's lines end
// in LF alone, and a backward search starts as far right as that reaches.
TEST_F(Find, TheLineEndImageIsTheTextsBreak) {
    struct Case {
        const char* name;
        TextBreak kind;
        int index, col;
        std::string typed, options;
        int foundIndex, foundCol;  // -1: not found
    };
    const std::string lf = "\x10\n";
    const std::string crLf = "\x10\r\x10\n";
    // In "at the" the word ends at column 6, so a match including LF ends at 7 and leaves the
    // cursor at 8, while CR LF gives 9. Searching backward from column 20 finds the LF itself at
    // column 7, one past the last character.
    const Case cases[] = {
        {"LF text finds LF", TextBreak::Lf, 0, 1, "the" + lf, "", 1, 8},
        {"LF text has no CR LF", TextBreak::Lf, 0, 1, "the" + crLf, "", -1, 0},
        {"CR LF text finds CR LF", TextBreak::CrLf, 0, 1, "the" + crLf, "", 1, 9},
        {"CR LF text has no LF right after a line", TextBreak::CrLf, 0, 1, "the" + lf, "", -1, 0},
        {"backward from past the LF", TextBreak::Lf, 1, 20, lf, "B", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSession();
        runKeys("");
        load({"the x", "at the", "y"}, c.index, c.col);
        // The break is switched on the loaded window before any key runs, so the same three lines
        // serve both kinds.
        globalState.currentWindow->lineBreak = c.kind;
        std::string message = runToWait(find(c.typed, c.options));
        if (c.foundIndex < 0) {
            EXPECT_NE(message.find("Not found"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "\"");
            EXPECT_EQ(cursorIndex(), c.foundIndex);
            EXPECT_EQ(globalState.currentWindow->cursorCol, c.foundCol);
        }
    }
}

TEST_F(Find, FindNextGoesOnFromTheCursor) {
    struct Case {
        const char* name;
        std::string line;
        int col;
        std::string typed, options;
        std::vector<int> cols;   // the cursor after the find and each find-next
    };
    // Each search starts at the cursor the previous one left: in "aaaa" columns 1 to 2 give 3,
    // then 3 to 4 give 5. Find-next also reuses the options, so B keeps going left through 7, 4
    // and 1, and G restarts from the top and lands on column 4 every time.
    const Case cases[] = {
        {"overlapping forward", "aaaa", 1, "aa", "", {3, 5}},
        {"backward", "ab ab ab", 9, "ab", "B", {7, 4, 1}},
        {"G repeats the first occurrence", "abc abc abc", 6, "abc", "G", {4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSession();
        runKeys("");
        load({c.line}, 0, c.col);
        for (size_t i = 0; i < c.cols.size(); ++i) {
            // Only the first step types the text and options. Ack ends the highlight; without it
            // runKeys would throw for want of a key.
            runKeys((i == 0 ? find(c.typed, c.options) : FindNext) + Ack);
            EXPECT_EQ(globalState.currentWindow->cursorCol, c.cols[i]) << "step " << i;
        }
    }
}

TEST_F(Find, InBlockSearchesTheBlockOnly) {
    struct Case {
        const char* name;
        int endCol;              // the block ends on line 1 before this column
        std::string typed, options;
        int foundIndex, foundCol;
    };
    // In "beta gamma" the second word starts at column 6. With the block ending before 5 it is out
    // of reach, but with 6 it is found and the cursor goes to 11, so a match may start on the end
    // column and run past it. Backward, "alpha" at the begin column 3 is found, while the x at
    // column 1 lies before the block.
    const Case cases[] = {
        {"from the block begin", 5, "beta", "L", 1, 5},
        {"beyond the end column", 5, "gamma", "L", -1, 0},
        {"starting at the end column", 6, "gamma", "L", 1, 11},
        {"backward from the block end", 5, "alpha", "LB", 0, 3},
        {"backward not before the begin", 5, "x", "LB", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSession();
        runKeys("");
        // The cursor starts on the third line, outside the block, so a hit shows that L moved the
        // search. The block is marked after the load because its ends refer to the new lines.
        load({"x alpha", "beta gamma", "gamma"}, 2, 1);
        GlobalState& g = globalState;
        g.blockBegin = makePos(lines[0], 3);
        g.blockEnd = makePos(lines[1], c.endCol);
        g.blockHidden = false;
        std::string message = runToWait(find(c.typed, c.options));
        if (c.foundIndex < 0) {
            EXPECT_NE(message.find("Not found"), std::string::npos) << message;
            // The cursor stays where L put it.
            EXPECT_EQ(cursorIndex(), c.options == "L" ? 0 : 1);
        } else {
            EXPECT_EQ(message, "\"");
            EXPECT_EQ(cursorIndex(), c.foundIndex);
            EXPECT_EQ(g.currentWindow->cursorCol, c.foundCol);
        }
    }
}

TEST_F(Find, InBlockWithoutABlockIsRefused) {
    load({"abc"}, 0, 2);
    std::string message = runToWait(find("abc", "L"));
    EXPECT_NE(message.find("No block is defined"), std::string::npos) << message;
    // The refusal comes before any cursor move, unlike a failed search within a block.
    EXPECT_EQ(globalState.currentWindow->cursorCol, 2);
}

TEST_F(Find, TheSearchTextHoldsSixtySevenCharacters) {
    load({"abc"});
    // The field starts right after the prompt, so 67 characters reach the
    // last screen column.
    EXPECT_EQ(runToWait(FindKeys + std::string(68, 'x')), " Search for: " + std::string(67, 'x') + "\"");
    // Rubbed out again, the last columns are blank.
    startSession();
    runKeys("");
    load({"abc"});
    EXPECT_EQ(runToWait(FindKeys + std::string(67, 'x') + "\x08\x08"), " Search for: " + std::string(65, 'x') + "\"");

    startSession();
    runKeys("");
    load({"abc"});
    // Enter still accepts the text after the surplus character, and the first 67 are kept as the
    // search text even though nothing is found.
    runToWait(find(std::string(68, 'x'), ""));
    EXPECT_EQ(globalState.searchString, std::string(67, 'x'));
}

TEST_F(Find, OptionsHoldSixCharacters) {
    load({"abc"});
    // B is the seventh character typed, so it is cut off and the search must stay forward.
    runToWait(find("zz", "uuuuuuB"));
    EXPECT_EQ(globalState.searchOptions, "uuuuuu");
    EXPECT_FALSE(globalState.optBackward);
}

TEST_F(Find, TheMatchStaysHighlightedUntilAKey) {
    load({"say the word"});
    const int row = globalState.currentWindow->firstTextRow;
    EXPECT_EQ(runToWait(find("the", "")), "\"");
    // The match covers columns 5 to 7; columns 4 and 8 are checked too, so a highlight one column
    // too wide fails.
    for (int col = 4; col <= 8; ++col)
        EXPECT_EQ(screenAttr(row, col), attr(col >= 5 && col <= 7 ? AttrStatus : AttrText)) << col;

    // The key that ends the highlight is then handled as usual.
    startSession();
    runKeys("");
    load({"say the word"});
    // The find leaves the cursor at column 8. Column 9 proves that ^D both ended the highlight and
    // moved; had the key been swallowed, it would still be 8.
    runKeys(find("the", "") + "\x04");   // ^D, one column right
    EXPECT_EQ(globalState.currentWindow->cursorCol, 9);
    for (int col = 5; col <= 7; ++col) EXPECT_EQ(screenAttr(row, col), attr(AttrText)) << col;
}

}  // namespace
