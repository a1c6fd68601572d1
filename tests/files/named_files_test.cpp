// The file a name stands for, end to end through the keys: a write changes
// the file named and no other (a backup only of the file it replaces, next
// to it and named after it), an open shows the file named, whatever other
// names share its start, its case or its folder's depth.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/file_test_support.h"
#include "state/global_state.h"
#include "support/script_console.h"

namespace {

using Files = std::map<std::string, std::string>;

const std::string WriteWindow = "\x0b\x0e";  // ^K^N
const std::string WriteBlock = "\x0b\x17";   // ^K^W
const std::string OpenFile = "\x0f\x01";     // ^O^A
// The block: columns 1 to 3 of the first line.
const std::string MarkBlock = "\x11\x12\x0b\x02\x04\x04\x04\x0b\x0b";
const std::vector<std::string> Text = {"new text", "second"};
const std::string WindowBytes = "new text\r\nsecond\x1a";
const std::string BlockBytes = "new\x1a";

// A working folder whose DOS path is far longer than 64 characters.
const std::string Deep = "projects-2024/customer-reports/quarterly-summaries/a-rather-long-folder-name";
const std::string DeepDos = "PROJECTS-2024\\CUSTOMER-REPORTS\\QUARTERLY-SUMMARIES\\A-RATHER-LONG-FOLDER-NAME";

class NamedFiles : public FileTest {
protected:
    // Makes the folder (under drive D:) with the files, makes it the
    // current directory and loads the text into the window.
    void prepare(const std::string& folder, const Files& files, const std::vector<std::string>& readOnly) {
        start(ScriptOptions{});
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path + "/" + folder);
        for (const auto& f : files) {
            std::filesystem::create_directories(std::filesystem::path(dir.path + "/" + at(folder, f.first)).parent_path());
            dir.write(at(folder, f.first), f.second);
        }
        for (const std::string& f : readOnly) chmod((dir.path + "/" + at(folder, f)).c_str(), 0444);
        ASSERT_EQ(dosChangeDirectory(folder.empty() ? "D:\\" : "D:\\" + DeepDos), DosOk);
        ioStatus();
        loadText(Text);
    }
    static std::string at(const std::string& folder, const std::string& name) {
        return folder.empty() ? name : folder + "/" + name;
    }
    // Every file under the drive, named from the folder.
    Files filesIn(const std::string& folder) {
        Files files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path)) {
            if (!e.is_regular_file()) continue;
            std::string name = std::filesystem::relative(e.path(), dir.path).string();
            std::string shown = folder.empty() ? name : std::filesystem::relative(e.path(), dir.path + "/" + folder).string();
            files[shown] = dir.read(name);
        }
        return files;
    }
    // Runs the keys: the message line the program waited with for a key
    // the keys do not give, or "" when nothing waited.
    std::string waitedWith(const std::string& keys) {
        try {
            runKeys(keys);
        } catch (const ScriptStarved& e) {
            return e.what();
        }
        return "";
    }
    // Runs the keys, a refusal acknowledged with Esc.
    void runAcknowledged(const std::string& keys) {
        scriptKeys(keys);
        escWhenWaiting();
        runKeys("");
    }
};

// Columns 2 to 47 of a status line for the name: a name of more than 14
// characters covers the start of "(^KQ exits...)".
std::string statusFor(const std::string& name) {
    std::string s = "//PERUZ// Reading " + std::string(14, ' ') + "(^KQ exits...)";
    s.replace(18, std::min(name.size(), s.size() - 18), name.substr(0, s.size() - 18));
    return s;
}

TEST_F(NamedFiles, WritesChangeOnlyTheFileNamed) {
    struct Case {
        const char* name;
        std::string folder;
        Files before;
        std::vector<std::string> readOnly;
        std::string keys;
        const char* refusal;  // the message of a refused write, or nullptr
        Files after;
    };
    const std::string tooLong(253, 'x');  // "D:\" and 253 characters
    const Case cases[] = {
        {"the Tuesday file, not Monday's", "",
         {{"notes-from-monday.txt", "monday\r\n"}, {"notes-from-tuesday.txt", "tuesday\r\n"}}, {},
         WriteWindow + "notes-from-tuesday.txt\ry", nullptr,
         {{"notes-from-monday.txt", "monday\r\n"}, {"notes-from-tuesday.txt", WindowBytes},
          {"notes-from-tuesday.bak", "tuesday\r\n"}}},
        {"no question about a file that is not there", "", {{"report-2024-jan.txt", "january\r\n"}}, {},
         MarkBlock + WriteBlock + "report-2024-feb.txt\r", nullptr,
         {{"report-2024-jan.txt", "january\r\n"}, {"report-2024-feb.txt", BlockBytes}}},
        {"a backup only of the file replaced", "", {{"report.txt", "old\r\n"}, {"report.bak2", "keep\r\n"}}, {},
         WriteWindow + "report.txt\ry", nullptr,
         {{"report.txt", WindowBytes}, {"report.bak", "old\r\n"}, {"report.bak2", "keep\r\n"}}},
        {"the older backup goes", "", {{"report.txt", "old\r\n"}, {"report.bak", "older\r\n"}}, {},
         WriteWindow + "report.txt\ry", nullptr, {{"report.txt", WindowBytes}, {"report.bak", "old\r\n"}}},
        {"long names that differ at their ends", "",
         {{"averylongnamea.c", "a\r\n"}, {"averylongnameb.c", "b\r\n"}}, {}, WriteWindow + "averylongnamea.c\ry", nullptr,
         {{"averylongnamea.c", WindowBytes}, {"averylongnamea.bak", "a\r\n"}, {"averylongnameb.c", "b\r\n"}}},
        {"a case tie is not written (window)", "", {{"Notes.txt", "upper\r\n"}, {"notes.txt", "lower\r\n"}}, {},
         WriteWindow + "notes.txt\r", " File access denied -", {{"Notes.txt", "upper\r\n"}, {"notes.txt", "lower\r\n"}}},
        {"a case tie is not written (block)", "", {{"Notes.txt", "upper\r\n"}, {"notes.txt", "lower\r\n"}}, {},
         MarkBlock + WriteBlock + "notes.txt\r", " File access denied -",
         {{"Notes.txt", "upper\r\n"}, {"notes.txt", "lower\r\n"}}},
        {"Makefile over itself keeps its name", "", {{"Makefile", "all:\r\n"}}, {}, WriteWindow + "makefile\ry", nullptr,
         {{"Makefile", WindowBytes}, {"makefile.bak", "all:\r\n"}}},
        {"a block over a file, after yes", "", {{"blk.txt", "old\r\n"}}, {}, MarkBlock + WriteBlock + "blk.txt\ry",
         nullptr, {{"blk.txt", BlockBytes}}},
        {"a read-only file is not written over (window)", "", {{"ro.txt", "ro\r\n"}, {"ro.bak", "older\r\n"}}, {"ro.txt"},
         WriteWindow + "ro.txt\r", " File access denied -", {{"ro.txt", "ro\r\n"}, {"ro.bak", "older\r\n"}}},
        {"a read-only file is not written over (block)", "", {{"ro.txt", "ro\r\n"}}, {"ro.txt"},
         MarkBlock + WriteBlock + "ro.txt\r", " File access denied -", {{"ro.txt", "ro\r\n"}}},
        {"a deep folder: cat.txt, not c", Deep, {{"c", "not me\r\n"}}, {}, MarkBlock + WriteBlock + "cat.txt\r", nullptr,
         {{"c", "not me\r\n"}, {"cat.txt", BlockBytes}}},
        {"a deep folder: the window and its backup", Deep, {{"notes.txt", "old\r\n"}, {"n", "not me\r\n"}}, {},
         WriteWindow + "notes.txt\ry", nullptr,
         {{"notes.txt", WindowBytes}, {"notes.bak", "old\r\n"}, {"n", "not me\r\n"}}},
        {"a name longer than 255 characters", "", {{"x", "x\r\n"}}, {}, WriteWindow + tooLong + "\r",
         "  File name longer than 255 characters -", {{"x", "x\r\n"}}},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.folder, c.before, c.readOnly);
        if (HasFatalFailure()) return;
        const std::string waited = waitedWith(c.keys);
        if (c.refusal != nullptr) {
            // The refusal as shown, then the same again acknowledged.
            EXPECT_NE(waited.find(c.refusal), std::string::npos) << waited;
            prepare(c.folder, c.before, c.readOnly);
            runAcknowledged(c.keys);
            EXPECT_EQ(g.currentWindow->fileName, "NONAME");
        } else {
            EXPECT_EQ(waited, "");
        }
        EXPECT_EQ(filesIn(c.folder), c.after);
    }
}

TEST_F(NamedFiles, OpensShowTheFileNamed) {
    struct Case {
        const char* name;
        std::string folder;
        Files before;
        std::vector<std::string> readOnly;
        std::string typed;
        std::vector<std::string> lines;  // the window's text
        std::string status;              // columns 2 to 47 of its status line
        const char* refusal;             // the message of a refused open, or nullptr
    };
    const std::string deepFile = "d:\\" + DeepDos + "\\ffffffff.txt";
    const Case cases[] = {
        {"the Tuesday file, not Monday's", "",
         {{"notes-from-monday.txt", "monday\r\n"}, {"notes-from-tuesday.txt", "tuesday\r\n"}}, {},
         "notes-from-tuesday.txt", {"tuesday", ""},
         // A long name covers the start of "(^KQ exits...)".
         "//PERUZ// Reading NOTES-FROM-TUESDAY.TXTts...)", nullptr},
        {"a read-only file is shown", "", {{"ro.txt", "you may look\r\n"}}, {"ro.txt"}, "ro.txt", {"you may look", ""},
         statusFor("RO.TXT"), nullptr},
        {"a case tie reads the lowest name", "", {{"notes.txt", "lower\r\n"}, {"Notes.txt", "upper\r\n"}}, {},
         "notes.txt", {"upper", ""}, statusFor("NOTES.TXT"), nullptr},
        {"long names that differ at their ends", "", {{"averylongnamea.c", "a\r\n"}, {"averylongnameb.c", "b\r\n"}},
         {}, "averylongnameb.c", {"b", ""}, statusFor("AVERYLONGNAMEB.C"), nullptr},
        {"no short form stands for a long name", "", {{"notes-from-monday.txt", "monday\r\n"}}, {}, "notes-fr.txt",
         {""}, statusFor("NOTES-FR.TXT"), nullptr},
        {"a deep folder: ffffffff.txt, not f", Deep, {{"f", "not me\r\n"}, {"ffffffff.txt", "right\r\n"}}, {},
         "ffffffff.txt", {"right", ""}, statusFor("FFFFFFFF.TXT"), nullptr},
        {"a deep path typed whole", "", {{Deep + "/f", "not me\r\n"}, {Deep + "/ffffffff.txt", "right\r\n"}}, {},
         deepFile, {"right", ""}, statusFor("FFFFFFFF.TXT"), nullptr},
        {"a name longer than 255 characters", "", {{"x", "x\r\n"}}, {}, std::string(253, 'x'), {"new text", "second"},
         statusFor("NONAME"), "  File name longer than 255 characters -"},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.folder, c.before, c.readOnly);
        if (HasFatalFailure()) return;
        const std::string keys = OpenFile + c.typed + "\r";
        const std::string waited = waitedWith(keys);
        if (c.refusal != nullptr) {
            EXPECT_NE(waited.find(c.refusal), std::string::npos) << waited;
            prepare(c.folder, c.before, c.readOnly);
            runAcknowledged(keys);
        } else {
            EXPECT_EQ(waited, "");
            EXPECT_FALSE(g.commandFailed);
        }
        EXPECT_EQ(textLines(g.currentWindow), c.lines);
        EXPECT_EQ(screenRowText(g.currentWindow->firstRow).substr(1, 46), c.status);
        EXPECT_EQ(filesIn(c.folder), c.before);  // nothing made, nothing changed
    }
}

}  // namespace
