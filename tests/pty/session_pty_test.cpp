// End-to-end sessions with the real program in a pseudo-terminal: that it
// sleeps while it waits, several files from the command line in split
// windows closed one by one, what a first-time user meets when a name is
// new, unreadable, a device, long or in a deep folder, moving through a text with
// the keys as xterm sends them, and one pass each through find, go to line
// and write. Every test works in a folder of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty/pty_harness.h"

namespace {

constexpr int StartTimeoutMs = 8000;

// A fresh folder of the test's own.
struct WorkDir {
    std::string path;
    WorkDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "pzXXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) std::abort();
        path = buf.data();
    }
    ~WorkDir() {
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
        return file(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(path, ec)) out.push_back(e.path().filename().string());
        return out;
    }
};

// Lines "<word> 1" to "<word> n", each ended by CR LF.
std::string numberedLines(const std::string& word, int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += word + " " + std::to_string(i) + "\r\n";
    return out;
}

std::string padded(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The 80-character status line of a window, the Byte figure left out
// (columns 70 to 80 are not compared).
std::string statusLine(const std::string& name, int line, int col) {
    std::string out(80, ' ');
    auto put = [&](int at, const std::string& text) { out.replace(static_cast<size_t>(at - 1), text.size(), text); };
    put(2, "//PERUZ// Reading ");
    put(34, "(^KQ exits...)");
    put(20, name);
    put(51, "Line");
    put(56, std::to_string(line));
    put(62, "Col");
    put(66, std::to_string(col));
    return out.substr(0, 69);
}

using Clock = std::chrono::steady_clock;

// Reads output until the condition holds or the time is up.
template <class Condition>
bool waitUntil(PtySession& s, Condition holds, int timeoutMs = 5000) {
    Clock::time_point start = Clock::now();
    for (;;) {
        if (holds()) return true;
        if (Clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        s.pump(20);
    }
}

bool waitStatus(PtySession& s, int row, const std::string& name, int line, int col, int timeoutMs = 5000) {
    std::string want = statusLine(name, line, col);
    return waitUntil(s, [&] { return s.textAt(row, 1, 69) == want; }, timeoutMs);
}

// The rows whose text starts with the status line's title.
std::vector<int> statusRows(const PtySession& s, int rows = 25) {
    std::vector<int> out;
    for (int r = 1; r <= rows; ++r)
        if (s.textAt(r, 2, 18) == "//PERUZ// Reading ") out.push_back(r);
    return out;
}

// Starts peruz with the arguments in the folder and waits until the top
// status line shows the first name.
void startIn(PtySession& s, const WorkDir& dir, const std::vector<std::string>& args, const std::string& firstName) {
    std::vector<std::string> argv{peruzBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    PtyOptions o;
    o.workDir = dir.path;
    ASSERT_TRUE(s.start(argv, o));
    ASSERT_TRUE(s.waitForTextAt(2, 2, "//PERUZ// Reading " + firstName, StartTimeoutMs)) << s.dump();
}

void expectEndsWith(PtySession& s, int code) {
    ASSERT_TRUE(s.waitExit(5000)) << "still running\n" << s.dump();
    EXPECT_TRUE(s.exitedNormally());
    EXPECT_EQ(s.exitCode(), code);
    EXPECT_FALSE(s.altScreenActive());
    EXPECT_TRUE(s.altScreenLeftInOutput());
    termios now = s.terminalModes();
    termios before = s.initialModes();
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), before.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_EQ(now.c_iflag & (IXON | ICRNL), before.c_iflag & (IXON | ICRNL));
}

void expectEndsWithZero(PtySession& s) { expectEndsWith(s, 0); }

void quit(PtySession& s) {
    s.type("\x0b\x11");
    expectEndsWithZero(s);
}

// CPU time the process has used, in clock ticks (user + system).
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t paren = all.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(all.substr(paren + 2));
    // Fields from the third on: state, ppid, pgrp, session, tty, tpgid,
    // flags, minflt, cminflt, majflt, cmajflt, utime, stime.
    std::string skip;
    for (int i = 3; i <= 13; ++i) fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return fields ? utime + stime : -1;
}

// Ticks used over two seconds of waiting, reading output all the while.
long ticksWhileWaiting(PtySession& s) {
    long before = cpuTicks(s.pid());
    s.pump(2000);
    long after = cpuTicks(s.pid());
    return before < 0 || after < 0 ? -1 : after - before;
}

// A cursor key as xterm sends it: SS3 form while the program has switched
// the cursor keys to application mode, CSI form otherwise.
std::string cursorKey(const PtySession& s, char final) {
    const std::string& out = s.output();
    size_t on = out.rfind("\x1b[?1h");
    size_t off = out.rfind("\x1b[?1l");
    bool application = on != std::string::npos && (off == std::string::npos || off < on);
    return std::string(application ? "\x1bO" : "\x1b[") + final;
}

const std::string Esc = "\x1b";
const std::string OpenKeys = "\x0f\x01";  // ^O^A
const std::string CloseKeys = "\x0b\x11";  // ^K^Q

// ---- Idle -------------------------------------------------------------

TEST(SessionPty, SleepsWhileItWaitsForAKey) {
    // A process that polls in a loop burns a tick every few milliseconds;
    // one that sleeps in the kernel uses none. Allow a few for the reads
    // that the harness's own output reading wakes.
    constexpr long MaxTicks = 5;
    WorkDir dir;
    dir.write("guide.txt", numberedLines("guide", 300));
    PtySession s;
    startIn(s, dir, {"guide.txt"}, "GUIDE.TXT");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitStatus(s, 2, "GUIDE.TXT", 1, 1)) << s.dump();
    s.waitQuiet(300, 3000);

    long idle = ticksWhileWaiting(s);
    EXPECT_GE(idle, 0);
    EXPECT_LE(idle, MaxTicks) << "CPU ticks in 2 s with nothing to do";

    // A prompt waiting for its answer.
    s.type(OpenKeys);
    ASSERT_TRUE(s.waitForTextAt(1, 1, " Pathname of file:", 3000)) << s.dump();
    s.waitQuiet(200, 2000);
    long prompt = ticksWhileWaiting(s);
    EXPECT_GE(prompt, 0);
    EXPECT_LE(prompt, MaxTicks) << "CPU ticks in 2 s at the open prompt";

    // An error waiting for Esc: a name in a folder that is not there.
    s.type("nodir/x.txt\r");
    ASSERT_TRUE(s.waitForTextAt(1, 1, " File access denied - Press <Esc> to continue", 3000)) << s.dump();
    s.waitQuiet(200, 2000);
    long error = ticksWhileWaiting(s);
    EXPECT_GE(error, 0);
    EXPECT_LE(error, MaxTicks) << "CPU ticks in 2 s with an error waiting for Esc";

    // Esc removes the new window again and the repaint blanks the message
    // line; the program still answers.
    s.type(Esc);
    ASSERT_TRUE(s.waitForTextAt(1, 1, std::string(80, ' '), 3000)) << s.dump();
    EXPECT_EQ(statusRows(s), std::vector<int>{2}) << s.dump();
    quit(s);
}

// ---- Several windows --------------------------------------------------

TEST(SessionPty, FilesFromTheCommandLineSplitAndCloseOneByOne) {
    WorkDir dir;
    dir.write("a.txt", numberedLines("alpha", 40));
    dir.write("b.txt", numberedLines("bravo", 40));
    dir.write("c.txt", numberedLines("charlie", 40));
    PtySession s;
    startIn(s, dir, {"a.txt", "b.txt"}, "A.TXT");
    if (HasFatalFailure()) return;

    // Two windows of 12 rows: 2..13 and 14..25, the cursor in the lower one.
    ASSERT_TRUE(waitStatus(s, 14, "B.TXT", 1, 1)) << s.dump();
    ASSERT_TRUE(waitStatus(s, 2, "A.TXT", 1, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(statusRows(s), (std::vector<int>{2, 14})) << s.dump();
    EXPECT_EQ(s.textAt(3, 1, 9), "alpha 1  ");
    EXPECT_EQ(s.textAt(13, 1, 9), "alpha 11 ");
    EXPECT_EQ(s.textAt(15, 1, 9), "bravo 1  ");
    EXPECT_EQ(s.textAt(25, 1, 9), "bravo 11 ");
    EXPECT_EQ(s.cursor(), std::make_pair(15, 1));

    // A third file: the current (lower) window splits into 14..19 and 20..25.
    s.type(OpenKeys);
    ASSERT_TRUE(s.waitForTextAt(1, 1, " Pathname of file:", 3000)) << s.dump();
    s.type("c.txt\r");
    ASSERT_TRUE(waitStatus(s, 20, "C.TXT", 1, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(statusRows(s), (std::vector<int>{2, 14, 20})) << s.dump();
    EXPECT_EQ(s.textAt(14, 1, 69), statusLine("B.TXT", 1, 1));
    EXPECT_EQ(s.textAt(19, 1, 9), "bravo 5  ");
    EXPECT_EQ(s.textAt(21, 1, 9), "charlie 1");
    EXPECT_EQ(s.textAt(25, 1, 9), "charlie 5");
    EXPECT_EQ(s.cursor(), std::make_pair(21, 1));

    // Closing: the window above grows down over the closed one's rows.
    s.type(CloseKeys);
    ASSERT_TRUE(waitUntil(s, [&] { return statusRows(s) == std::vector<int>{2, 14}; })) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.textAt(14, 1, 69), statusLine("B.TXT", 1, 1));
    EXPECT_EQ(s.textAt(25, 1, 9), "bravo 11 ") << s.dump();
    EXPECT_EQ(s.cursor(), std::make_pair(15, 1));
    EXPECT_FALSE(s.exited());

    s.type(CloseKeys);
    ASSERT_TRUE(waitUntil(s, [&] { return statusRows(s) == std::vector<int>{2}; })) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.textAt(2, 1, 69), statusLine("A.TXT", 1, 1));
    EXPECT_EQ(s.textAt(25, 1, 9), "alpha 23 ") << s.dump();
    EXPECT_EQ(s.cursor(), std::make_pair(3, 1));
    EXPECT_FALSE(s.exited());

    s.type(CloseKeys);
    expectEndsWithZero(s);
}

// ---- What a new user meets --------------------------------------------

TEST(SessionPty, WithoutANameTheWindowIsANewFileNamedNoname) {
    WorkDir dir;
    PtySession s;
    startIn(s, dir, {}, "NONAME");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(s.waitForTextAt(1, 1, " New File", 2000)) << s.dump();
    ASSERT_TRUE(waitStatus(s, 2, "NONAME", 1, 1)) << s.dump();
    quit(s);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(SessionPty, ANameThatDoesNotExistIsANewFileAndLeavesNothingBehind) {
    WorkDir dir;
    PtySession s;
    startIn(s, dir, {"fresh.txt"}, "FRESH.TXT");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(s.waitForTextAt(1, 1, " New File", 2000)) << s.dump();
    ASSERT_TRUE(waitStatus(s, 2, "FRESH.TXT", 1, 1)) << s.dump();
    // The probe that the name can be created has already deleted its file.
    EXPECT_TRUE(dir.entries().empty());
    quit(s);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(SessionPty, AFirstNameThatCannotBeOpenedEndsTheProgramAfterEsc) {
    struct Case {
        const char* what;
        std::string arg;
        std::string message;
    };
    const std::string Denied = " File access denied - Press <Esc> to continue ";
    const std::string Device = "  Cannot read from a device - Press <Esc> to continue ";
    const Case cases[] = {
        {"a folder", "sub", Denied},
        {"a path through a missing folder", "nodir/x.txt", Denied},
        {"a host device by its DOS path", "C:\\DEV\\NULL", Device},
        {"a DOS device name", "NUL", Device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.arg);
        WorkDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        dir.write("locked.txt", "you may look\r\n");
        ASSERT_EQ(chmod(dir.file("locked.txt").c_str(), 0444), 0);
        PtySession s;
        PtyOptions o;
        o.workDir = dir.path;
        ASSERT_TRUE(s.start({peruzBinary(), c.arg}, o));
        ASSERT_TRUE(s.waitForTextAt(1, 1, c.message, StartTimeoutMs)) << s.dump();
        s.waitQuiet(200, 2000);
        // Keys other than Esc are taken and thrown away.
        s.type("x\r");
        s.waitQuiet(100, 2000);
        EXPECT_FALSE(s.exited());
        EXPECT_EQ(s.textAt(1, 1, static_cast<int>(c.message.size())), c.message);
        s.type(Esc);
        // Status 1, and once the terminal is back the name and the message.
        expectEndsWith(s, 1);
        std::string text = c.message.substr(0, c.message.find(" - Press"));
        text = text.substr(text.find_first_not_of(' '));
        EXPECT_TRUE(s.waitForText("peruz: " + c.arg + ": " + text, 2000)) << s.dump();
        EXPECT_GT(s.output().rfind("peruz: " + c.arg), s.output().rfind("\x1b[?1049l"));
        EXPECT_EQ(dir.read("locked.txt"), "you may look\r\n");
        EXPECT_EQ(dir.entries().size(), 2u);
    }
}

TEST(SessionPty, HostNamesOpenAtFullLength) {
    struct Case {
        const char* hostName;
        const char* sibling;  // a file whose name shares the start
        const char* shown;
        bool readOnly;
    } cases[] = {
        {"notes-from-tuesday.txt", "notes-from-monday.txt", "NOTES-FROM-TUESDAY.TXT", false},
        {"notes", "notes.txt", "NOTES.", false},
        {"locked.txt", "locked.txt.old", "LOCKED.TXT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostName);
        WorkDir dir;
        dir.write(c.sibling, "the wrong file\r\n");
        dir.write(c.hostName, "first line of " + std::string(c.hostName) + "\r\nsecond\r\n");
        if (c.readOnly) {
            ASSERT_EQ(chmod(dir.file(c.hostName).c_str(), 0444), 0);
        }
        PtySession s;
        startIn(s, dir, {c.hostName}, c.shown);
        if (HasFatalFailure()) return;
        // A long name covers the start of "(^KQ exits...)", as laid out.
        ASSERT_TRUE(waitStatus(s, 2, c.shown, 1, 1)) << s.dump();
        s.waitQuiet(200, 3000);
        EXPECT_EQ(s.textAt(3, 1, 40), padded("first line of " + std::string(c.hostName), 40)) << s.dump();
        EXPECT_EQ(s.textAt(4, 1, 7), "second ");
        EXPECT_NE(s.textAt(1, 1, 9), " New File");
        quit(s);
        EXPECT_EQ(dir.entries().size(), 2u);
        EXPECT_EQ(dir.read(c.sibling), "the wrong file\r\n");
    }
}

// A working folder whose DOS path is far longer than 64 characters: a name
// from the command line opens there, a copy written by a relative name
// lands there, and ^J^D offers the whole folder for editing.
TEST(SessionPty, ADeepWorkingFolderOpensWritesAndIsOffered) {
    const std::string deep = "projects-2024/customer-reports/quarterly-summaries/a-rather-long-folder-name";
    WorkDir root;
    root.write(deep + "/here.txt", "the right file\r\n");
    root.write(deep + "/h", "not me\r\n");
    PtySession s;
    PtyOptions o;
    o.workDir = root.file(deep);
    ASSERT_TRUE(s.start({peruzBinary(), "here.txt"}, o));
    ASSERT_TRUE(s.waitForTextAt(2, 2, "//PERUZ// Reading HERE.TXT", StartTimeoutMs)) << s.dump();
    s.waitQuiet(300, 3000);
    EXPECT_EQ(s.textAt(3, 1, 15), "the right file ") << s.dump();

    s.type("\x0b\x0e");  // ^K^N
    ASSERT_TRUE(s.waitForTextAt(1, 1, " File Name to Write to:", 3000)) << s.dump();
    s.type("copy.txt\r");
    ASSERT_TRUE(waitStatus(s, 2, "COPY.TXT", 1, 1)) << s.dump();
    EXPECT_EQ(root.read(deep + "/copy.txt"), "the right file\r\n\x1a");

    // The DOS form of the folder, its last 54 characters in the field.
    std::string dos = "C:" + std::filesystem::canonical(root.file(deep)).string();
    for (char& ch : dos) ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_GT(dos.size(), 64u);
    s.type("\x0a\x04");  // ^J^D
    ASSERT_TRUE(s.waitForTextAt(1, 1, " New Drive or Pathname:", 3000)) << s.dump();
    ASSERT_TRUE(s.waitForTextAt(1, 26, dos.substr(dos.size() - 54), 3000)) << s.dump();
    // End, then one folder up: the copy goes to the folder above.
    s.type("\x05\\..\r");
    s.waitQuiet(200, 3000);
    s.type("\x0b\x0e");
    ASSERT_TRUE(s.waitForTextAt(1, 1, " File Name to Write to:", 3000)) << s.dump();
    s.type("copy2.txt\r");
    ASSERT_TRUE(waitStatus(s, 2, "COPY2.TXT", 1, 1)) << s.dump();
    quit(s);
    EXPECT_EQ(root.read("projects-2024/customer-reports/quarterly-summaries/copy2.txt"), "the right file\r\n\x1a");
    EXPECT_EQ(root.read(deep + "/h"), "not me\r\n");
    EXPECT_FALSE(root.exists(deep + "/copy2.txt"));
}

// ---- Moving ------------------------------------------------------------

TEST(SessionPty, MovesThroughATextWithTheKeysOfAnXterm) {
    WorkDir dir;
    // 100 lines; line 2 is 120 characters long.
    std::string longLine;
    for (int i = 0; i < 12; ++i) longLine += "0123456789";
    std::string text;
    for (int i = 1; i <= 100; ++i) text += (i == 2 ? longLine : "line " + std::to_string(i)) + "\r\n";
    dir.write("hundred.txt", text);
    PtySession s;
    startIn(s, dir, {"hundred.txt"}, "HUNDRED.TXT");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitStatus(s, 2, "HUNDRED.TXT", 1, 1)) << s.dump();
    s.waitQuiet(300, 3000);

    // Down x30 in one burst: the cursor reaches the last row after 22 and
    // the view scrolls by 8.
    std::string downs;
    for (int i = 0; i < 30; ++i) downs += cursorKey(s, 'B');
    s.type(downs);
    ASSERT_TRUE(waitStatus(s, 2, "HUNDRED.TXT", 31, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.textAt(3, 1, 8), "line 9  ") << s.dump();
    EXPECT_EQ(s.textAt(25, 1, 8), "line 31 ");
    EXPECT_EQ(s.cursor(), std::make_pair(25, 1));

    struct Step {
        const char* key;
        std::string bytes;
        int line;
        int col;
        const char* topRow;     // the text on screen row 3
        int cursorRow;
    } steps[] = {
        {"PgDn", "\x1b[6~", 53, 1, "line 31 ", 25},
        {"Ctrl-PgDn", "\x1b[6;5~", 101, 1, "line 79 ", 25},
        {"Ctrl-PgUp", "\x1b[5;5~", 1, 1, "line 1  ", 3},
        {"End", cursorKey(s, 'F'), 1, 7, "line 1  ", 3},
        {"Down", cursorKey(s, 'B'), 2, 7, "line 1  ", 4},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.key);
        s.type(st.bytes);
        ASSERT_TRUE(waitStatus(s, 2, "HUNDRED.TXT", st.line, st.col)) << s.dump();
        s.waitQuiet(200, 3000);
        EXPECT_EQ(s.textAt(3, 1, 8), st.topRow) << s.dump();
        EXPECT_EQ(s.cursor(), std::make_pair(st.cursorRow, st.col));
    }

    // End on the long line: column 121 is past the screen's 80, so the
    // view moves sideways until the cursor stands in column 80.
    s.type(cursorKey(s, 'F'));
    ASSERT_TRUE(waitStatus(s, 2, "HUNDRED.TXT", 2, 121)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.rowText(4), longLine.substr(41) + " ") << s.dump();
    EXPECT_EQ(s.rowText(3), std::string(80, ' '));   // "line 1" lies left of the view
    EXPECT_EQ(s.cursor(), std::make_pair(4, 80));
    // Home brings the view back.
    s.type(cursorKey(s, 'H'));
    ASSERT_TRUE(waitStatus(s, 2, "HUNDRED.TXT", 2, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.rowText(4), longLine.substr(0, 80)) << s.dump();
    EXPECT_EQ(s.textAt(3, 1, 8), "line 1  ");
    EXPECT_EQ(s.cursor(), std::make_pair(4, 1));
    quit(s);
}

// ^K^H typed as Ctrl-K Ctrl-H (bytes 0B 08) hides the block and shows it
// again, as ^K H does.
TEST(SessionPty, CtrlKCtrlHHidesAndShowsTheBlock) {
    WorkDir dir;
    dir.write("blk.txt", "alpha\nbeta\ngamma\n");
    PtySession s;
    startIn(s, dir, {"blk.txt"}, "BLK.TXT");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitStatus(s, 2, "BLK.TXT", 1, 1)) << s.dump();
    s.type("\x0b\x02\x18\x18\x0b\x0b");  // ^K^B, down twice, ^K^K: lines 1 and 2
    ASSERT_TRUE(waitStatus(s, 2, "BLK.TXT", 3, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    auto plain = [&](int row) { return s.pcForeground(row, 2) == 14 && s.pcBackground(row, 2) == 1; };
    EXPECT_FALSE(plain(3)) << s.dump();
    EXPECT_TRUE(plain(5));
    const bool expected[] = {true, false, true};  // hidden, shown, hidden
    for (bool hidden : expected) {
        s.type("\x0b\x08");
        EXPECT_TRUE(waitUntil(s, [&] { return plain(3) == hidden; }, 3000)) << s.dump();
        EXPECT_EQ(plain(4), hidden);
    }
    s.type("\x0bh");
    EXPECT_TRUE(waitUntil(s, [&] { return !plain(3); }, 3000)) << s.dump();
    quit(s);
}

// Under a data or address-space limit the program starts, reads what fits
// of a text too big for it, says so once, and goes on working: find,
// write, quit. (The sanitizers' shadow memory cannot live under such limits.)
#if defined(__SANITIZE_ADDRESS__)
#define PERUZ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PERUZ_UNDER_ASAN 1
#endif
#endif

TEST(SessionPty, UnderAMemoryLimitReadsWhatFitsAndGoesOn) {
#ifdef PERUZ_UNDER_ASAN
    GTEST_SKIP() << "no memory limits under the address sanitizer";
#endif
    WorkDir dir;
    std::string text;
    for (int i = 1; text.size() < (24u << 20); ++i) text += "line " + std::to_string(i) + " of a text that does not fit\n";
    dir.write("big.txt", text);
    const char* limits[] = {"ulimit -d 20480", "ulimit -v 40960"};
    for (const char* limit : limits) {
        SCOPED_TRACE(limit);
        std::filesystem::remove(dir.file("out.txt"));
        PtySession s;
        PtyOptions o;
        o.workDir = dir.path;
        ASSERT_TRUE(s.start({"/bin/sh", "-c", std::string(limit) + " && exec " + shellQuote(peruzBinary()) + " big.txt"}, o));
        const std::string full = "  Insufficient memory - Press <Esc> to continue";
        ASSERT_TRUE(s.waitForTextAt(1, 1, full, StartTimeoutMs)) << s.dump();
        s.type(Esc);
        ASSERT_TRUE(waitStatus(s, 2, "BIG.TXT", 1, 1)) << s.dump();
        s.waitQuiet(300, 3000);
        EXPECT_EQ(s.rowText(1), std::string(80, ' ')) << "said more than once\n" << s.dump();
        EXPECT_EQ(s.textAt(3, 1, 12), "line 1 of a ");

        s.type("\x11\x06");  // ^Q^F
        ASSERT_TRUE(s.waitForTextAt(1, 1, " Search for:", 3000)) << s.dump();
        s.type("zebra\r\r");
        ASSERT_TRUE(s.waitForTextAt(1, 1, "  Not found", 5000)) << s.dump();
        s.type(Esc);
        s.waitQuiet(200, 3000);
        s.type("\x0b\x0e");  // ^K^N
        ASSERT_TRUE(s.waitForTextAt(1, 1, " File Name to Write to:", 3000)) << s.dump();
        s.type("out.txt\r");
        ASSERT_TRUE(waitStatus(s, 2, "OUT.TXT", 1, 1, 8000)) << s.dump();
        // What was read is written back: whole lines from the start.
        std::string out = dir.read("out.txt");
        EXPECT_GT(out.size(), 1u << 20);
        EXPECT_LT(out.size(), text.size());
        EXPECT_EQ(text.compare(0, out.size(), out), 0);
        EXPECT_EQ(out.back(), '\n');
        quit(s);
    }
}

// ---- Find, go to line, write ------------------------------------------

TEST(SessionPty, FindLandsAfterTheMatchAndShowsItInTheStatusColours) {
    WorkDir dir;
    std::string text = numberedLines("plain", 10) + "here is the needle in line 11\r\n" + numberedLines("tail", 5);
    dir.write("hay.txt", text);
    PtySession s;
    startIn(s, dir, {"hay.txt"}, "HAY.TXT");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitStatus(s, 2, "HAY.TXT", 1, 1)) << s.dump();
    s.waitQuiet(300, 3000);

    s.type("\x11\x06");  // ^Q^F
    ASSERT_TRUE(s.waitForTextAt(1, 1, " Search for:", 3000)) << s.dump();
    s.type("needle\r");
    ASSERT_TRUE(s.waitForTextAt(1, 1, " Options (UBWL):", 3000)) << s.dump();
    s.type("\r");
    // "needle" stands in columns 13 to 18 of line 11, on screen row 13.
    ASSERT_TRUE(waitStatus(s, 2, "HAY.TXT", 11, 19)) << s.dump();
    s.waitQuiet(300, 3000);
    EXPECT_EQ(s.textAt(13, 1, 29), "here is the needle in line 11") << s.dump();
    EXPECT_EQ(s.cursor(), std::make_pair(13, 19));
    for (int col = 12; col <= 19; ++col) {
        bool inMatch = col >= 13 && col <= 18;
        SCOPED_TRACE("column " + std::to_string(col));
        EXPECT_EQ(s.pcForeground(13, col), inMatch ? 8 : 14) << pcColourName(s.pcForeground(13, col));
        EXPECT_EQ(s.pcBackground(13, col), inMatch ? 3 : 1) << pcColourName(s.pcBackground(13, col));
    }
    // The next key ends the highlight and is handled as usual (Home).
    s.type(cursorKey(s, 'H'));
    ASSERT_TRUE(waitStatus(s, 2, "HAY.TXT", 11, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.pcForeground(13, 13), 14);
    EXPECT_EQ(s.pcBackground(13, 13), 1);
    quit(s);
}

TEST(SessionPty, GoToLineMakesTheLineTheTopOfTheWindow) {
    WorkDir dir;
    dir.write("lines.txt", numberedLines("row", 100));
    PtySession s;
    startIn(s, dir, {"lines.txt"}, "LINES.TXT");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitStatus(s, 2, "LINES.TXT", 1, 1)) << s.dump();
    s.waitQuiet(300, 3000);
    s.type("\x0a\x0c");  // ^J^L
    ASSERT_TRUE(s.waitForTextAt(1, 1, " Go to Line number:  1", 3000)) << s.dump();
    s.type("50\r");
    ASSERT_TRUE(waitStatus(s, 2, "LINES.TXT", 50, 1)) << s.dump();
    s.waitQuiet(200, 3000);
    EXPECT_EQ(s.textAt(3, 1, 7), "row 50 ") << s.dump();
    EXPECT_EQ(s.textAt(25, 1, 7), "row 72 ");
    EXPECT_EQ(s.cursor(), std::make_pair(3, 1));
    quit(s);
}

TEST(SessionPty, WriteCopiesTheWindowWithCrLfAndAnEndMark) {
    WorkDir dir;
    std::string text = "first\r\n  indented   \r\n\r\nlast\r\n";
    dir.write("src.txt", text);
    PtySession s;
    startIn(s, dir, {"src.txt"}, "SRC.TXT");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitStatus(s, 2, "SRC.TXT", 1, 1)) << s.dump();
    s.waitQuiet(300, 3000);
    s.type("\x0b\x0e");  // ^K^N
    ASSERT_TRUE(s.waitForTextAt(1, 1, " File Name to Write to:", 3000)) << s.dump();
    s.type("out.txt\r");
    // The window takes the new name once the copy is written.
    ASSERT_TRUE(waitStatus(s, 2, "OUT.TXT", 1, 1)) << s.dump();
    ASSERT_TRUE(dir.exists("out.txt"));
    // Trailing blanks are dropped; the reader's final empty line adds the
    // last CR LF; 1Ah follows the text.
    EXPECT_EQ(dir.read("out.txt"), "first\r\n  indented\r\n\r\nlast\r\n\x1a");
    EXPECT_EQ(dir.read("src.txt"), text);
    quit(s);
}

// A text is written back with the line break it was read with: an LF file
// as it was, a DOS file (CR LF, ended by 1Ah) as it was; in a CR LF text a
// lone LF is a character of its line, in an LF text so is a CR before LF.
TEST(SessionPty, LfCrLfAndMixedTextsAreWrittenBackByteForByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string row3, row4;  // the first two lines on the screen
    };
    const Case cases[] = {
        {"LF", "first\n\tsecond\n\nlast line\n", "first", "Isecond"},
        {"CR LF", "first\r\nsecond\r\n\r\nlast\r\n\x1a", "first", "second"},
        {"CR LF with a lone LF", "first\r\nsec\nond\r\nlast\r\n\x1a", "first", "secJond"},
        {"LF with a CR LF", "first\nsec\r\nond\n", "first", "secM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        dir.write("src.txt", c.bytes);
        PtySession s;
        startIn(s, dir, {"src.txt"}, "SRC.TXT");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitStatus(s, 2, "SRC.TXT", 1, 1)) << s.dump();
        EXPECT_TRUE(s.waitForTextAt(4, 1, padded(c.row4, 10), 3000)) << s.dump();
        EXPECT_EQ(s.textAt(3, 1, 10), padded(c.row3, 10));
        s.waitQuiet(300, 3000);
        s.type("\x0b\x0e");  // ^K^N
        ASSERT_TRUE(s.waitForTextAt(1, 1, " File Name to Write to:", 3000)) << s.dump();
        s.type("out.txt\r");
        ASSERT_TRUE(waitStatus(s, 2, "OUT.TXT", 1, 1)) << s.dump();
        EXPECT_EQ(dir.read("out.txt"), c.bytes);
        quit(s);
    }
}

}  // namespace
