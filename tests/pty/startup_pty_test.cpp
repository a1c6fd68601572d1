// End-to-end tests of the real programs in a pseudo-terminal: taking and
// giving back the screen, the start-up window and its status line, the
// echo of a partial key sequence, keys and signals that must not leave the
// terminal raw, text bytes shown as PC glyphs, and the command-line answers
// given without a terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <ostream>
#include <string>

#include "pty/pty_harness.h"
#include "support/session.h"

namespace {

constexpr int StartTimeoutMs = 8000;

// Starts a program and waits until the first window's status line is up.
void startViewer(PtySession& s, const std::string& binary, const PtyOptions& options = PtyOptions{}) {
    ASSERT_TRUE(s.start({binary}, options));
    ASSERT_TRUE(s.waitForTextAt(2, 2, "//PERUZ// Reading NONAME", StartTimeoutMs)) << s.dump();
    s.waitQuiet(150, 3000);
}

void quitWithKQ(PtySession& s) {
    s.type("\x0b\x11");
    ASSERT_TRUE(s.waitExit(5000)) << "still running after ^K^Q\n" << s.dump();
    EXPECT_TRUE(s.exitedNormally());
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_FALSE(s.altScreenActive());
    EXPECT_TRUE(s.altScreenLeftInOutput());
}

void expectModesRestored(const PtySession& s) {
    termios now = s.terminalModes();
    termios before = s.initialModes();
    EXPECT_TRUE(now.c_lflag & ECHO);
    EXPECT_TRUE(now.c_lflag & ISIG);
    EXPECT_TRUE(now.c_lflag & ICANON);
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), before.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_EQ(now.c_iflag & (IXON | ICRNL), before.c_iflag & (IXON | ICRNL));
    EXPECT_EQ(now.c_oflag & OPOST, before.c_oflag & OPOST);
}

// The 80 characters the start-up window's status line must hold.
std::string startupStatusLine() {
    std::string line(80, ' ');
    auto put = [&](int col, const std::string& text) { line.replace(static_cast<size_t>(col - 1), text.size(), text); };
    put(2, "//PERUZ// Reading ");
    put(34, "(^KQ exits...)");
    put(20, "NONAME");
    put(51, "Line");
    put(56, "1");
    put(62, "Col");
    put(66, "1");
    put(70, "Byte");
    put(75, "0");
    return line;
}

struct Build {
    const char* name;
    std::string (*binary)();
    int rows;
};

void PrintTo(const Build& b, std::ostream* os) { *os << b.name; }

class StartupScreen : public ::testing::TestWithParam<Build> {};

TEST_P(StartupScreen, TakesTheScreenWithOneWindowAndGivesItBack) {
    const Build& b = GetParam();
    PtySession s;
    PtyOptions o;
    o.rows = b.rows;
    startViewer(s, b.binary(), o);
    if (HasFatalFailure()) return;

    // The screen and the keyboard are taken.
    EXPECT_TRUE(s.sawAltScreenOn());
    EXPECT_TRUE(s.altScreenActive());
    termios raw = s.terminalModes();
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_FALSE(raw.c_lflag & ISIG);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_iflag & IXON);

    // The status line of the first window, character for character.
    EXPECT_EQ(s.rowText(2), startupStatusLine()) << s.dump();
    for (int col = 1; col <= 80; ++col) {
        SCOPED_TRACE("status line column " + std::to_string(col));
        EXPECT_EQ(s.pcForeground(2, col), 8) << describeRgb(s.colours(2, col).fg);
        EXPECT_EQ(s.pcBackground(2, col), 3) << describeRgb(s.colours(2, col).bg);
    }

    // The window's text rows reach the last screen row: blank, yellow on blue.
    for (int row = 3; row <= b.rows; ++row) {
        EXPECT_EQ(s.rowText(row), std::string(80, ' ')) << "row " << row << "\n" << s.dump();
        for (int col = 1; col <= 80; ++col) {
            if (s.pcForeground(row, col) != 14 || s.pcBackground(row, col) != 1) {
                ADD_FAILURE() << "row " << row << " column " << col << ": "
                              << pcColourName(s.pcForeground(row, col)) << " on "
                              << pcColourName(s.pcBackground(row, col)) << ", wanted yellow on blue";
                break;
            }
        }
    }

    // The empty window is a new file: its notice shows for a moment, then
    // the message line is blank and the cursor stands on text row 1,
    // column 1.
    EXPECT_EQ(s.textAt(1, 1, 9), " New File") << s.dump();
    EXPECT_TRUE(s.waitForTextAt(1, 1, std::string(80, ' '), 4000)) << s.dump();
    s.waitQuiet(100, 2000);
    EXPECT_EQ(s.cursor(), std::make_pair(3, 1));

    quitWithKQ(s);
    expectModesRestored(s);
}

INSTANTIATE_TEST_SUITE_P(Programs, StartupScreen,
                         ::testing::Values(Build{"peruz", peruzBinary, 25}, Build{"peruz43", peruz43Binary, 43}),
                         [](const ::testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

TEST(StartupPty, PrefixKeyAloneIsEchoedInTheMessageAttribute) {
    PtySession s;
    startViewer(s, peruzBinary());
    if (HasFatalFailure()) return;
    s.type("\x0b");
    ASSERT_TRUE(s.waitForTextAt(1, 1, "^K", 3000)) << s.dump();
    for (int col = 1; col <= 2; ++col) {
        SCOPED_TRACE("message column " + std::to_string(col));
        EXPECT_EQ(s.pcForeground(1, col), 15) << describeRgb(s.colours(1, col).fg);
        EXPECT_EQ(s.pcBackground(1, col), 0) << describeRgb(s.colours(1, col).bg);
    }
    EXPECT_EQ(s.textAt(1, 3, 78), std::string(78, ' '));
    // The second key completes ^K^Q: the program ends.
    s.type("\x11");
    ASSERT_TRUE(s.waitExit(5000)) << s.dump();
    EXPECT_EQ(s.exitCode(), 0);
}

TEST(StartupPty, SignalKeysArriveAsKeysAndDoNotStopTheProgram) {
    PtySession s;
    startViewer(s, peruzBinary());
    if (HasFatalFailure()) return;
    struct Key {
        const char* name;
        const char* bytes;
    } keys[] = {{"Ctrl-C", "\x03"}, {"Ctrl-Z", "\x1a"}, {"Ctrl-\\", "\x1c"}, {"Ctrl-S", "\x13"}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        s.type(k.bytes);
        s.waitQuiet(200, 2000);
        ASSERT_FALSE(s.exited()) << "ended by " << k.name << ", status " << s.exitCode() << " signal " << s.termSignal();
    }
    // Output still flows after Ctrl-S (no flow control): ^K is echoed.
    s.type("\x0b");
    EXPECT_TRUE(s.waitForTextAt(1, 1, "^K", 3000)) << s.dump();
    s.type("\x11");
    ASSERT_TRUE(s.waitExit(5000)) << s.dump();
    EXPECT_EQ(s.exitCode(), 0);
}

TEST(StartupPty, SignalsEndItWithTheTerminalRestored) {
    // SIGTERM and SIGHUP end the program; a fatal signal is re-raised after
    // the terminal is given back.
    struct Case {
        const char* name;
        int sig;
        bool reraised;
    } cases[] = {{"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}, {"SIGSEGV", SIGSEGV, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s;
        startViewer(s, peruzBinary());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(s.altScreenActive());
        s.sendSignal(c.sig);
        ASSERT_TRUE(s.waitExit(5000)) << "still running after " << c.name;
        if (c.reraised) {
            EXPECT_EQ(s.termSignal(), c.sig);
        }
        EXPECT_FALSE(s.altScreenActive()) << s.dump();
        EXPECT_TRUE(s.altScreenLeftInOutput());
        expectModesRestored(s);
    }
}

// The sixteen palette entries the program redefines are given back one by
// one at the end, by a normal quit or a signal; the user's other entries and
// theme are never reset as a whole.
TEST(StartupPty, ThePaletteIsGivenBackEntryByEntry) {
    std::string entries;
    for (int n = 240; n <= 255; ++n) entries += ";" + std::to_string(n);
    const std::string reset = "\x1b]104" + entries + "\x07";
    for (bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "^K^Q");
        PtySession s;
        startViewer(s, peruzBinary());
        if (HasFatalFailure()) return;
        EXPECT_NE(s.output().find("\x1b]4;240;rgb:00/00/00"), std::string::npos);
        EXPECT_NE(s.output().find("\x1b]4;255;rgb:FF/FF/FF"), std::string::npos);
        EXPECT_EQ(s.output().find("\x1b]104"), std::string::npos);
        if (bySignal) {
            s.sendSignal(SIGTERM);
            ASSERT_TRUE(s.waitExit(5000));
        } else {
            quitWithKQ(s);
        }
        const std::string& out = s.output();
        size_t at = out.find("\x1b]104");
        ASSERT_NE(at, std::string::npos) << "no palette reset";
        EXPECT_EQ(out.compare(at, reset.size(), reset), 0) << testing::PrintToString(out.substr(at, 80));
        EXPECT_EQ(out.find("\x1b]104", at + 1), std::string::npos);
    }
}

TEST(StartupPty, SignalsEndItWhenTheTerminalStopsReading) {
    // Pages are typed and nothing is read back: the program's output fills
    // the terminal and it sleeps in a write. A termination signal must still
    // end it at once, the modes given back, whatever of the screen
    // sequences the terminal would not take.
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 6000; ++i) text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 70), '#') + "\r\n";
    std::string path = dir.write("many.txt", text);
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        PtySession s;
        ASSERT_TRUE(s.start({peruzBinary(), path}));
        ASSERT_TRUE(s.waitForTextAt(2, 2, "//PERUZ// Reading MANY.TXT", StartTimeoutMs)) << s.dump();
        s.waitQuiet(150, 3000);
        for (int i = 0; i < 2000 && !s.blockedInWrite(); ++i) {
            if (!s.typeWithoutReading("\x1b[6~")) break;  // PgDn
            usleep(2000);
        }
        ASSERT_TRUE(s.blockedInWrite()) << "the program never waited for the terminal";
        s.sendSignal(sig);
        EXPECT_TRUE(s.waitExitWithoutReading(2000)) << "still running after the signal";
        expectModesRestored(s);
    }
}

TEST(StartupPty, UnknownTerminalTypeIsShownAsVisibleText) {
    // TERM comes from the environment: its bytes are escaped in the
    // message, so none of them reaches the terminal as a control.
    PtySession s;
    PtyOptions o;
    o.env = {{"TERM", "xterm\x1b]0;owned\x07\\"}};
    ASSERT_TRUE(s.start({peruzBinary()}, o));
    ASSERT_TRUE(s.waitExit(5000)) << s.dump();
    EXPECT_EQ(s.exitCode(), 1);
    EXPECT_NE(s.output().find("peruz: unknown terminal type \"xterm\\e]0;owned\\x07\\\\\""), std::string::npos)
        << s.output();
    EXPECT_EQ(s.output().find("\x1b]"), std::string::npos);
    EXPECT_EQ(s.output().find('\x07'), std::string::npos);
    EXPECT_FALSE(s.sawAltScreenOn());
    expectModesRestored(s);
}

TEST(StartupPty, VersionIsPrintedWithoutATerminal) {
    for (auto binary : {peruzBinary, peruz43Binary}) {
        SCOPED_TRACE(binary());
        CommandResult r = runCommand(shellQuote(binary()) + " --version </dev/null 2>&1");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, "peruz 4.00A\n");
    }
}

// Options come before "--"; an unknown one is refused before the screen is
// taken (without a terminal, so the refusal is all there is to read).
TEST(StartupPty, CommandLineOptions) {
    struct Case {
        const char* name;
        std::string args;
        int exitCode;
        std::string output;  // standard output and error; "Usage" for the usage text
    };
    const std::string refusedX = "peruz: unknown option -x\nTry 'peruz --help'.\n";
    const Case cases[] = {
        {"an unknown option", "-x", 2, refusedX},
        {"an unknown option after a name", "a.txt -x", 2, refusedX},
        {"an unknown long option", "--verbose", 2, "peruz: unknown option --verbose\nTry 'peruz --help'.\n"},
        {"a lone dash", "-", 2, "peruz: unknown option -\nTry 'peruz --help'.\n"},
        {"--help", "--help", 0, "Usage"},
        {"-h after a name", "a.txt -h", 0, "Usage"},
        {"--version", "--version x.txt", 0, "peruz 4.00A\n"},
        {"names after --", "-- -x --help", 1, "peruz: needs a terminal\n"},
        {"-- alone", "--", 1, "peruz: needs a terminal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandResult r = runCommand(shellQuote(peruzBinary()) + " " + c.args + " </dev/null 2>&1");
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.output == "Usage")
            EXPECT_EQ(r.output.rfind("Usage: peruz [OPTION] [--] [FILE]...\n", 0), 0u) << r.output;
        else
            EXPECT_EQ(r.output, c.output);
    }

    // On a terminal, a name after "--" that starts with "-" opens as a file.
    TempDir dir;
    dir.write("-x.txt", "dash\n");
    PtySession s;
    PtyOptions o;
    o.workDir = dir.path;
    ASSERT_TRUE(s.start({peruzBinary(), "--", "-x.txt"}, o));
    ASSERT_TRUE(s.waitForTextAt(3, 1, "dash ", StartTimeoutMs)) << s.dump();
    EXPECT_NE(s.rowText(2).find("-X.TXT"), std::string::npos) << s.dump();
    quitWithKQ(s);
}

TEST(StartupPty, RefusesToRunWithoutATerminal) {
    // Standard input and output both piped: nothing but the message.
    CommandResult piped = runCommand(shellQuote(peruzBinary()) + " </dev/null 2>&1");
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.output, "peruz: needs a terminal\n");

    // One of the two a terminal, the other not: the message shows on the
    // terminal and the screen is never taken.
    struct Case {
        const char* name;
        const char* redirect;
    } cases[] = {{"stdin not a terminal", " </dev/null"}, {"stdout not a terminal", " >/dev/null"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s;
        ASSERT_TRUE(s.start({"/bin/sh", "-c", "exec " + shellQuote(peruzBinary()) + c.redirect}));
        ASSERT_TRUE(s.waitExit(5000)) << s.dump();
        EXPECT_EQ(s.exitCode(), 1);
        EXPECT_TRUE(s.waitForText("peruz: needs a terminal", 1000)) << s.dump();
        EXPECT_FALSE(s.sawAltScreenOn());
        expectModesRestored(s);
    }
}

TEST(StartupPty, TextBytesReachTheTerminalAsPcGlyphsOnly) {
    // Control bytes show as letters in the control attribute, other bytes
    // as their PC glyphs; an escape sequence in the text drives nothing.
    TempDir dir;
    std::string path = dir.write("ctl.txt", "a\tb\x01" "c\xb3" "d\x1b[2Je\x7f\r\nsecond\r\n");
    PtySession s;
    ASSERT_TRUE(s.start({peruzBinary(), path}));
    ASSERT_TRUE(s.waitForTextAt(2, 2, "//PERUZ// Reading CTL.TXT", StartTimeoutMs)) << s.dump();
    s.waitQuiet(150, 3000);
    EXPECT_EQ(s.rowText(3), "aIbAc\u2502d[[2Je\u2302" + std::string(67, ' ')) << s.dump();
    EXPECT_EQ(s.textAt(4, 1, 7), "second ");
    struct Cell {
        int col;
        int fg;
    } cells[] = {{1, 14}, {2, 7}, {3, 14}, {4, 7}, {6, 14}, {8, 7}, {9, 14}, {13, 14}};
    for (const Cell& c : cells) {
        SCOPED_TRACE("column " + std::to_string(c.col));
        EXPECT_EQ(s.pcForeground(3, c.col), c.fg);
        EXPECT_EQ(s.pcBackground(3, c.col), 1);
    }
    s.type("\x0b\x11");
    ASSERT_TRUE(s.waitExit(5000)) << s.dump();
    EXPECT_EQ(s.exitCode(), 0);
}

TEST(StartupPty, WithoutColourTheStatusLineIsReverseVideo) {
    PtySession s;
    PtyOptions o;
    o.env = {{"NO_COLOR", "1"}};
    startViewer(s, peruzBinary(), o);
    if (HasFatalFailure()) return;
    auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
    CellColours status = s.colours(2, 2);
    CellColours text = s.colours(3, 1);
    EXPECT_GT(brightness(status.bg), brightness(status.fg)) << describeRgb(status.fg) << " on " << describeRgb(status.bg);
    EXPECT_GT(brightness(text.fg), brightness(text.bg)) << describeRgb(text.fg) << " on " << describeRgb(text.bg);
    // No colour at all: every component equal on both cells.
    for (const Rgb& c : {status.fg, status.bg, text.fg, text.bg}) {
        EXPECT_EQ(c.r, c.g) << describeRgb(c);
        EXPECT_EQ(c.g, c.b) << describeRgb(c);
    }
    quitWithKQ(s);
}

}  // namespace
