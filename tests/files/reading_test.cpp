// Reading files into a window: how bytes become lines across fills, the
// stop mark, the failures of opening, running out of memory half way, and
// a second view of a text that is already open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "files/file_test_support.h"
#include "files/files.h"
#include "install/install.h"
#include "install/layout.h"
#include "platform/runtime.h"
#include "search/primitives.h"
#include "state/global_state.h"
#include "windows/windows.h"

namespace {

// What the reader must make of the bytes: lines end at the line break, the
// text ends at the first 1Ah, every line is cut into pieces of 998; the
// read lands in an empty window, so an empty text leaves its one line, and
// the empty part split off at the cursor follows the last line read.
std::vector<std::string> expectedLines(std::string bytes, const std::string& lineBreak = "\r\n") {
    size_t stop = bytes.find('\x1A');
    if (stop != std::string::npos) bytes.resize(stop);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t e = bytes.find(lineBreak, pos);
        size_t end = e == std::string::npos ? bytes.size() : e;
        std::string seg = bytes.substr(pos, end - pos);
        if (seg.empty()) out.emplace_back();
        for (size_t i = 0; i < seg.size(); i += 998) out.push_back(seg.substr(i, 998));
        pos = e == std::string::npos ? bytes.size() : e + lineBreak.size();
    }
    if (out.empty()) out.emplace_back();
    out.emplace_back();
    return out;
}

// A line of n characters that shows where each piece came from.
std::string pattern(size_t n, char seed = 'a') {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('!' + (seed + i * 7) % 90));
    return s;
}

class Reading : public FileTest {
protected:
    // Writes the bytes as d:\t.txt and opens them into the start-up window.
    std::vector<std::string> readBytes(const std::string& bytes) {
        dir.write("t.txt", bytes);
        openFileInWindow("D:\\T.TXT");
        return textLines(globalState.currentWindow);
    }
};

TEST_F(Reading, BytesBecomeLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string cut998 = pattern(998);
    const std::string long2000 = pattern(2000);
    const Case cases[] = {
        {"empty file", "", {"", ""}},
        {"ends with CR LF", "A\r\nB\r\n", {"A", "B", ""}},
        {"last line unfinished", "A\r\nB", {"A", "B", ""}},
        {"lone CR and LF kept", "X\r\nA\rB\nC", {"X", "A\rB\nC", ""}},
        {"empty lines", "\r\n\r\nX\r\n", {"", "", "X", ""}},
        {"tabs and NUL kept", std::string("a\tb\0c\r\n", 7), {std::string("a\tb\0c", 5), ""}},
        {"998 stays whole", cut998 + "\r\n", {cut998, ""}},
        {"999 is cut", pattern(999) + "\r\n", {pattern(999).substr(0, 998), pattern(999).substr(998), ""}},
        {"2000 is cut twice",
         long2000 + "\r\nZ",
         {long2000.substr(0, 998), long2000.substr(998, 998), long2000.substr(1996), "Z", ""}},
        {"1996 gives no empty piece", pattern(1996) + "\r\n", {pattern(1996).substr(0, 998), pattern(1996).substr(998), ""}},
        {"text ends at 1Ah", "A\r\nB\x1A" "C\r\n", {"A", "B", ""}},
        {"first byte 1Ah", "\x1A" "ABC\r\n", {"", ""}},
        {"1Ah right after a line break", "A\r\n\x1A", {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        EXPECT_EQ(readBytes(c.bytes), c.lines);
        EXPECT_FALSE(globalState.commandFailed);
    }
}

TEST_F(Reading, CarriesAcrossFills) {
    // 40 lines of 100 characters fill 4080 bytes of the first fill.
    std::string head;
    for (int i = 0; i < 40; ++i) head += pattern(100, static_cast<char>(i)) + "\r\n";
    ASSERT_EQ(head.size(), 4080u);
    struct Case {
        const char* name;
        std::string tail;
    };
    const Case cases[] = {
        // CR is byte 4096, LF the first byte of the next fill.
        {"CR LF split across fills", pattern(15) + "\r\nZ"},
        // A line from byte 4081 that ends in the second fill is joined.
        {"unfinished line carried", pattern(500) + "\r\nZ\r\n"},
        // The CR alone ends the first fill and the file.
        {"CR as the last byte", pattern(15) + "\r"},
        // The carried line is longer than 998 and is cut where it began.
        {"long line carried", pattern(2500) + "\r\n"},
        {"stop mark in the carried part's fill", pattern(30) + "\x1A" + "rest\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        EXPECT_EQ(readBytes(head + c.tail), expectedLines(head + c.tail));
    }

    // A line long enough to be cut before the end of the buffer is cut every
    // 998 characters, also where the cut pieces meet the next fill.
    start(ScriptOptions{});
    std::string big = pattern(5000) + "\r\nEND\r\n";
    std::vector<std::string> lines = readBytes(big);
    ASSERT_EQ(lines.size(), 8u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)].size(), 998u);
    EXPECT_EQ(lines[5], pattern(5000).substr(4990));
    EXPECT_EQ(lines, expectedLines(big));
}

TEST_F(Reading, MixedTextOverManyFills) {
    std::mt19937 rng(12345);
    const size_t lengths[] = {0, 1, 2, 40, 80, 120, 997, 998, 999, 1000, 1996, 1997, 2500};
    std::string bytes;
    while (bytes.size() < 60000) {
        size_t n = rng() % 3 == 0 ? lengths[rng() % 13] : rng() % 130;
        std::string s = pattern(n, static_cast<char>(rng() % 50));
        if (rng() % 17 == 0 && !s.empty()) s[rng() % s.size()] = '\r';
        if (rng() % 19 == 0 && !s.empty()) s[rng() % s.size()] = '\n';
        bytes += s + "\r\n";
    }
    bytes += pattern(77);
    EXPECT_EQ(readBytes(bytes), expectedLines(bytes));
}

TEST_F(Reading, LinesGetOneSpareColumnAndTheWindowStartsAtTheTop) {
    GlobalState& g = globalState;
    readBytes("first\r\nsecond line\r\nx\r\nlast");
    WindowDesc* w = g.currentWindow;
    EXPECT_EQ(w->fileName, "D:\\T.TXT");
    EXPECT_EQ(w->topLine, w->curLine);
    EXPECT_EQ(prevLine(w->topLine), nullptr);
    EXPECT_EQ(w->cursorCol, 1);
    EXPECT_EQ(w->cursorRow, 1);
    EXPECT_EQ(w->lineNumber, 1u);
    LineDesc* second = nextLine(w->topLine);
    EXPECT_EQ(second->capacity, 12u);          // "second line" and one blank
    EXPECT_EQ(nextLine(second)->capacity, 2u);     // "x"
    EXPECT_EQ(nextLine(nextLine(second))->capacity, 5u);
    EXPECT_EQ(g.memoryReserve, 4000);
    EXPECT_FALSE(g.exactCapacity);
    EXPECT_TRUE(g.repaintAll);
}

TEST_F(Reading, OneByteLineBreakReadsLfLines) {
    uint8_t* area = screenArea();
    area[LineBreakOffset] = 1;
    area[LineBreakOffset + 1] = 0x0A;
    ASSERT_EQ(installedLineBreak(), "\n");
    std::string lf;
    for (int i = 0; i < 120; ++i) lf += pattern(static_cast<size_t>(i * 13 % 150), static_cast<char>(i)) + "\n";
    lf += "a\rb\n" + pattern(1500) + "\nend";
    EXPECT_EQ(readBytes(lf), expectedLines(lf, "\n"));
}

// Each text takes its line break at the file's first LF: after a CR a CR LF
// text, otherwise an LF text; a file without LF keeps the installed break.
TEST_F(Reading, TheFirstLfDecidesTheTextsLineBreak) {
    struct Case {
        const char* name;
        std::string bytes;
        TextBreak kind;
        const char* cutAt;  // the break the lines must be cut at
    };
    const std::string noLf = pattern(4095);  // one fill less a byte, no LF in it
    const Case cases[] = {
        {"LF text", "one\ntwo\n\nlast", TextBreak::Lf, "\n"},
        {"first LF at byte 1", "\nA\r\nB", TextBreak::Lf, "\n"},
        {"CR kept before a later LF", "A\nB\r\nC\r", TextBreak::Lf, "\n"},
        {"lone LF kept in a CR LF text", "A\r\nB\nC\r\n", TextBreak::CrLf, "\r\n"},
        {"no LF at all", "A\rB\rC", TextBreak::Installed, "\r\n"},
        {"LF after the stop mark unseen", "A\rB\x1A\n", TextBreak::Installed, "\r\n"},
        {"LF line of 999 cut", pattern(999) + "\n" + pattern(998) + "\nZ", TextBreak::Lf, "\n"},
        // The CR is byte 4096, the last of the first fill; the LF opens the next.
        {"CR at 4096, LF at 4097", noLf + "\r\nZ\nY\r\n", TextBreak::CrLf, "\r\n"},
        {"LF at 4097 after no CR", noLf + "x\nZ\r\nY", TextBreak::Lf, "\n"},
        {"LF at 4096 after a CR", pattern(4094) + "\r\nZ\n", TextBreak::CrLf, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        EXPECT_EQ(readBytes(c.bytes), expectedLines(c.bytes, c.cutAt));
        EXPECT_EQ(globalState.currentWindow->lineBreak, c.kind);
    }
}

TEST_F(Reading, TheInstalledBreakDecidesAloneUnlessCrLfOrLf) {
    struct Case {
        const char* name;
        std::string installed;
        std::string bytes;
        TextBreak kind;
        const char* cutAt;
    };
    const Case cases[] = {
        {"LF installed, CR LF file", "\n", "A\r\nB\nC\r\n", TextBreak::CrLf, "\r\n"},
        {"LF installed, no LF", "\n", "A\rB", TextBreak::Installed, "\n"},
        {"CR installed", "\r", "A\nB\rC\r\nD", TextBreak::Installed, "\r"},
        {"two other bytes", "\n\r", "A\n\rB\nC\r\n", TextBreak::Installed, "\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        uint8_t* area = screenArea();
        area[LineBreakOffset] = static_cast<uint8_t>(c.installed.size());
        for (size_t i = 0; i < c.installed.size(); ++i) area[LineBreakOffset + 1 + i] = static_cast<uint8_t>(c.installed[i]);
        EXPECT_EQ(readBytes(c.bytes), expectedLines(c.bytes, c.cutAt));
        EXPECT_EQ(globalState.currentWindow->lineBreak, c.kind);
    }
}

TEST_F(Reading, OpenFailures) {
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    mkdir((dir.path + "/folder").c_str(), 0755);
    dir.write("secret.txt", "x");
    const Case cases[] = {
        {"NUL in a folder", "D:\\NUL", "  Cannot read from a device"},
        {"NUL with extension", "D:\\NUL.TXT", "  Cannot read from a device"},
        {"host device", "C:\\DEV\\NULL", "  Cannot read from a device"},
        {"folder", "D:\\FOLDER", " File access denied"},
        {"missing path", "D:\\NOSUCH\\X.TXT", " File access denied"},
        {"wildcard", "D:\\X*.TXT", " File access denied"},
        {"missing drive", "Q:\\X.TXT", " File access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        LineDesc* before = globalState.currentWindow->topLine;
        scriptKeys("\x1b");
        openFileInWindow(c.path);
        EXPECT_TRUE(globalState.commandFailed);
        EXPECT_EQ(messageRow().rfind(std::string(c.message) + " -", 0), 0u) << messageRow();
        EXPECT_EQ(globalState.currentWindow->topLine, before);
        EXPECT_EQ(nextLine(globalState.currentWindow->topLine), nullptr);
        EXPECT_TRUE(scriptUsedUp());
    }
    EXPECT_FALSE(dir.exists("x*.txt"));
    EXPECT_FALSE(dir.exists("folder/nul"));
}

TEST_F(Reading, NewNameShowsNewFileAndCreatesNothing) {
    GlobalState& g = globalState;
    openFileInWindow("D:\\NEW.TXT");
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(g.currentWindow->fileName, "D:\\NEW.TXT");
    EXPECT_EQ(messageRow().rfind(" New File ", 0), 0u) << messageRow();
    EXPECT_GE(scriptDelayTotal(), 1500);  // the start-up's own notice paused too
    EXPECT_EQ(textLines(g.currentWindow), std::vector<std::string>{""});
    EXPECT_FALSE(dir.exists("new.txt"));
    EXPECT_FALSE(dir.exists("NEW.TXT"));
    EXPECT_EQ(g.messageColumn, 1);  // the image is blank again
}

TEST_F(Reading, NewFileNoticeEndsAtAKey) {
    int before = scriptDelayTotal();
    scriptKeys("x");
    openFileInWindow("D:\\NEW.TXT");
    EXPECT_LT(scriptDelayTotal() - before, 1500);
    EXPECT_FALSE(globalState.commandFailed);
}

TEST_F(Reading, EmptyNameIsNonameAndTouchesNoFile) {
    GlobalState& g = globalState;
    openFileInWindow("");
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(g.currentWindow->fileName, "NONAME");
    EXPECT_EQ(messageRow().rfind(" New File ", 0), 0u) << messageRow();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(Reading, AbortBeforeOpeningFails) {
    GlobalState& g = globalState;
    g.abortRequested = true;
    dir.write("t.txt", "A\r\n");
    openFileInWindow("D:\\T.TXT");
    EXPECT_TRUE(g.commandFailed);
    EXPECT_EQ(g.currentWindow->fileName, "NONAME");
}

TEST_F(Reading, CriticalErrorOnOpenShowsMessage128) {
    // The device test opens and closes the file; the open after it finds
    // the drive not ready.
    dir.write("t.txt", "A\r\n");
    dosTestFailCall(ENXIO, 2);
    scriptKeys("\x1b");
    openFileInWindow("D:\\T.TXT");
    EXPECT_TRUE(globalState.commandFailed);
    EXPECT_EQ(messageRow().rfind("  DOS critical error - Device not ready -", 0), 0u) << messageRow();
    EXPECT_EQ(ioStatus(), 0);  // the note was consumed
    EXPECT_EQ(textLines(globalState.currentWindow), std::vector<std::string>{""});
}

TEST_F(Reading, FailingDiskAtEveryCall) {
    // Three fills; the failure hits each host call of the open in turn.
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += pattern(98, static_cast<char>(i)) + "\r\n";
    dir.write("t.txt", bytes);
    const std::vector<std::string> all = expectedLines(bytes);
    GlobalState& g = globalState;
    bool sawSuccess = false;
    bool sawFailure = false;
    for (int skip = 0; skip < 12; ++skip) {
        SCOPED_TRACE(skip);
        start(ScriptOptions{});
        const DosHandle freeBefore = firstFreeHandle();
        dosTestFailCall(EIO, skip);
        escWhenWaiting();
        openFileInWindow("D:\\T.TXT");
        dosTestFailCall(0);
        EXPECT_EQ(g.memoryReserve, 4000);
        EXPECT_FALSE(g.exactCapacity);
        std::vector<std::string> lines = textLines(g.currentWindow);
        if (g.commandFailed) {
            sawFailure = true;
            EXPECT_EQ(messageRow().rfind("  DOS critical error - Device not ready -", 0), 0u) << messageRow();
            // The lines read so far, then the part split off at the cursor;
            // with none read, the two empty halves of the cursor line.
            ASSERT_FALSE(lines.empty());
            lines.pop_back();
            if (lines == std::vector<std::string>{""}) lines.clear();
            ASSERT_LE(lines.size(), all.size());
            EXPECT_TRUE(std::equal(lines.begin(), lines.end(), all.begin()));
        } else {
            // A failing close at the end is not examined at once; its note
            // waits for the next status check.
            EXPECT_EQ(lines, all);
            if (ioStatus() == 0) sawSuccess = true;
        }
        // A failing close leaves a note that makes the next good open look
        // failed; the handle that open got is closed all the same.
        EXPECT_EQ(firstFreeHandle(), freeBefore);
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSuccess);
}

TEST_F(Reading, OutOfMemoryHalfWayKeepsWhatFitted) {
    ScriptOptions small;
    small.arenaBytes = 96 * 1024;
    start(small);
    GlobalState& g = globalState;
    std::string bytes;
    for (int i = 0; i < 4000; ++i) bytes += pattern(60, static_cast<char>(i)) + "\r\n";
    dir.write("big.txt", bytes);
    escWhenWaiting();
    openFileInWindow("D:\\BIG.TXT");
    EXPECT_TRUE(scriptUsedUp());  // message 35 was shown once and acknowledged
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(g.memoryReserve, 4000);
    EXPECT_FALSE(g.exactCapacity);
    std::vector<std::string> lines = textLines(g.currentWindow);
    std::vector<std::string> all = expectedLines(bytes);
    ASSERT_GT(lines.size(), 100u);
    ASSERT_LT(lines.size(), all.size());
    EXPECT_EQ(lines.back(), "");
    lines.pop_back();
    EXPECT_EQ(lines, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(lines.size())));
    // The raised reserve left room above the normal one.
    EXPECT_TRUE(hasRoom(1000));
}

TEST_F(Reading, AbortKeyDuringReadingFails) {
    GlobalState& g = globalState;
    std::string bytes;
    for (int i = 0; i < 500; ++i) bytes += pattern(60) + "\r\n";
    dir.write("t.txt", bytes);
    g.abortArmed = true;
    scriptKeys(std::string(1, static_cast<char>(g.abortKey)));
    escWhenWaiting();
    openFileInWindow("D:\\T.TXT");
    EXPECT_TRUE(g.commandFailed);
    EXPECT_TRUE(g.abortRequested);
    EXPECT_EQ(g.memoryReserve, 4000);
    EXPECT_FALSE(g.exactCapacity);
}

TEST_F(Reading, DeviceAndExistenceTests) {
    dir.write("here.txt", "x");
    dir.write("ro.txt", "x");
    chmod((dir.path + "/ro.txt").c_str(), 0444);
    EXPECT_TRUE(isDevice("D:\\NUL"));
    EXPECT_TRUE(isDevice("CON"));
    EXPECT_TRUE(isDevice("C:\\DEV\\NULL"));
    EXPECT_FALSE(isDevice("D:\\HERE.TXT"));
    EXPECT_FALSE(isDevice("D:\\MISSING.TXT"));
    EXPECT_TRUE(fileExists("D:\\HERE.TXT"));
    EXPECT_FALSE(fileExists("D:\\MISSING.TXT"));
    EXPECT_FALSE(fileExists("D:\\NUL"));
    EXPECT_FALSE(fileExists("D:\\RO.TXT"));  // it does not open for writing
    EXPECT_EQ(ioStatus(), 0);

    // A critical error noted earlier makes a good open count as failed;
    // the handle it got is closed all the same.
    const DosHandle freeBefore = firstFreeHandle();
    criticalError.occurred = 1;
    EXPECT_FALSE(isDevice("D:\\HERE.TXT"));
    EXPECT_EQ(firstFreeHandle(), freeBefore);
    dosTestFailCall(EIO, 1);  // the close in the device test fails
    EXPECT_FALSE(fileExists("D:\\HERE.TXT"));
    EXPECT_EQ(firstFreeHandle(), freeBefore);
}

// Two windows in the ring, the second current, both counted as open.
class Sharing : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        GlobalState& g = globalState;
        dir.write("a.txt", "one\r\ntwo\r\nthree\r\n");
        openFileInWindow("D:\\A.TXT");
        ASSERT_FALSE(g.commandFailed);
        g.windowCount = 1;
        top = g.currentWindow;
        splitWindow(1);
        ASSERT_FALSE(g.commandFailed);
        selectWindow(2);
        below = g.currentWindow;
        ASSERT_NE(top, below);
    }
    WindowDesc* top = nullptr;
    WindowDesc* below = nullptr;
};

TEST_F(Sharing, SameNameSharesTheTextAndReadsNothing) {
    GlobalState& g = globalState;
    top->topLine = nextLine(top->topLine);
    top->curLine = nextLine(top->topLine);
    top->cursorRow = 2;
    top->cursorCol = 3;
    top->leftCol = 2;
    top->lineBreak = TextBreak::Lf;
    std::filesystem::remove(dir.path + "/a.txt");  // nothing may be read again
    openFileInWindow("D:\\A.TXT");
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(below->textId, top->textId);
    EXPECT_EQ(below->fileName, "D:\\A.TXT");
    EXPECT_EQ(below->topLine, top->topLine);
    EXPECT_EQ(below->curLine, top->topLine);
    EXPECT_EQ(below->cursorRow, 1);
    EXPECT_EQ(below->cursorCol, 1);
    EXPECT_EQ(below->leftCol, 2);
    EXPECT_EQ(below->lineBreak, TextBreak::Lf);
    EXPECT_TRUE(textShared(below));
}

TEST_F(Sharing, OnlyAnExactNameAndNeverNonameIsShared) {
    EXPECT_FALSE(shareOpenText("d:\\a.txt"));
    top->fileName = "NONAME";
    EXPECT_FALSE(shareOpenText("NONAME"));
    top->fileName = "D:\\A.TXT";
    globalState.windowCount = 0;
    EXPECT_FALSE(shareOpenText("D:\\A.TXT"));
    globalState.windowCount = 1;
    EXPECT_TRUE(shareOpenText("D:\\A.TXT"));
    EXPECT_EQ(below->textId, top->textId);
}

TEST_F(Sharing, AdoptingFreesTheOldTextUnlessShared) {
    // below's own one-line text goes; top's stays when below adopts it.
    uint64_t before = freeMemory();
    adoptText(top, below);
    EXPECT_GT(freeMemory(), before);
    EXPECT_EQ(textLines(below), textLines(top));
    // Adopting again, now that both show one text, frees nothing.
    before = freeMemory();
    adoptText(top, below);
    EXPECT_EQ(freeMemory(), before);
    EXPECT_EQ(textLines(top), (std::vector<std::string>{"one", "two", "three", ""}));
}

}  // namespace

namespace {

using OpenCommand = FileTest;

TEST_F(OpenCommand, TypedNameOpensInANewWindowAndIsOfferedAgain) {
    GlobalState& g = globalState;
    setInstalledDefaultExtension("TXT");
    dir.write("readme.txt", "alpha\r\nbeta\r\n");
    runKeys(ctrl('O') + ctrl('A') + "readme\r");
    ASSERT_FALSE(g.commandFailed);
    EXPECT_EQ(g.currentWindow->fileName, "D:\\README.TXT");
    EXPECT_EQ(g.lastOpenName, "D:\\README.TXT");
    EXPECT_EQ(textLines(g.currentWindow), (std::vector<std::string>{"alpha", "beta", ""}));
    EXPECT_EQ(screenRowText(g.currentWindow->firstTextRow).substr(0, 6), "alpha ");

    // The same name again: a second view of the one text, nothing read.
    std::filesystem::remove(dir.path + "/readme.txt");
    WindowDesc* first = g.currentWindow;
    runKeys(ctrl('O') + ctrl('A') + "\r");
    EXPECT_FALSE(g.commandFailed);
    EXPECT_NE(g.currentWindow, first);
    EXPECT_EQ(g.currentWindow->textId, first->textId);
    EXPECT_EQ(g.windowCount, 3);
}

}  // namespace
