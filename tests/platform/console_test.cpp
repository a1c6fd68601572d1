// The console as plain memory and the scripted console: BIOS scrolling and
// cursor, the EGA answer, the status port, start-up values taken from the
// script options, idle marks, delays and the end of a starved run. Then the
// terminal backend in a pseudo-terminal: glyphs, palette, cursor shape and
// the terminal given back after a crash.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/script_console.h"
#include "pty/pty_harness.h"
#include "support/session.h"

namespace {

uint16_t& cellAt(int row, int col) { return videoMemory[row * VideoColumns + col]; }

// Every cell distinct: character from the column, attribute from the row.
void fillPattern() {
    for (int row = 0; row < VideoRows; ++row)
        for (int col = 0; col < VideoColumns; ++col)
            cellAt(row, col) = static_cast<uint16_t>((row + 1) << 8 | (0x30 + col));
}

uint16_t patternAt(int row, int col) { return static_cast<uint16_t>((row + 1) << 8 | (0x30 + col)); }

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { scriptStart(); }
};

TEST_F(ConsoleTest, ScrollUpMovesOnlyTheRectangle) {
    fillPattern();
    biosScrollUp(2, 10, 5, 20, 0x1E);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < VideoColumns; ++col) {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            bool inside = row >= 2 && row <= 5 && col >= 10 && col <= 20;
            uint16_t expected = !inside ? patternAt(row, col) : row < 5 ? patternAt(row + 1, col) : 0x1E20;
            EXPECT_EQ(cellAt(row, col), expected);
        }
    }
}

TEST_F(ConsoleTest, ScrollDownMovesOnlyTheRectangle) {
    fillPattern();
    biosScrollDown(1, 0, 24, 79, 0x07);
    for (int col = 0; col < VideoColumns; ++col) {
        EXPECT_EQ(cellAt(0, col), patternAt(0, col));
        EXPECT_EQ(cellAt(1, col), 0x0720);
        EXPECT_EQ(cellAt(2, col), patternAt(1, col));
        EXPECT_EQ(cellAt(24, col), patternAt(23, col));
        EXPECT_EQ(cellAt(25, col), patternAt(25, col));  // past the 25 screen rows
    }
}

TEST_F(ConsoleTest, ScrollIsClampedToTheScreen) {
    fillPattern();
    biosScrollUp(20, 70, 200, 200, 0x70);
    EXPECT_EQ(cellAt(20, 79), patternAt(21, 79));
    EXPECT_EQ(cellAt(24, 70), 0x7020);
    EXPECT_EQ(cellAt(25, 70), patternAt(25, 70));
    EXPECT_EQ(cellAt(20, 69), patternAt(20, 69));

    fillPattern();
    biosScrollDown(5, 5, 5, 5, 0x1E);  // one cell: only blanked
    EXPECT_EQ(cellAt(5, 5), 0x1E20);
    EXPECT_EQ(cellAt(6, 5), patternAt(6, 5));
    biosScrollUp(9, 9, 8, 9, 0x1E);  // empty rectangle
    EXPECT_EQ(cellAt(9, 9), patternAt(9, 9));

    ScriptOptions tall;
    tall.screenRows = 43;
    scriptStart(tall);
    fillPattern();
    biosScrollUp(40, 0, 60, 79, 0x07);
    EXPECT_EQ(cellAt(41, 0), patternAt(42, 0));
    EXPECT_EQ(cellAt(42, 0), 0x0720);
}

TEST_F(ConsoleTest, CursorAndClearScreen) {
    biosSetCursorPosition(24, 79);
    biosSetCursorShape(0x0507);
    EXPECT_EQ(biosCursor.row, 24);
    EXPECT_EQ(biosCursor.col, 79);
    EXPECT_EQ(biosCursor.shape, 0x0507);
    EXPECT_TRUE(biosCursor.visible);
    biosSetCursorShape(0x2000);
    EXPECT_FALSE(biosCursor.visible);
    biosSetCursorShape(0x0607);
    EXPECT_TRUE(biosCursor.visible);

    fillPattern();
    consoleClearScreen(0x1E);
    EXPECT_EQ(biosCursor.row, 0);
    EXPECT_EQ(biosCursor.col, 0);
    for (int i = 0; i < VideoRows * VideoColumns; ++i) ASSERT_EQ(videoMemory[i], 0x1E20) << i;
}

TEST_F(ConsoleTest, EgaAnswerAndVideoModeFromTheOptions) {
    EXPECT_EQ(biosGetVideoMode(), 3);
    EXPECT_NE(biosEgaInformation(0xFFFF), 0xFFFF);

    ScriptOptions mono;
    mono.videoMode = 7;
    mono.egaPresent = false;
    scriptStart(mono);
    consoleStart();
    EXPECT_EQ(biosGetVideoMode(), 7);
    EXPECT_EQ(biosEgaInformation(0xFFFF), 0xFFFF);
    EXPECT_EQ(biosEgaInformation(0x1234), 0x1234);
    EXPECT_EQ(consoleTextAttribute(), 0x07);

    ScriptOptions graphics;
    graphics.videoMode = 0x12;  // a graphics mode is switched to colour text
    scriptStart(graphics);
    consoleStart();
    EXPECT_EQ(biosGetVideoMode(), 3);
}

TEST_F(ConsoleTest, StatusPortAlternatesSoARetraceWaitEnds) {
    uint8_t first = readStatusPort();
    uint8_t second = readStatusPort();
    EXPECT_EQ((first ^ second) & 0x09, 0x09);
    EXPECT_EQ(readStatusPort(), first);

    // The wait before a store: out of a running horizontal retrace, then
    // into the next one, unless a vertical retrace is on.
    for (int start = 0; start < 2; ++start) {
        if (start) readStatusPort();
        int reads = 0;
        uint8_t bits = readStatusPort();
        ++reads;
        if (!(bits & 0x08)) {
            while (bits & 0x01 && reads < 100) {
                bits = readStatusPort();
                ++reads;
            }
            do {
                bits = readStatusPort();
                ++reads;
            } while (!(bits & 0x01) && reads < 100);
        }
        EXPECT_LT(reads, 5);
    }
}

TEST_F(ConsoleTest, ScriptStartResetsTheHostLayer) {
    fillPattern();
    biosSetCursorPosition(3, 4);
    biosSetCursorShape(0x2000);
    consoleSetScreenRows(43);
    runtimeSetIoResult(5);
    consoleDelay(40);
    scriptKeys("abc");

    ScriptOptions options;
    options.keyboardStatus = 0x80 | 0x20;
    scriptStart(options);
    for (int i = 0; i < VideoRows * VideoColumns; ++i) ASSERT_EQ(videoMemory[i], 0x0720) << i;
    EXPECT_EQ(biosCursor.row, 0);
    EXPECT_EQ(biosCursor.col, 0);
    EXPECT_TRUE(biosCursor.visible);
    EXPECT_EQ(keyboardStatusByte, 0xA0);
    EXPECT_EQ(consoleScreenRows(), 25);
    EXPECT_EQ(runtimeTakeIoResult(), 0);
    EXPECT_EQ(exitProc, nullptr);
    EXPECT_EQ(scriptDelayTotal(), 0);
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_FALSE(consoleKeyAvailable());
}

TEST_F(ConsoleTest, ScreenInspection) {
    cellAt(0, 0) = 0x1E41;
    cellAt(0, 79) = 0x7042;
    cellAt(42, 79) = 0x0FB3;
    EXPECT_EQ(screenRowText(1), "A" + std::string(78, ' ') + "B");
    EXPECT_EQ(screenAttr(1, 1), 0x1E);
    EXPECT_EQ(screenAttr(1, 80), 0x70);
    EXPECT_EQ(screenChar(43, 80), 0xB3);
    EXPECT_EQ(screenAttr(43, 80), 0x0F);
}

TEST_F(ConsoleTest, KeysAndIdleMarks) {
    scriptKeys("ab");
    scriptIdle();
    scriptIdle();
    scriptKeys(std::string(1, '\0') + "\x48");
    ASSERT_TRUE(consoleKeyAvailable());
    EXPECT_EQ(consoleReadKey(), 'a');
    EXPECT_EQ(consoleReadKey(), 'b');
    // At the marks no key is offered until the program goes idle.
    EXPECT_FALSE(consoleKeyAvailable());
    EXPECT_FALSE(consoleKeyAvailable());
    EXPECT_FALSE(scriptUsedUp());
    EXPECT_TRUE(consoleWaitForInput());
    ASSERT_TRUE(consoleKeyAvailable());
    EXPECT_EQ(consoleReadKey(), 0);
    EXPECT_EQ(consoleReadKey(), 0x48);
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_FALSE(consoleWaitForInput());

    // A mark at the end is used up by the idle wait.
    scriptKeys("x");
    scriptIdle();
    EXPECT_TRUE(consoleWaitForInput());
    EXPECT_EQ(consoleReadKey(), 'x');
    EXPECT_FALSE(scriptUsedUp());
    EXPECT_FALSE(consoleWaitForInput());
    EXPECT_TRUE(scriptUsedUp());
}

// A wait mark holds the keys behind it until a wait loop finds no key, or
// until the program goes idle.
TEST_F(ConsoleTest, WaitMarksHoldKeysUntilTheProgramWaits) {
    scriptKeys("a");
    scriptWhenWaiting();
    scriptKeys("\x1b");
    EXPECT_EQ(consoleReadKey(), 'a');
    EXPECT_FALSE(consoleKeyAvailable());
    EXPECT_FALSE(consoleKeyAvailable());
    consoleAwaitKey();
    ASSERT_TRUE(consoleKeyAvailable());
    EXPECT_EQ(consoleReadKey(), 0x1B);

    scriptWhenWaiting();
    scriptKeys("b");
    EXPECT_FALSE(consoleKeyAvailable());
    EXPECT_TRUE(consoleWaitForInput());
    EXPECT_EQ(consoleReadKey(), 'b');
    EXPECT_TRUE(scriptUsedUp());
}

TEST_F(ConsoleTest, TerminalBytesAreDecoded) {
    scriptTerminalBytes("\x1B[1;5Dq\x7F\x1B");
    std::string keys;
    while (consoleKeyAvailable()) keys.push_back(static_cast<char>(consoleReadKey()));
    EXPECT_EQ(keys, std::string(1, '\0') + "\x73q\x08\x1B");
}

TEST_F(ConsoleTest, DelaysAreCountedNotSlept) {
    consoleDelay(500);
    consoleDelay(250);
    consoleDelay(-3);
    EXPECT_EQ(scriptDelayTotal(), 750);
}

TEST_F(ConsoleTest, WaitingForAKeyTheScriptLacksEndsTheRun) {
    const char* message = "  Press <Esc> to continue";
    for (int i = 0; message[i] != '\0'; ++i) cellAt(0, i) = static_cast<uint16_t>(0x0700 | message[i]);

    // A loop of the program's own that keeps asking.
    try {
        for (long i = 0; i < 2000000; ++i) ASSERT_FALSE(consoleKeyAvailable());
        FAIL() << "no ScriptStarved";
    } catch (const ScriptStarved& e) {
        EXPECT_NE(std::string(e.what()).find("Press <Esc> to continue"), std::string::npos) << e.what();
    }

    // Reading with nothing to read.
    EXPECT_THROW(consoleReadKey(), ScriptStarved);

    // A wait loop that sleeps between its checks.
    EXPECT_THROW(
        {
            while (!consoleKeyAvailable()) consoleAwaitKey();
        },
        ScriptStarved);

    // A prompt waiting at an idle mark would wait for ever, too.
    scriptIdle();
    EXPECT_THROW(
        {
            for (long i = 0; i < 2000000; ++i) consoleKeyAvailable();
        },
        ScriptStarved);
}

TEST_F(ConsoleTest, IdleWaitsAndKeysKeepARunAlive) {
    // Long work between idle passes and keys is no starvation.
    for (int pass = 0; pass < 3; ++pass) {
        for (long i = 0; i < 900000; ++i) consoleKeyAvailable();
        consoleWaitForInput();
    }
    scriptKeys("k");
    for (long i = 0; i < 900000; ++i) consoleKeyAvailable();
    EXPECT_EQ(consoleReadKey(), 'k');
    EXPECT_NO_THROW({
        for (long i = 0; i < 900000; ++i) consoleKeyAvailable();
    });
}

// ==== The terminal backend ====

constexpr int StartTimeoutMs = 8000;

void startOn(PtySession& s, const std::string& file) {
    ASSERT_TRUE(s.start({peruzBinary(), file}));
    ASSERT_TRUE(s.waitForText("//PERUZ//", StartTimeoutMs)) << s.dump();
    s.waitQuiet(150, 3000);
}

TEST(TerminalBackend, ShowsPcGlyphsInThePcPalette) {
    TempDir dir;
    std::string file = dir.write("g.txt", "\xB3\xC9\x7F\xFF\xE1\xFE\r\n");
    PtySession s;
    startOn(s, file);
    if (HasFatalFailure()) return;
    std::u32string row = s.rowCodePoints(3);
    ASSERT_GE(row.size(), 6u) << s.dump();
    EXPECT_EQ(row.substr(0, 6), std::u32string(U"\u2502\u2554\u2302 \u00DF\u25A0")) << s.dump();
    // The colour set's status line (38h) and text (1Eh), exactly.
    CellColours status = s.colours(2, 2);
    EXPECT_EQ(status.fg, (Rgb{0x55, 0x55, 0x55})) << describeRgb(status.fg);
    EXPECT_EQ(status.bg, (Rgb{0x00, 0xAA, 0xAA})) << describeRgb(status.bg);
    CellColours text = s.colours(3, 1);
    EXPECT_EQ(text.fg, (Rgb{0xFF, 0xFF, 0x55})) << describeRgb(text.fg);
    EXPECT_EQ(text.bg, (Rgb{0x00, 0x00, 0xAA})) << describeRgb(text.bg);
    // The normal cursor is an underline; the terminal's own comes back.
    EXPECT_NE(s.output().find("\x1b[4 q"), std::string::npos);
    s.type("\x0b\x11");
    ASSERT_TRUE(s.waitExit(5000)) << s.dump();
    EXPECT_EQ(s.exitCode(), 0);
    std::string out = s.output();
    EXPECT_GT(out.rfind("\x1b[0 q"), out.rfind("\x1b[4 q"));
}

TEST(TerminalBackend, CrashGivesTheTerminalBack) {
    TempDir dir;
    std::string file = dir.write("c.txt", "x\r\n");
    for (int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(sig);
        PtySession s;
        startOn(s, file);
        if (HasFatalFailure()) return;
        s.sendSignal(sig);
        ASSERT_TRUE(s.waitExit(5000)) << s.dump();
        EXPECT_EQ(s.termSignal(), sig);  // re-raised, not swallowed
        EXPECT_TRUE(s.altScreenLeftInOutput());
        termios modes = s.terminalModes();
        termios before = s.initialModes();
        EXPECT_EQ(modes.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), before.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
        EXPECT_EQ(modes.c_iflag & (IXON | ICRNL), before.c_iflag & (IXON | ICRNL));
    }
}

}  // namespace
