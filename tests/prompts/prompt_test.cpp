// The prompt line and its editor keys, number input and yes/no questions.
#include <gtest/gtest.h>

#include <string>

#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "prompts/messages.h"
#include "prompts/prompt.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "support/session.h"

namespace {

// Base fixture for the prompt tests; Number derives from it to get the same fresh session. A test
// scripts its keys first and then calls the prompt, which reads them as it runs.
class Prompt : public ::testing::Test {
protected:
    // The start-up's own open command has run: nothing waits in the ring.
    void SetUp() override {
        startSession();
        runKeys("");
    }

    // Runs one prompt with the answer's default and the given keys.
    std::string ask(const std::string& def, const std::string& keys, int width = 66) {
        // The keys must be queued before promptLine runs. A key left over fails scriptUsedUp, so a
        // prompt that ends too early is caught even when its answer is right.
        scriptKeys(keys);
        std::string answer = def;
        // The string goes in as the default and comes back as the edited answer.
        promptLine(messageText(320), width, answer);
        EXPECT_TRUE(scriptUsedUp());
        return answer;
    }
};


// Extended keys, built by ext from their PC scan codes. They are std::string so that the cases can
// join them to literals with +.
const std::string Home = ext(0x47);
const std::string End = ext(0x4F);
const std::string Left = ext(0x4B);
const std::string Right = ext(0x4D);
const std::string Del = ext(0x53);
const std::string Ins = ext(0x52);
const std::string CtrlLeft = ext(0x73);
const std::string CtrlRight = ext(0x74);
const std::string CtrlHome = ext(0x77);
const std::string CtrlEnd = ext(0x75);

// The first key decides what becomes of the default: a typed character replaces it, an editing key
// keeps it with the cursor after its last character. So "N" gives "N", while End and "X" give
// "OLD.TXTX".
TEST_F(Prompt, EditingKeys) {
    struct Case {
        const char* name;
        std::string def;
        std::string keys;
        std::string answer;
    };
    const std::string old = "OLD.TXT";
    // The two blanks before THREE test that a word move crosses a whole run of blanks. The words
    // start at offsets 0, 4 and 9, so word left from the end (14) stops at 9, then 4, then 0, and
    // stays there.
    const std::string words = "ONE TWO  THREE";
    // Example of the cursor at work: in "left and backspace" it goes from 7 to 6 to 5, and the
    // backspace removes the T at offset 4, which leaves "OLD.XT".
    const Case cases[] = {
        {"typed character replaces the default", old, "N\r", "N"},
        {"Enter keeps the default", old, "\r", old},
        {"End then typing appends", old, End + "X\r", "OLD.TXTX"},
        {"^E then typing appends", old, ctrl('E') + "X\r", "OLD.TXTX"},
        {"^R restores the default", old, "N" + ctrl('R') + "\r", old},
        {"Home inserts at the start", old, Home + "A\r", "AOLD.TXT"},
        {"^B inserts at the start", old, ctrl('B') + "A\r", "AOLD.TXT"},
        {"left and backspace", old, Left + ctrl('S') + "\b\r", "OLD.XT"},
        {"left, right, insert", old, ctrl('S') + ctrl('S') + ctrl('D') + "Z\r", "OLD.TXZT"},
        {"right at the end stays", old, Right + "Z\r", "OLD.TXTZ"},
        {"left at the start stays", old, ctrl('B') + ctrl('S') + "Z\r", "ZOLD.TXT"},
        {"Del at the start", old, Home + Del + "\r", "LD.TXT"},
        {"^G at the end does nothing", old, ctrl('G') + "\r", old},
        {"backspace as first key keeps and deletes", old, "\b\r", "OLD.TX"},
        {"Ctrl-Backspace as first key clears", old, "\x7f\r", ""},
        {"^Y deletes to the end", old, ctrl('B') + ctrl('D') + ctrl('D') + ctrl('Y') + "\r", "OL"},
        {"Ctrl-End deletes to the end", old, Home + Right + CtrlEnd + "\r", "O"},
        {"^X clears", old, ctrl('X') + "AB\r", "AB"},
        {"Ctrl-Home clears", old, CtrlHome + "\r", ""},
        {"unknown extended key is an editing key", old, ext(0x3B) + "X\r", "OLD.TXTX"},
        {"other control keys do nothing", old, ctrl('C') + ctrl('K') + "\t\r", old},
        {"^P a enters character 1", old, ctrl('P') + "a\r", "\x01"},
        {"^P after text", old, "A" + ctrl('P') + "[\r", "A\x1b"},
        {"^V overwrites", old, ctrl('V') + ctrl('B') + "AB\r", "ABD.TXT"},
        {"Ins overwrites", old, Ins + Home + "AB\r", "ABD.TXT"},
        {"overwrite past the end appends", old, ctrl('V') + "XY\r", "OLD.TXTXY"},
        {"word left", words, ctrl('A') + "X\r", "ONE TWO  XTHREE"},
        {"word left twice", words, ctrl('A') + ctrl('A') + "X\r", "ONE XTWO  THREE"},
        {"Ctrl-Left to the start", words, CtrlLeft + CtrlLeft + CtrlLeft + CtrlLeft + "X\r", "XONE TWO  THREE"},
        {"word right", words, Home + ctrl('F') + "X\r", "ONE XTWO  THREE"},
        {"word right over two blanks", words, Home + CtrlRight + CtrlRight + "X\r", "ONE TWO  XTHREE"},
        {"word right at the end", words, ctrl('F') + "X\r", "ONE TWO  THREEX"},
        {"word left from inside a word", words, Left + Left + ctrl('A') + "X\r", "ONE TWO  XTHREE"},
        {"word left over leading blanks", "  ABC", Home + Right + Right + ctrl('A') + "X\r", "X  ABC"},
        {"field full: insert ignores", "ABCD", ctrl('B') + "X\r", "ABCD"},
        {"field full: overwrite replaces", "ABCD", ctrl('V') + ctrl('B') + "XYZWV\r", "XYZW"},
        {"field full: typing past the end ignored", "", "XYZWV\r", "XYZW"},
        {"default cut to the field", "ABCDEF", ctrl('R') + "\r", "ABCD"},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Insert mode outlasts a prompt, so a case that presses ^V or Ins would otherwise leave
        // overwrite mode on for the next one.
        g.editInsert = true;
        // With this flag still set, promptLine would return at once without reading a key.
        g.abortRequested = false;
        // These defaults get width 6, which holds four characters; the other cases get a field
        // wide enough not to matter. A new case with one of these defaults gets the small field
        // too.
        const bool small = c.def == "ABCD" || c.def == "ABCDEF" || c.def.empty();
        EXPECT_EQ(ask(c.def, c.keys, small ? 6 : 66), c.answer);
        EXPECT_FALSE(g.abortRequested);
    }
}

TEST_F(Prompt, EscEmptiesTheAnswerAndAborts) {
    GlobalState& g = globalState;
    EXPECT_EQ(ask("OLD.TXT", "AB\x1b"), "");
    EXPECT_TRUE(g.abortRequested);
    EXPECT_TRUE(g.abortArmed);
    // A prompt after an abort returns at once and leaves the answer alone.
    std::string answer = "KEEP";
    // Depends on abortRequested still being set by the Esc above; no new keys are scripted for
    // this call.
    promptLine(messageText(320), 66, answer);
    EXPECT_EQ(answer, "KEEP");
}

TEST_F(Prompt, AbortKeyEndsThePrompt) {
    GlobalState& g = globalState;
    // The Esc after ^U has to be consumed as well, which ask checks. commandFailed is what tells
    // this from a plain Esc, which leaves it false in NoAnswerIsZero.
    EXPECT_EQ(ask("OLD.TXT", "AB" + ctrl('U') + "\x1b"), "");
    EXPECT_TRUE(g.abortRequested);
    EXPECT_TRUE(g.commandFailed);
}

TEST_F(Prompt, InsertModeLastsFromPromptToPrompt) {
    GlobalState& g = globalState;
    // Ins flips the mode, so this expects insert mode to be on at the start of the session. The
    // next prompt then types A over O and B over L without pressing Ins again.
    ask("", Ins + "\r");
    EXPECT_FALSE(g.editInsert);
    EXPECT_EQ(ask("OLD.TXT", Home + "AB\r"), "ABD.TXT");
    ask("", ctrl('V') + "\r");
    EXPECT_TRUE(g.editInsert);
}

// The width of 66 does not fit: the prompt text takes 19 of the 80 columns. Surplus keys are still
// read but not stored, and Enter works in a full field, so 70 typed characters give 59.
TEST_F(Prompt, LongestAnswerIsTheFieldLessTwo) {
    // " Pathname of file: " leaves 61 columns, 59 of them for the answer.
    EXPECT_EQ(ask("", std::string(70, 'a') + "\r").size(), 59u);
    // " 3 Character Extension: " with width 6 takes four.
    scriptKeys("abcdef\r");
    std::string answer;
    promptLine(messageText(377), 6, answer);
    EXPECT_EQ(answer, "abcd");
}

TEST_F(Prompt, ShowsThePromptAndBlanksTheLineAfterwards) {
    scriptKeys("x");
    std::string answer = "OLD.TXT";
    // There is no Enter in the script, so the prompt runs out of keys and the exception leaves the
    // screen as it stood in mid-edit. That is how the test can look at an unfinished prompt.
    EXPECT_THROW(promptLine(messageText(320), 66, answer), ScriptStarved);
    // Prompt text, two blanks after the colon, the answer from column 21.
    EXPECT_EQ(screenRowText(1).substr(0, 22), " Pathname of file:  x ");
    EXPECT_EQ(screenAttr(1, 21), attr(AttrMessage));

    // The exception left the first prompt unfinished, so the second half starts again from a fresh
    // session.
    SetUp();
    ask("OLD.TXT", "\r");
    EXPECT_EQ(screenRowText(1), std::string(80, ' '));
}

TEST_F(Prompt, ReplayedKeysEditInvisibly) {
    GlobalState& g = globalState;
    // Filling the row with Z makes any write to it show up, even one that writes only blanks.
    writeString(std::string(80, 'Z'), 1, 1, 7);
    pushKeys("N\r");
    // The keys must be waiting as replayed keys, not scripted ones; otherwise the prompt would not
    // be tested in its replay state.
    ASSERT_GT(g.pushedKeys, 0);
    std::string answer = "OLD.TXT";
    promptLine(messageText(320), 66, answer);
    EXPECT_EQ(answer, "N");
    EXPECT_EQ(screenRowText(1), std::string(80, 'Z'));
}

TEST_F(Prompt, RedrawShowsControlsAndBlanksTheRestOfTheField) {
    GlobalState& g = globalState;
    writeString(std::string(80, 'Z'), 1, 1, 7);
    EditField field;
    field.colOffset = 10;
    field.row = 1;
    field.width = 12;
    field.maxLen = 10;
    // ^P a stores character 1, which is drawn as A in the control attribute. The backspace removes
    // the c again, so two characters remain.
    scriptKeys(ctrl('P') + "abc\b\r");
    std::string answer = "DEFAULT";
    editLine(answer, field);
    EXPECT_EQ(answer, std::string("\x01") + "b");
    // The substring covers columns 10 to 21. The answer's ten columns are 11 to 20, so the Z at
    // either end proves that nothing outside the field was touched.
    EXPECT_EQ(screenRowText(1).substr(9, 12), "ZAb        Z");
    EXPECT_EQ(screenAttr(1, 11), g.screen.controlAttr);
    EXPECT_EQ(screenAttr(1, 12), attr(AttrMessage));
    EXPECT_EQ(screenAttr(1, 20), attr(AttrMessage));
    EXPECT_EQ(screenAttr(1, 21), 7);
}

TEST_F(Prompt, AFieldThatScrollsKeepsTheCursorAndNoEmptyColumnInView) {
    // Ten columns (11 to 20) show an answer of up to 30 characters.
    writeString(std::string(80, 'Z'), 1, 1, 7);
    EditField field;
    field.colOffset = 10;
    field.row = 1;
    field.width = 12;
    field.maxLen = 30;
    field.shown = 10;
    // Runs the keys without an Enter and returns columns 10 to 21 as they stood when the script
    // ran out. The first typed character drops "DEFAULT", so each call starts from an empty
    // answer.
    auto showsAfter = [&](const std::string& keys) {
        scriptKeys(keys);
        std::string answer = "DEFAULT";
        EXPECT_THROW(editLine(answer, field), ScriptStarved);
        return screenRowText(1).substr(9, 12);
    };
    const std::string typed = "abcdefghijklmno";
    // Fifteen characters in ten columns: the first five are scrolled out and f to o are shown.
    EXPECT_EQ(showsAfter(typed), "Zfghijklmno" + std::string("Z"));
    EXPECT_EQ(biosCursor.col + 1, 21);  // just after the last shown character
    // Left only moves the cursor back onto the o; it is still in view, so the text does not
    // scroll.
    EXPECT_EQ(showsAfter(typed + ext(0x4B)), "Zfghijklmno" + std::string("Z"));
    EXPECT_EQ(biosCursor.col + 1, 20);
    EXPECT_EQ(showsAfter(typed + ext(0x47)), "Zabcdefghij" + std::string("Z"));  // Home
    EXPECT_EQ(biosCursor.col + 1, 11);
    // Deleting from the end brings the hidden start back into view.
    EXPECT_EQ(showsAfter(typed + std::string(8, '\b')), "Zabcdefg   " + std::string("Z"));
    // 45 characters are typed but maxLen is 30, so 15 of the p's are kept.
    scriptKeys(typed + std::string(30, 'p') + "\r");
    std::string answer;
    editLine(answer, field);
    EXPECT_EQ(answer, typed + std::string(15, 'p'));
    EXPECT_EQ(screenRowText(1).substr(20), std::string(60, 'Z'));  // nothing past the field
}

TEST_F(Prompt, InvisibleFieldWritesNothing) {
    writeString(std::string(80, 'Z'), 1, 1, 7);
    EditField field;
    field.colOffset = 10;
    field.width = 12;
    field.maxLen = 10;
    // Editing works as in a visible field, with ^X and the dropped default; only the drawing is
    // left out.
    field.visible = false;
    scriptKeys("abc" + ctrl('X') + "de\r");
    std::string answer = "DEFAULT";
    editLine(answer, field);
    EXPECT_EQ(answer, "de");
    EXPECT_EQ(screenRowText(1), std::string(80, 'Z'));
}

class Number : public Prompt {};

// The number offered is 10. A leading sign, or a trailing minus, counts from it: "+3" gives 13 and
// "3-" gives 7. A second minus makes the value itself negative, so "--5" gives -5, and "+0" gives
// 0. Input must fit 32 signed bits, and the low 16 are kept: 70000 - 65536 = 4464, and 2147483647
// gives -1.
TEST_F(Number, Answers) {
    struct Case {
        std::string keys;
        int16_t result;
        bool invalid;
    };
    const Case cases[] = {
        {"+3\r", 13, false},     {"-3\r", 7, false},       {"3\r", 3, false},
        {"-30\r", -20, false},   {"3-\r", 7, false},       {"\r", 10, false},
        {"$1F\r", 31, false},    {"+$A\r", 20, false},     {"70000\r", 4464, false},
        {"40000\r", -25536, false}, {"0\r", 0, false},     {" 5\r", 5, false},
        {"--5\r", -5, false},    {"+0\r", 0, false},       {"x\r", 0, true},
        {"5x\r", 0, true},       {"+\r", 0, true},         {"$\r", 0, true},
        {"$G\r", 0, true},       {"2147483648\r", 0, true}, {"99999999999\r", 0, true},
        {"123456789012345678901234567\r", 0, true},
        {"2147483647\r", -1, false},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.substr(0, c.keys.find('\r')));
        // An invalid case leaves commandFailed set, and its Esc may leave an abort behind; both
        // would spoil the next case.
        g.commandFailed = false;
        g.abortRequested = false;
        scriptKeys(c.keys);
        if (c.invalid) {
            // Esc, once the error shows.
            scriptWhenWaiting();
            scriptKeys("\x1b");
        }
        EXPECT_EQ(askNumber(messageText(312), 10), c.result);
        EXPECT_EQ(g.commandFailed, c.invalid);
        if (c.invalid) {
            // rfind with position 0 is a prefix test: it finds the text only at the start of the
            // row.
            EXPECT_EQ(screenRowText(1).rfind("  Invalid integer -", 0), 0u) << screenRowText(1);
        }
        EXPECT_TRUE(scriptUsedUp());
    }
}

TEST_F(Number, NoAnswerIsZero) {
    GlobalState& g = globalState;
    // ^X removes the offered 10, so Enter on the empty field gives 0 without an error, whereas
    // Enter alone keeps the 10.
    scriptKeys(ctrl('X') + "\r");
    EXPECT_EQ(askNumber(messageText(312), 10), 0);
    EXPECT_FALSE(g.commandFailed);
    scriptKeys("12\x1b");
    EXPECT_EQ(askNumber(messageText(312), 10), 0);
    EXPECT_TRUE(g.abortRequested);
    EXPECT_FALSE(g.commandFailed);
}

// One key answers, without Enter. Keys that are no answer are read and dropped: of "qx\ry" the q,
// the x and the Enter are skipped and the y counts.
TEST_F(Prompt, YesNo) {
    struct Case {
        const char* name;
        std::string keys;
        bool yes;
        bool abort;
    };
    const Case cases[] = {
        {"y", "y", true, false},        {"Y", "Y", true, false},   {"^Y", ctrl('Y'), true, false},
        {"n", "n", false, false},       {"N", "N", false, false},  {"^N", ctrl('N'), false, false},
        {"Esc", "\x1b", false, true},   {"others thrown away", "qx\ry", true, false},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.abortRequested = false;
        // Cleared before each question so that the check below shows this call has armed it, not
        // an earlier one.
        g.abortArmed = false;
        scriptKeys(c.keys);
        EXPECT_EQ(askYesNo(messageText(319)), c.yes);
        EXPECT_EQ(g.abortRequested, c.abort);
        EXPECT_TRUE(g.abortArmed);
        EXPECT_TRUE(scriptUsedUp());
    }
}

}  // namespace
