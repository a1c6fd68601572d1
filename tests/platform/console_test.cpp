// The console as plain memory and the scripted console: BIOS scrolling and
// cursor, the EGA answer, the status port, start-up values taken from the
// script options, idle marks, delays and the end of a starved run. Then the
// terminal backend in a pseudo-terminal: keys by terminal type and under
// load, glyphs, palette, cursor shapes, the terminal's size, and the
// terminal given back on a fatal error, a crash and a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "pty/pty_harness.h"
#include "support/script_console.h"
#include "support/session.h"

namespace {

uint16_t& cellAt(int row, int col) { return videoMemory[row * VideoColumns + col]; }

// The terminal backend in a child process on a pseudo-terminal. The child
// runs body, which reports through reportFd; once it has reported its first
// byte, typed is written to its keyboard. The result is all the child wrote
// to the terminal and all it reported; the child is killed after 10 s.
struct PtyRun {
    std::string output;
    std::string reported;
    int status = -1;
    termios modesBefore{};  // the terminal's modes before the child and after it
    termios modesAfter{};
};

PtyRun runBackendInPty(const char* termName, const std::string& typed, void (*body)(int reportFd)) {
    PtyRun run;
    int report[2];
    if (pipe(report) != 0) return run;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return run;
    tcgetattr(master, &run.modesBefore);
    if (pid == 0) {
        close(report[0]);
        setenv("TERM", termName, 1);
        unsetenv("NO_COLOR");
        body(report[1]);
        _exit(0);
    }
    close(report[1]);
    auto start = std::chrono::steady_clock::now();
    bool typedYet = false;
    bool exited = false;
    bool masterOpen = true;  // until the child's side is gone
    bool reportOpen = true;
    for (;;) {
        pollfd fds[2] = {{masterOpen ? master : -1, POLLIN, 0}, {reportOpen ? report[0] : -1, POLLIN, 0}};
        int ready = poll(fds, 2, 20);
        char buf[4096];
        if (ready > 0 && fds[0].revents != 0) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) run.output.append(buf, static_cast<size_t>(n));
            else masterOpen = false;
        }
        if (ready > 0 && fds[1].revents != 0) {
            ssize_t n = read(report[0], buf, sizeof buf);
            if (n > 0) run.reported.append(buf, static_cast<size_t>(n));
            else reportOpen = false;
        }
        if (!typedYet && !run.reported.empty()) {
            typedYet = true;
            if (!typed.empty() && write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
                ADD_FAILURE() << "typing failed";
        }
        if (!exited && waitpid(pid, &run.status, WNOHANG) == pid) exited = true;
        if (exited && (ready == 0 || (!masterOpen && !reportOpen))) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.status, 0);
            ADD_FAILURE() << "the child did not end";
            break;
        }
    }
    tcgetattr(master, &run.modesAfter);
    close(master);
    close(report[0]);
    return run;
}

void report(int fd, const std::string& bytes) {
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(2);
}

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
    EXPECT_EQ(consoleState.screenRows, 25);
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

// Reports every key byte until a 'q', taking workMs over each key.
void reportKeysUntilQ(int fd, int workMs) {
    consoleSetScreenRows(25);
    if (!startTerminalBackend()) _exit(3);
    report(fd, "R");
    if (workMs > 0) usleep(200000);  // what is typed arrives before the first read
    for (;;) {
        if (!consoleKeyAvailable()) {
            consoleAwaitKey();
            continue;
        }
        uint8_t key = consoleReadKey();
        report(fd, std::string(1, static_cast<char>(key)));
        if (key == 'q') break;
        usleep(static_cast<useconds_t>(workMs) * 1000);
    }
    consoleStop();
}

// The function keys by the terminal type: the Linux console sends Shift-F1
// and Shift-F2 as the codes of F11 and F12, which have no PC key elsewhere.
TEST(TerminalBackend, FunctionKeysOfTheTerminalType) {
    const struct {
        const char* term;
        std::string typed;
        std::string keys;
    } cases[] = {
        {"linux", "\x1b[[A\x1b[23~\x1b[24~\x1b[25~\x1b[34~", ext(0x3B) + ext(0x54) + ext(0x55) + ext(0x56) + ext(0x5D)},
        {"xterm-256color", "\x1bOP\x1b[23~\x1b[1;2P\x1b[24~\x1b[1;2Q", ext(0x3B) + ext(0x54) + ext(0x55)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyRun run = runBackendInPty(c.term, c.typed + "q", [](int fd) { reportKeysUntilQ(fd, 0); });
        EXPECT_EQ(run.reported, "R" + c.keys + "q");
    }
}

// A program busy with the keys it has while the rest of a burst waits in
// the terminal: no sequence may come apart where a read happened to end.
TEST(TerminalBackend, KeysWaitingWhileTheProgramIsBusyStayWhole) {
    std::string burst;
    for (int i = 0; i < 120; ++i) burst += "\x1b[A";
    PtyRun run = runBackendInPty("xterm-256color", burst + "q", [](int fd) { reportKeysUntilQ(fd, 1); });
    std::string up = std::string(1, '\0') + "\x48";
    std::string expected = "R";
    for (int i = 0; i < 120; ++i) expected += up;
    EXPECT_EQ(run.reported, expected + "q");
}

// The normal cursor is an underline and the insert cursor a block, on the
// Linux console by its own sequence; the terminal's shape comes back at the end.
TEST(TerminalBackend, CursorShapesOnXtermAndTheLinuxConsole) {
    const struct {
        const char* term;
        const char* underline;
        const char* block;
        const char* restore;
        const char* never;
    } cases[] = {
        {"xterm-256color", "\x1b[4 q", "\x1b[2 q", "\x1b[0 q", "\x1b[?6c"},
        {"linux", "\x1b[?2c", "\x1b[?6c", "\x1b[?0c", " q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyRun run = runBackendInPty(c.term, "", [](int fd) {
            consoleSetScreenRows(25);
            if (!startTerminalBackend()) _exit(3);
            biosSetCursorPosition(3, 5);
            consoleFlush();
            report(fd, "R");
            biosSetCursorShape(0x0507);
            consoleFlush();
            biosSetCursorShape(0x2000);  // hidden, then shown again in the insert shape
            consoleFlush();
            biosSetCursorShape(0x0507);
            consoleFlush();
            consoleStop();
        });
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        const std::string& out = run.output;
        size_t underline = out.find(c.underline);
        size_t block = out.find(c.block);
        ASSERT_NE(underline, std::string::npos);
        ASSERT_NE(block, std::string::npos);
        EXPECT_LT(underline, block);
        // Shown again after the cursor was hidden, last before the restore.
        size_t lastBlock = out.rfind(c.block);
        EXPECT_GT(lastBlock, block);
        EXPECT_GT(out.rfind(c.restore), lastBlock);
        EXPECT_EQ(out.find(c.never), std::string::npos);
    }
}

// The terminal's own size counts, not a stale LINES and COLUMNS that the
// shell left in the environment.
TEST(TerminalBackend, SizeComesFromTheTerminalNotTheEnvironment) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "L" + std::to_string(i) + "\r\n";
    std::string file = dir.write("s.txt", text);
    PtySession s;
    PtyOptions options;
    options.env = {{"LINES", "20"}, {"COLUMNS", "60"}};
    ASSERT_TRUE(s.start({peruzBinary(), file}, options));
    ASSERT_TRUE(s.waitForText("//PERUZ//", StartTimeoutMs)) << s.dump();
    s.waitQuiet(150, 3000);
    s.type("\x1b[6~");  // PgDn scrolls the window by its height less one
    ASSERT_TRUE(s.waitForTextAt(3, 1, "L23 ", 3000)) << s.dump();
    s.waitQuiet(150, 3000);
    for (int row = 3; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(s.textAt(row, 1, 4), ("L" + std::to_string(row + 20) + "   ").substr(0, 4)) << s.dump();
    }
    EXPECT_NE(s.textAt(2, 61, 20).find("Byte"), std::string::npos) << s.dump();
    s.type("\x0b\x11");
    ASSERT_TRUE(s.waitExit(5000)) << s.dump();
}

// An error of the run-time's own is printed once the screen is given back,
// where the user can read it.
TEST(TerminalBackend, FatalMessageIsShownAfterTheScreenIsGivenBack) {
    PtyRun run = runBackendInPty("xterm-256color", "", [](int fd) {
        consoleSetScreenRows(25);
        if (!startTerminalBackend()) _exit(3);
        report(fd, "R");
        runtimeFatal("out of memory");
    });
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    size_t message = run.output.find("peruz: out of memory");
    ASSERT_NE(message, std::string::npos) << run.output;
    size_t altOff = run.output.rfind("\x1b[?1049l");
    ASSERT_NE(altOff, std::string::npos);
    EXPECT_GT(message, altOff);
}

// A terminal that cannot place the cursor could show nothing of the screen.
TEST(TerminalBackend, RefusesATerminalThatCannotShowTheScreen) {
    PtyRun run = runBackendInPty("dumb", "", [](int fd) {
        consoleSetScreenRows(25);
        report(fd, startTerminalBackend() ? "started" : "refused");
        consoleStop();
    });
    EXPECT_EQ(run.reported, "refused");
    EXPECT_NE(run.output.find("peruz: terminal type \"dumb\" cannot show the screen"), std::string::npos) << run.output;
}

// A start that fails once the terminal library has the screen gives back
// all it took: the screen, the signal handlers and the character type it
// found. Here the resize pipe cannot be made: a single descriptor is left
// free, enough to read the terminal's description but not for a pipe.
TEST(TerminalBackend, FailedStartGivesBackWhatItTook) {
    PtyRun run = runBackendInPty("xterm-256color", "", [](int fd) {
        consoleSetScreenRows(25);
        const std::string locale = std::setlocale(LC_CTYPE, nullptr);
        // The handlers as found: a test run before this one in the same
        // process may have left some of its own.
        const int Watched[] = {SIGINT, SIGTERM, SIGWINCH, SIGTSTP};
        void (*found[4])(int) = {};
        for (int i = 0; i < 4; ++i) {
            struct sigaction action {};
            sigaction(Watched[i], nullptr, &action);
            found[i] = action.sa_handler;
        }
        // Every descriptor up to last taken, the one after it free.
        int last = -1;
        while (last < 40 || fcntl(last + 1, F_GETFD) != -1) {
            last = open("/dev/null", O_RDONLY);
            if (last < 0) _exit(4);
        }
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(last) + 2;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(5);
        std::string result = startTerminalBackend() ? "started" : "refused";
        for (int i = 0; i < 4; ++i) {
            struct sigaction action {};
            sigaction(Watched[i], nullptr, &action);
            if (action.sa_handler != found[i]) result += " handler " + std::to_string(Watched[i]);
        }
        if (locale != std::setlocale(LC_CTYPE, nullptr)) result += " locale";
        report(fd, result);
    });
    EXPECT_EQ(run.reported, "refused");
    EXPECT_NE(run.output.find("peruz: cannot watch the terminal size"), std::string::npos) << run.output;
    tcflag_t lflags = ECHO | ICANON | ISIG | IEXTEN;
    EXPECT_EQ(run.modesAfter.c_lflag & lflags, run.modesBefore.c_lflag & lflags);
}

// A write past the host's file-size limit is a short write, as on a full
// disk, and never ends the program.
TEST(TerminalBackend, FileSizeLimitIsAShortWrite) {
    PtyRun run = runBackendInPty("xterm-256color", "", [](int fd) {
        consoleSetScreenRows(25);
        if (!startTerminalBackend()) _exit(3);
        report(fd, "R");
        uint16_t result = 99;
        uint16_t written = 0;
        {
            TempDir dir;
            rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            DosHandle h = -1;
            if (dosCreate(hostPathToDos(dir.path + "/big.txt"), h) == DosOk) {
                uint8_t bytes[300] = {};
                result = dosWrite(h, bytes, sizeof bytes, written);
                dosClose(h);
            }
        }
        consoleStop();
        report(fd, " " + std::to_string(result) + " " + std::to_string(written));
    });
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(run.reported, "R 0 100");
}

// Recurses until the stack is gone (limit is never reached).
volatile long recursionLimit = 1L << 40;
int recurseDeeply(long depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionLimit) return frame[0];
    return recurseDeeply(depth + 1) + frame[0];
}

// A crash that leaves no stack to run on still gives the terminal back.
TEST(TerminalBackend, StackOverflowGivesTheTerminalBack) {
    PtyRun run = runBackendInPty("xterm-256color", "", [](int fd) {
        consoleSetScreenRows(25);
        if (!startTerminalBackend()) _exit(3);
        report(fd, "R");
        _exit(recurseDeeply(0));
    });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    EXPECT_NE(run.output.rfind("\x1b[?1049l"), std::string::npos);
    tcflag_t lflags = ECHO | ICANON | ISIG | IEXTEN;
    EXPECT_EQ(run.modesAfter.c_lflag & lflags, run.modesBefore.c_lflag & lflags);
}

TEST(TerminalBackend, CrashGivesTheTerminalBack) {
    TempDir dir;
    std::string file = dir.write("c.txt", "x\r\n");
    // Crashes, and signals whose default action ends the program.
    for (int sig : {SIGSEGV, SIGABRT, SIGUSR1, SIGALRM, SIGXCPU}) {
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
