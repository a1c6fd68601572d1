// Writing a window's text or the block to a file: the bytes written, the
// overwrite question, the BAK backup, devices, the names the prompts offer,
// texts that take several buffer blocks, and the failures of a full disk,
// a write error, the abort key, a read-only target and a backup that
// cannot be made, none of which may cost a byte of the files there were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/file_test_support.h"
#include "files/files.h"
#include "install/install.h"
#include "install/layout.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "windows/windows.h"

namespace {

const std::string WriteWindowKeys = "\x0b\x0e";  // ^K^N
const std::string WriteBlockKeys = "\x0b\x17";   // ^K^W
const std::string BlockBeginKeys = "\x0b\x02";   // ^K^B
const std::string BlockEndKeys = "\x0b\x0b";     // ^K^K

// Keys that put the cursor on line and column of the text, from its top.
std::string cursorTo(int line, int col) {
    return "\x11\x12" + std::string(static_cast<size_t>(line - 1), '\x18') + std::string(static_cast<size_t>(col - 1), '\x04');
}

std::string markBlock(int beginLine, int beginCol, int endLine, int endCol) {
    return cursorTo(beginLine, beginCol) + BlockBeginKeys + cursorTo(endLine, endCol) + BlockEndKeys;
}

// The lines joined by CR LF and ended with 1Ah, trailing blanks dropped.
std::string fileBytes(const std::vector<std::string>& lines, const std::string& lineBreak = "\r\n") {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += lineBreak;
        out += lines[i].substr(0, lines[i].find_last_not_of(' ') + 1);
    }
    return out + '\x1a';
}

std::string pattern(size_t n, char seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('!' + (seed + i * 7) % 90));
    return s;
}

// Runs the keys; when the program stops to wait for a key the script does
// not give, the message line it waited with, else "".
std::string waitingFor(const std::string& keys) {
    try {
        runKeys(keys);
    } catch (const ScriptStarved& e) {
        return e.what();
    }
    return "";
}

bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

class Writing : public FileTest {};

TEST_F(Writing, WindowTextBecomesBytes) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string bytes;
    };
    const Case cases[] = {
        {"read file with final CR LF", {"A", "B", ""}, "A\r\nB\r\n\x1a"},
        {"trailing blanks dropped", {"A   ", "  B  ", "   "}, "A\r\n  B\r\n\x1a"},
        {"one empty line", {""}, "\x1a"},
        {"control characters kept", {"a\tb\rc", "\x1b"}, "a\tb\rc\r\n\x1b\x1a"},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        std::filesystem::remove(dir.path + "/out.txt");
        loadText(c.lines);
        runKeys(WriteWindowKeys + "out.txt\r");
        EXPECT_EQ(dir.read("out.txt"), c.bytes);
        EXPECT_EQ(g.currentWindow->fileName, "D:\\OUT.TXT");
        EXPECT_FALSE(dir.exists("out.bak"));
    }
}

TEST_F(Writing, ExistingFileIsReplacedOnlyAfterYes) {
    GlobalState& g = globalState;
    struct Case {
        const char* answer;
        bool written;
    };
    const Case cases[] = {{"n", false}, {"\x0e", false}, {"\x1b", false}, {"y", true}, {"\x19", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        start(ScriptOptions{});
        dir.write("old.txt", "old\r\n");
        std::filesystem::remove(dir.path + "/old.bak");
        loadText({"new"});
        EXPECT_NE(waitingFor(WriteWindowKeys + "old.txt\r").find("Overwrite file? (Y/N)"), std::string::npos);
        start(ScriptOptions{});
        loadText({"new"});
        runKeys(WriteWindowKeys + "old.txt\r" + c.answer);
        EXPECT_EQ(dir.read("old.txt"), c.written ? "new\x1a" : "old\r\n");
        EXPECT_EQ(dir.exists("old.bak"), c.written);
        EXPECT_EQ(g.currentWindow->fileName, c.written ? "D:\\OLD.TXT" : "NONAME");
    }
}

TEST_F(Writing, WindowWriteKeepsTheOldFileAsBackup) {
    dir.write("report.txt", "old text\r\n");
    dir.write("report.bak", "older text\r\n");
    loadText({"new text"});
    runKeys(WriteWindowKeys + "report.txt\ry");
    EXPECT_EQ(dir.read("report.txt"), "new text\x1a");
    EXPECT_EQ(dir.read("report.bak"), "old text\r\n");
    EXPECT_EQ(globalState.currentWindow->fileName, "D:\\REPORT.TXT");
}

TEST_F(Writing, BackupNames) {
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* backup;
    };
    const Case cases[] = {
        {"extension replaced", "D:\\NOTES.TXT", "notes.txt", "notes.bak"},
        {"extension added", "D:\\NOTES", "notes", "notes.bak"},
        {"bare dot", "D:\\README.", "readme", "readme.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        dir.write(c.file, "x");
        loadText({"new"});
        writeWindowText(c.path);
        EXPECT_FALSE(globalState.commandFailed);
        EXPECT_EQ(dir.read(c.file), "new\x1a");
        EXPECT_EQ(dir.read(c.backup), "x");
        std::filesystem::remove(dir.path + "/" + c.file);
        std::filesystem::remove(dir.path + "/" + c.backup);
    }
}

TEST_F(Writing, BakTargetIsWrittenOverWithoutBackup) {
    // Its backup would be the file itself: it is neither deleted nor
    // renamed, and the window write replaces it after the question.
    dir.write("keep.bak", "old\r\n");
    loadText({"new"});
    EXPECT_NE(waitingFor(WriteWindowKeys + "keep.bak\r").find("Overwrite file?"), std::string::npos);
    start(ScriptOptions{});
    loadText({"new"});
    runKeys(WriteWindowKeys + "keep.bak\ry");
    EXPECT_EQ(dir.read("keep.bak"), "new\x1a");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);
}

TEST_F(Writing, BlockBytes) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int beginLine, beginCol, endLine, endCol;
        std::string bytes;
    };
    const Case cases[] = {
        {"columns 3 to 5 of one line", {"abcdefgh", "next"}, 1, 3, 1, 6, "cde\x1a"},
        {"begin just after the first line", {"abc", "defg", "x"}, 1, 4, 2, 3, "\r\nde\x1a"},
        {"inner lines whole, blanks dropped", {"  one  ", "two   ", "three"}, 1, 3, 3, 3, "one\r\ntwo\r\nth\x1a"},
        {"end at column 1", {"ab", "cd"}, 1, 1, 2, 1, "ab\r\n\x1a"},
        {"to the end of the line", {"ab cd"}, 1, 4, 1, 6, "cd\x1a"},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        std::filesystem::remove(dir.path + "/blk.txt");
        loadText(c.lines);
        runKeys(markBlock(c.beginLine, c.beginCol, c.endLine, c.endCol) + WriteBlockKeys + "blk.txt\r");
        EXPECT_EQ(dir.read("blk.txt"), c.bytes);
        EXPECT_EQ(g.currentWindow->fileName, "NONAME");
    }
}

TEST_F(Writing, BlockOverAnExistingFileMakesNoBackup) {
    dir.write("blk.txt", "old\r\n");
    loadText({"abc"});
    EXPECT_NE(waitingFor(markBlock(1, 1, 1, 3) + WriteBlockKeys + "blk.txt\r").find("Overwrite file?"),
              std::string::npos);
    start(ScriptOptions{});
    loadText({"abc"});
    runKeys(markBlock(1, 1, 1, 3) + WriteBlockKeys + "blk.txt\ry");
    EXPECT_EQ(dir.read("blk.txt"), "ab\x1a");
    EXPECT_FALSE(dir.exists("blk.bak"));
}

TEST_F(Writing, NoBlockShowsMessage26AndAsksNothing) {
    loadText({"abc"});
    EXPECT_NE(waitingFor(WriteBlockKeys).find("No block is defined"), std::string::npos);
    start(ScriptOptions{});
    loadText({"abc"});
    scriptKeys(cursorTo(1, 2) + BlockBeginKeys + WriteBlockKeys);
    escWhenWaiting();
    runKeys("");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(Writing, DeviceTargetsAskNothingAndMakeNoBackup) {
    // A real file behind a device name would take a backup and 1Ah.
    dir.write("nul.txt", "not a file\r\n");
    for (const char* name : {"nul\r", "nul.txt\r", "prn\r"}) {
        SCOPED_TRACE(name);
        start(ScriptOptions{});
        loadText({"text"});
        EXPECT_EQ(waitingFor(WriteWindowKeys + name), "");
        EXPECT_EQ(waitingFor(markBlock(1, 1, 1, 3) + WriteBlockKeys + name), "");
    }
    EXPECT_EQ(dir.read("nul.txt"), "not a file\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);
}

TEST_F(Writing, EveryViewOfTheTextTakesTheNewName) {
    GlobalState& g = globalState;
    dir.write("a.txt", "one\r\ntwo\r\n");
    dir.write("b.txt", "other\r\n");
    const std::string open = "\x0f\x01";  // ^O^A
    runKeys(open + "a.txt\r" + open + "b.txt\r" + open + "a.txt\r");
    ASSERT_EQ(g.currentWindow->fileName, "D:\\A.TXT");
    const uint16_t text = g.currentWindow->textId;
    runKeys(WriteWindowKeys + "new.txt\r");
    int renamed = 0;
    int others = 0;
    const WindowDesc* w = g.firstWindow;
    do {
        if (w->textId == text) {
            EXPECT_EQ(w->fileName, "D:\\NEW.TXT");
            ++renamed;
        } else {
            EXPECT_NE(w->fileName, "D:\\NEW.TXT");
            ++others;
        }
        w = w->next;
    } while (w != g.firstWindow);
    EXPECT_EQ(renamed, 2);
    EXPECT_GE(others, 1);
    EXPECT_EQ(dir.read("new.txt"), "one\r\ntwo\r\n\x1a");
    EXPECT_EQ(dir.read("a.txt"), "one\r\ntwo\r\n");
    int shown = 0;
    for (int row = 2; row <= 25; ++row) shown += screenRowText(row).find("NEW.TXT") != std::string::npos;
    EXPECT_EQ(shown, 2);
}

// Every text is written with its own line break, a block with that of the
// text it lies in, whichever window is current; a text read from an LF file
// gets no end mark.
TEST_F(Writing, EachTextKeepsItsOwnLineBreak) {
    GlobalState& g = globalState;
    dir.write("lf.txt", "one\ntwo  \nthree\n");
    dir.write("crlf.txt", "uno\r\ndos\r\n");
    const std::string open = "\x0f\x01";      // ^O^A
    const std::string windowAbove = "\x0f\x10";  // ^O^P
    runKeys(open + "lf.txt\r" + open + "crlf.txt\r");
    ASSERT_EQ(g.currentWindow->fileName, "D:\\CRLF.TXT");
    ASSERT_EQ(g.currentWindow->lineBreak, TextBreak::CrLf);

    runKeys(WriteWindowKeys + "w1.txt\r");
    EXPECT_EQ(dir.read("w1.txt"), "uno\r\ndos\r\n\x1a");
    runKeys(windowAbove);
    ASSERT_EQ(g.currentWindow->lineBreak, TextBreak::Lf);
    runKeys(WriteWindowKeys + "w2.txt\r");
    EXPECT_EQ(dir.read("w2.txt"), "one\ntwo\nthree\n");

    // The block lies in the LF text; the CR LF window (above NONAME, the
    // start-up window at the top) is current.
    runKeys(markBlock(1, 2, 3, 3) + windowAbove + windowAbove);
    ASSERT_EQ(g.currentWindow->lineBreak, TextBreak::CrLf);
    runKeys(WriteBlockKeys + "b1.txt\r");
    EXPECT_EQ(dir.read("b1.txt"), "ne\ntwo\nth");
    // And the other way round.
    runKeys(markBlock(1, 1, 2, 2) + windowAbove);
    ASSERT_EQ(g.currentWindow->lineBreak, TextBreak::Lf);
    runKeys(WriteBlockKeys + "b2.txt\r");
    EXPECT_EQ(dir.read("b2.txt"), "uno\r\nd\x1a");
}

TEST_F(Writing, WindowPromptStartsEmptyBlockPromptOffersTheLastAnswer) {
    GlobalState& g = globalState;
    loadText({"abc"});
    runKeys(WriteWindowKeys + "w1.txt\r" + markBlock(1, 1, 1, 3) + WriteBlockKeys + "b1.txt\r");
    EXPECT_EQ(g.lastWriteName, "D:\\B1.TXT");
    waitingFor(WriteWindowKeys);
    EXPECT_EQ(screenRowText(1), std::string(" File Name to Write to:").append(57, ' '));
    start(ScriptOptions{});
    g.lastWriteName = "D:\\B1.TXT";
    loadText({"xyz"});
    waitingFor(markBlock(1, 1, 1, 3) + WriteBlockKeys);
    EXPECT_TRUE(startsWith(screenRowText(1), " Filename to Write to:  D:\\B1.TXT  ")) << screenRowText(1);
    // Enter takes the offered name; the file is there, so the question comes.
    start(ScriptOptions{});
    g.lastWriteName = "D:\\B1.TXT";
    loadText({"xyz"});
    runKeys(markBlock(1, 1, 1, 3) + WriteBlockKeys + "\ry");
    EXPECT_EQ(dir.read("b1.txt"), "xy\x1a");
    // An empty answer writes nothing and keeps the remembered one.
    runKeys(WriteBlockKeys + "\x18\r");
    EXPECT_EQ(g.lastWriteName, "D:\\B1.TXT");
    EXPECT_EQ(dir.read("b1.txt"), "xy\x1a");
}

// A text whose first buffer block fills the limit exactly (4094 bytes and
// the line break) and whose second stops where the next line would take it
// one byte past the limit, then a mix of lengths over about 15 more blocks.
std::vector<std::string> bigText() {
    std::vector<std::string> lines = {pattern(998, 1), pattern(998, 2), pattern(998, 3), pattern(992, 4), pattern(100, 5),
                                      pattern(1, 6), pattern(998, 7), pattern(998, 8), pattern(998, 9), pattern(500, 10),
                                      pattern(590, 11)};
    for (int i = 0; i < 900; ++i) lines.push_back(pattern(static_cast<size_t>(i * 37 % 130), static_cast<char>(i)));
    lines.push_back(pattern(998, 7));
    lines.push_back("");
    return lines;
}

TEST_F(Writing, LongTextsDoNotDependOnWhereBlocksAreCut) {
    const std::vector<std::string> lines = bigText();
    ASSERT_GT(fileBytes(lines).size(), 5u * TransferBufferSize);
    loadText(lines);
    runKeys(WriteWindowKeys + "big.txt\r");
    EXPECT_EQ(dir.read("big.txt"), fileBytes(lines));

    // The whole text as a block: up to the end of its last line.
    runKeys(markBlock(1, 1, static_cast<int>(lines.size()), 1) + WriteBlockKeys + "blk.txt\r");
    EXPECT_EQ(dir.read("blk.txt"), fileBytes(lines));

    // A one-byte line break moves the limit.
    start(ScriptOptions{});
    screenArea()[LineBreakOffset] = 1;
    screenArea()[LineBreakOffset + 1] = '\n';
    loadText(lines);
    runKeys(WriteWindowKeys + "lf.txt\r");
    EXPECT_EQ(dir.read("lf.txt"), fileBytes(lines, "\n"));
}

LineDesc* lastOf(LineDesc* line) {
    while (nextLine(line) != nullptr) line = nextLine(line);
    return line;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderFiles(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path))
        if (e.is_regular_file()) {
            const std::string name = std::filesystem::relative(e.path(), dir.path).string();
            files[name] = dir.read(name);
        }
    return files;
}

TEST_F(Writing, FailuresWhileWritingLeaveTargetAndBackupAsTheyWere) {
    // The host fails at each call of a write over an existing file in turn.
    // Whatever fails, the target and its backup keep every byte, the
    // unfinished file is gone and the message says what failed; a run that
    // gets through has replaced the target whole.
    GlobalState& g = globalState;
    const std::vector<std::string> lines = bigText();
    const std::string all = fileBytes(lines);
    const std::map<std::string, std::string> before = {{"report.txt", "old\r\n"}, {"report.bak", "older\r\n"}};
    struct Case {
        const char* name;
        int hostErrno;
        const char* message;  // shown when a buffer write fails, up to its first "-"
    };
    const Case cases[] = {
        {"full disk", ENOSPC, "  !Disk write error occurred -"},
        {"write error", EBADF, " Disk write error -"},
        {"failing drive", EIO, "  DOS critical error -"},
    };
    for (const Case& c : cases) {
        for (bool window : {true, false}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(window ? "window" : "block");
            std::set<std::string> messages;
            int failed = 0;
            int succeeded = 0;
            for (int skip = 0; skip < 50; ++skip) {
                SCOPED_TRACE(skip);
                start(ScriptOptions{});
                for (const auto& f : folderFiles(dir)) std::filesystem::remove(dir.path + "/" + f.first);
                for (const auto& f : before) dir.write(f.first, f.second);
                loadText(lines);
                g.blockBegin = makePos(g.currentWindow->topLine, 1);
                g.blockEnd = makePos(lastOf(g.currentWindow->topLine), 1);
                g.blockHidden = false;
                dosTestFailCall(c.hostErrno, skip);
                escWhenWaiting();
                if (window)
                    writeWindowText("D:\\REPORT.TXT");
                else
                    writeBlockText("D:\\REPORT.TXT");
                dosTestFailCall(0);
                std::map<std::string, std::string> after = folderFiles(dir);
                if (g.commandFailed) {
                    ++failed;
                    messages.insert(messageRow().substr(0, messageRow().find('-') + 1));
                    EXPECT_TRUE(after == before) << messageRow();
                    continue;
                }
                ++succeeded;
                // Only the clean-up of the older backup may have failed: it
                // then waits under a name of the writer's own.
                std::map<std::string, std::string> expected = {{"report.txt", all}, {"report.bak", window ? "old\r\n" : "older\r\n"}};
                for (const auto& f : after)
                    if (window && startsWith(f.first, "pz0000") && f.second == "older\r\n") expected[f.first] = f.second;
                EXPECT_TRUE(after == expected) << after.size() << " files";
            }
            EXPECT_GT(failed, 15);  // a failure at every buffer write, and more
            EXPECT_GT(succeeded, 0);
            EXPECT_EQ(messages.count(c.message), 1u) << testing::PrintToString(messages);
        }
    }
}

TEST_F(Writing, AReplacedFileKeepsItsPermissions) {
    // A private file stays private: the new file takes the old one's
    // permissions, and so does the backup, which is the old file itself.
    GlobalState& g = globalState;
    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"window", WriteWindowKeys + "private.txt\ry"},
        {"block", markBlock(1, 1, 1, 3) + WriteBlockKeys + "private.txt\ry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        std::filesystem::remove(dir.path + "/private.bak");
        dir.write("private.txt", "secret\r\n");
        ASSERT_EQ(chmod((dir.path + "/private.txt").c_str(), 0600), 0);
        loadText({"new"});
        runKeys(c.keys);
        EXPECT_FALSE(g.commandFailed);
        struct stat st;
        ASSERT_EQ(stat((dir.path + "/private.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (std::string(c.name) == "window") {
            ASSERT_EQ(stat((dir.path + "/private.bak").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(dir.read("private.bak"), "secret\r\n");
        }
    }
}

TEST_F(Writing, TargetsThatCannotBeCreated) {
    struct Case {
        const char* name;
        const char* path;
        const char* message;
    };
    dir.write("ro.txt", "read only\r\n");
    chmod((dir.path + "/ro.txt").c_str(), 0444);
    const Case cases[] = {
        {"read-only file", "D:\\RO.TXT", " File access denied -"},
        {"missing folder", "D:\\NOSUCH\\X.TXT", " Path not found -"},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(ScriptOptions{});
        loadText({"text"});
        scriptKeys("\x1b");
        writeWindowText(c.path);
        EXPECT_TRUE(g.commandFailed);
        EXPECT_TRUE(startsWith(messageRow(), c.message)) << messageRow();
        start(ScriptOptions{});
        loadText({"text"});
        scriptKeys("\x1b");
        g.blockBegin = makePos(g.currentWindow->topLine, 1);
        g.blockEnd = makePos(g.currentWindow->topLine, 3);
        g.blockHidden = false;
        writeBlockText(c.path);
        EXPECT_TRUE(startsWith(messageRow(), c.message)) << messageRow();
    }
    // Through the command the read-only file draws no question (it does not
    // open for writing) and keeps its name on the window.
    start(ScriptOptions{});
    loadText({"text"});
    scriptKeys(WriteWindowKeys + "ro.txt\r");
    escWhenWaiting();
    runKeys("");
    EXPECT_EQ(g.currentWindow->fileName, "NONAME");
    EXPECT_EQ(dir.read("ro.txt"), "read only\r\n");
    EXPECT_FALSE(dir.exists("ro.bak"));
}

TEST_F(Writing, BackupFailuresLeaveTheFileUntouched) {
    // Every host call of the write fails in turn; whenever the backup step
    // reports 103 or 104, the file and its old backup are as they were.
    GlobalState& g = globalState;
    const std::map<std::string, std::string> before = {{"report.txt", "old\r\n"}, {"report.bak", "older\r\n"}};
    std::set<std::string> seen;
    for (int skip = 0; skip < 30; ++skip) {
        SCOPED_TRACE(skip);
        start(ScriptOptions{});
        for (const auto& f : folderFiles(dir)) std::filesystem::remove(dir.path + "/" + f.first);
        for (const auto& f : before) dir.write(f.first, f.second);
        loadText({"new"});
        dosTestFailCall(EACCES, skip);
        escWhenWaiting();
        writeWindowText("D:\\REPORT.TXT");
        dosTestFailCall(0);
        if (!g.commandFailed) continue;
        std::string m = messageRow();
        for (const char* backupError : {" Message 103 -", "  Unable to create .BAK file -"}) {
            if (!startsWith(m, backupError)) continue;
            seen.insert(backupError);
            EXPECT_EQ(folderFiles(dir), before);
        }
    }
    EXPECT_EQ(seen.size(), 2u);

    // An old backup that is read-only is not deleted: the rename refuses.
    start(ScriptOptions{});
    dir.write("report.txt", "old\r\n");
    dir.write("report.bak", "older\r\n");
    chmod((dir.path + "/report.bak").c_str(), 0444);
    loadText({"new"});
    scriptKeys(WriteWindowKeys + "report.txt\ry");
    escWhenWaiting();
    runKeys("");
    EXPECT_EQ(folderFiles(dir), before);
    EXPECT_EQ(g.currentWindow->fileName, "NONAME");
}

TEST_F(Writing, AFailingDiskLeavesNoHandleOpen) {
    // Every host call of a write over an existing file fails in turn. A
    // failing close is not examined at once: its note makes the next good
    // create count as failed, and the handle it got is closed all the same.
    GlobalState& g = globalState;
    for (const std::string& command : {WriteWindowKeys, WriteBlockKeys}) {
        for (int skip = 0; skip < 12; ++skip) {
            SCOPED_TRACE(command == WriteBlockKeys ? "block" : "window");
            SCOPED_TRACE(skip);
            start(ScriptOptions{});
            dir.write("old.txt", "old\r\n");
            loadText({"new"});
            g.blockBegin = makePos(g.currentWindow->topLine, 1);
            g.blockEnd = makePos(g.currentWindow->topLine, 3);
            g.blockHidden = false;
            const DosHandle freeBefore = firstFreeHandle();
            dosTestFailCall(EIO, skip);
            scriptKeys(command + "old.txt\ry");
            escWhenWaiting();
            runKeys("");
            dosTestFailCall(0);
            EXPECT_EQ(firstFreeHandle(), freeBefore);
        }
    }
}

TEST_F(Writing, AbortKeyLeavesEveryFileAsItWas) {
    GlobalState& g = globalState;
    const std::vector<std::string> lines = bigText();
    const std::map<std::string, std::string> before = {{"ab.txt", "old\r\n"}, {"ab.bak", "older\r\n"}};
    for (bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "block");
        start(ScriptOptions{});
        for (const auto& f : before) dir.write(f.first, f.second);
        loadText(lines);
        g.blockBegin = makePos(g.currentWindow->topLine, 1);
        g.blockEnd = makePos(lastOf(g.currentWindow->topLine), 1);
        g.blockHidden = false;
        g.abortArmed = true;
        scriptKeys(std::string(1, static_cast<char>(g.abortKey)));
        escWhenWaiting();
        if (window)
            writeWindowText("D:\\AB.TXT");
        else
            writeBlockText("D:\\AB.TXT");
        EXPECT_TRUE(g.abortRequested);
        EXPECT_TRUE(startsWith(messageRow(), "  Command aborted -")) << messageRow();
        EXPECT_EQ(folderFiles(dir), before);
    }
}

}  // namespace
