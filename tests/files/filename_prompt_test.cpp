// The file-name prompt, the change of drive and directory, and the default
// extension command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_test_support.h"
#include "files/files.h"
#include "install/install.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "prompts/messages.h"
#include "state/global_state.h"
#include "support/session.h"

namespace {

using FileNamePrompt = FileTest;

TEST_F(FileNamePrompt, AnswersAreNormalisedAndRemembered) {
    struct Case {
        const char* name;
        std::string keys;
        std::string ext;
        bool addExt;
        std::string remembered;
        std::string answer;
        std::string rememberedAfter;
    };
    // An extension is added only when the typed name has no dot, so "notes." stays as it is. In
    // the full-length case the leading blanks are skipped and the name ends at the next blank,
    // which drops "more". An answer of nothing, by Esc or by clearing the field, leaves the
    // remembered name alone.
    const Case cases[] = {
        {"extension added", "readme\r", "TXT", true, "", "D:\\README.TXT", "D:\\README.TXT"},
        {"empty extension leaves a dot", "readme\r", "", true, "", "D:\\README.", "D:\\README."},
        {"no extension asked", "readme\r", "TXT", false, "", "D:\\README", "D:\\README"},
        {"own extension kept", "notes.md\r", "TXT", true, "", "D:\\NOTES.MD", "D:\\NOTES.MD"},
        {"trailing dot kept", "notes.\r", "TXT", true, "", "D:\\NOTES.", "D:\\NOTES."},
        {"full length", "  averylongname.text more\r", "TXT", true, "", "D:\\AVERYLONGNAME.TEXT", "D:\\AVERYLONGNAME.TEXT"},
        {"Enter keeps the remembered name", "\r", "TXT", true, "D:\\OLD.TXT", "D:\\OLD.TXT", "D:\\OLD.TXT"},
        {"typing replaces it", "new\r", "TXT", true, "D:\\OLD.TXT", "D:\\NEW.TXT", "D:\\NEW.TXT"},
        {"Esc remembers nothing", "abc\x1b", "TXT", true, "D:\\OLD.TXT", "", "D:\\OLD.TXT"},
        {"empty answer remembers nothing", ctrl('X') + "\r", "TXT", true, "D:\\OLD.TXT", "", "D:\\OLD.TXT"},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.abortRequested = false;
        std::string remembered = c.remembered;
        scriptKeys(c.keys);
        EXPECT_EQ(promptFileName(messageText(320), c.ext, c.addExt, remembered), c.answer);
        EXPECT_EQ(remembered, c.rememberedAfter);
        // Fails when the prompt returned before reading every key of the case.
        EXPECT_TRUE(scriptUsedUp());
    }
}

// The prompt clears an abort left by an earlier command; otherwise the answer typed here could be
// taken for a cancelled one.
TEST_F(FileNamePrompt, AnEarlierAbortIsForgotten) {
    GlobalState& g = globalState;
    g.abortRequested = true;
    std::string remembered;
    scriptKeys("x\r");
    EXPECT_EQ(promptFileName(messageText(320), "TXT", true, remembered), "D:\\X.TXT");
    EXPECT_FALSE(g.abortRequested);
}

// Runs the prompt with the keys; when it waits for more, the screen is as
// the user sees it then.
bool promptWaits(const std::string& keys, std::string& remembered) {
    scriptKeys(keys);
    // Running out of keys throws out of the middle of the prompt, so true means it was still
    // waiting. The prompt is then left unfinished, which is why callers start a fresh session
    // before going on with another one.
    try {
        promptFileName(messageText(320), "", false, remembered);
    } catch (const ScriptStarved&) {
        return true;
    }
    return false;
}

TEST_F(FileNamePrompt, LongAnswersScrollTheFieldAndAreNeverCut) {
    // 80 columns less " Pathname of file: " leave 61: the answer shows in
    // columns 21 to 79, the cursor may stand in column 80.
    const std::string seventy = std::string(35, 'a') + std::string(35, 'b');
    std::string remembered;
    ASSERT_TRUE(promptWaits(seventy, remembered));
    // Column 20 is a blank, columns 21 to 79 hold 59 characters and column 80 is left for the
    // cursor. Of the 70 typed characters the first 11 have scrolled out, since 70 - 59 = 11.
    EXPECT_EQ(screenRowText(1).substr(19), " " + seventy.substr(11) + " ");
    EXPECT_EQ(biosCursor.col + 1, 80);
    start(ScriptOptions{});
    ASSERT_TRUE(promptWaits(seventy + ext(0x47), remembered));  // Home
    EXPECT_EQ(screenRowText(1).substr(19), " " + seventy.substr(0, 59) + " ");
    EXPECT_EQ(biosCursor.col + 1, 21);
    start(ScriptOptions{});
    // After Home the x is inserted in front and the 70 characters stay, including those scrolled
    // out of view: moving the cursor first turns the answer into one being edited.
    scriptKeys(seventy + ext(0x47) + "x\r");
    EXPECT_EQ(promptFileName(messageText(320), "", false, remembered), "D:\\X" + std::string(35, 'A') + std::string(35, 'B'));

    // A remembered name longer than the field is offered whole.
    const std::string deep = "D:\\" + std::string(120, 'D') + "\\NOTES-FROM-TUESDAY.TXT";
    remembered = deep;
    scriptKeys("\r");
    EXPECT_EQ(promptFileName(messageText(320), "", false, remembered), deep);
    // As the first key, Left keeps the offered name for editing. The cursor steps from column 80
    // back onto the last character in column 79, and the view does not scroll.
    ASSERT_TRUE(promptWaits(ext(0x4B), remembered));  // Left: the end of the name is in view
    EXPECT_EQ(screenRowText(1).substr(19, 61), " " + deep.substr(deep.size() - 59) + " ");
    EXPECT_EQ(biosCursor.col + 1, 79);
}

TEST_F(FileNamePrompt, NamesLongerThanTheLimitAreRefusedWithAMessage) {
    // "D:\" and the typed name: 255 is the longest full name taken.
    struct Case {
        // The drive and root take 3 characters, so 252 typed ones make exactly 255 and are taken,
        // while 253 make 256 and are refused.
        size_t typed;
        bool taken;
    } cases[] = {{251, true}, {252, true}, {253, false}, {400, false}};
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        start(ScriptOptions{});
        std::string remembered = "D:\\OLD.TXT";
        scriptKeys(std::string(c.typed, 'n') + "\r");
        // A refusal waits for a key. The Esc is held back until then, so that it cannot cancel the
        // prompt itself.
        if (!c.taken) escWhenWaiting();
        std::string answer = promptFileName(messageText(320), "", false, remembered);
        EXPECT_EQ(g.commandFailed, !c.taken);
        if (c.taken) {
            EXPECT_EQ(answer, "D:\\" + std::string(c.typed, 'N'));
            EXPECT_EQ(remembered, answer);
        } else {
            EXPECT_EQ(answer, "");
            EXPECT_EQ(remembered, "D:\\OLD.TXT");
            EXPECT_EQ(messageRow().rfind("  File name longer than 255 characters -", 0), 0u) << messageRow();
        }
        EXPECT_TRUE(scriptUsedUp());
    }
    // The default extension may take a name past the limit too.
    start(ScriptOptions{});
    // The typed name comes to 3 + 250 = 253 and would fit, but ".TXT" brings it to 257. The limit
    // is therefore checked after the extension is added.
    std::string remembered;
    scriptKeys(std::string(250, 'n') + "\r");
    escWhenWaiting();
    EXPECT_EQ(promptFileName(messageText(320), "TXT", true, remembered), "");
    EXPECT_TRUE(g.commandFailed);
    EXPECT_EQ(remembered, "");
}

// Drives A: and B: are subfolders of the folder behind D:, so changes between drives can be tested
// inside one temporary folder. The base set-up must run first, because it starts the session and
// attaches D:.
class Directory : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        std::filesystem::create_directories(dir.path + "/a");
        std::filesystem::create_directories(dir.path + "/b");
        std::filesystem::create_directories(dir.path + "/sub/deep");
        dosAttachDrive('A', dir.path + "/a");
        dosAttachDrive('B', dir.path + "/b");
    }
    // Drive 0 here means the current drive, whereas dosSelectDrive and dosCurrentDrive count from
    // 0 for A:. The result has no drive letter and no leading backslash, so the root is an empty
    // string.
    std::string currentDir(uint8_t drive = 0) {
        std::string d;
        dosGetCurrentDirectory(drive, d);
        return d;
    }
};

TEST_F(Directory, ChangesDriveAndDirectory) {
    struct Case {
        const char* name;
        std::string path;
        uint8_t drive;
        std::string dir;
        bool fails;
    };
    // The drive is changed before the directory: B:\NOSUCH fails but leaves B: (1) current, while
    // a drive that does not exist leaves D: (3) current.
    const Case cases[] = {
        {"drive only", "A:", 0, "", false},
        {"trailing backslash", "D:\\SUB\\", 3, "SUB", false},
        {"root stays root", "D:\\", 3, "", false},
        {"two levels", "D:\\SUB\\DEEP", 3, "SUB\\DEEP", false},
        {"missing folder keeps the drive", "B:\\NOSUCH", 1, "", true},
        {"missing drive", "Q:\\X", 3, "", true},
        {"lower-case drive letter", "b:", 1, "", false},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the root of D:. The drive is selected first, then its directory
        // reset, and any status left by these calls is dropped so that changeDirectory does not
        // report it.
        dosSelectDrive(3);
        dosChangeDirectory("D:\\");
        ioStatus();
        g.commandFailed = false;
        if (c.fails) scriptKeys("\x1b");
        changeDirectory(c.path);
        EXPECT_EQ(g.commandFailed, c.fails);
        if (c.fails) {
            EXPECT_EQ(messageRow().rfind("  Invalid directory path -", 0), 0u) << messageRow();
        }
        EXPECT_EQ(dosCurrentDrive(), c.drive);
        EXPECT_EQ(currentDir(), c.dir);
        EXPECT_TRUE(scriptUsedUp());
    }
}

TEST_F(Directory, PathWithoutDriveAndNothingToDo) {
    GlobalState& g = globalState;
    changeDirectory("SUB");
    EXPECT_EQ(currentDir(), "SUB");
    changeDirectory("");
    g.abortRequested = true;
    changeDirectory("D:\\");
    EXPECT_EQ(currentDir(), "SUB");
    EXPECT_FALSE(g.commandFailed);
}

TEST_F(Directory, CommandOffersTheCurrentDirectory) {
    GlobalState& g = globalState;
    dosChangeDirectory("D:\\SUB");
    ioStatus();
    // End keeps the offered path and puts the cursor behind it, so the typed part is appended;
    // typing straight away, as with "a:" below, replaces the offer.
    scriptKeys(ext(0x4F) + "\\deep\r");  // End, then append to D:\SUB
    changeDirectoryCommand();
    EXPECT_FALSE(g.commandFailed);
    EXPECT_EQ(currentDir(), "SUB\\DEEP");
    // The working directory of the host process has to follow the DOS one. The paths are compared
    // as places on disk, since their spelling may differ.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), std::filesystem::path(dir.path) / "sub" / "deep"));

    scriptKeys("a:\r");
    changeDirectoryCommand();
    EXPECT_EQ(dosCurrentDrive(), 0);

    // Esc leaves the drive as it was and does not count as a failed command.
    scriptKeys("\x1b");
    changeDirectoryCommand();
    EXPECT_EQ(dosCurrentDrive(), 0);
    EXPECT_FALSE(g.commandFailed);
}

using DefaultExtension = FileTest;

TEST_F(DefaultExtension, AnswersBecomeThreeUpperCaseLetters) {
    struct Case {
        const char* name;
        std::string before;
        std::string keys;
        std::string after;
    };
    // The field takes four characters, room for a dot and three letters: "abcdef" is held as
    // "abcd" and then cut to "ABC". A cleared field or a lone dot sets an empty extension, while
    // Esc keeps the old one.
    const Case cases[] = {
        {"leading dot dropped", "", ".doc\r", "DOC"},
        {"plain", "", "doc\r", "DOC"},
        {"cut to three", "", "DOCX\r", "DOC"},
        {"field holds four", "", "abcdef\r", "ABC"},
        {"Enter keeps it", "TXT", "\r", "TXT"},
        {"empty answer empties it", "TXT", ctrl('X') + "\r", ""},
        {"Esc keeps it", "TXT", "md\x1b", "TXT"},
        {"only a dot", "TXT", ".\r", ""},
    };
    GlobalState& g = globalState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.abortRequested = false;
        setInstalledDefaultExtension(c.before);
        scriptKeys(c.keys);
        defaultExtensionCommand();
        EXPECT_EQ(installedDefaultExtension(), c.after);
        EXPECT_FALSE(g.commandFailed);
        EXPECT_TRUE(scriptUsedUp());
    }
}

// Each refusal shows an error, waits for Esc and asks again. The keys are queued in stages, so
// that each Esc meets an error and each new answer meets a question.
TEST_F(DefaultExtension, WildcardsAreRefusedAndAskedAgain) {
    GlobalState& g = globalState;
    setInstalledDefaultExtension("TXT");
    // Each answer is typed once the question (or the error) shows.
    scriptKeys("*\r");
    escWhenWaiting();
    scriptWhenWaiting();
    scriptKeys("t?\r");
    escWhenWaiting();
    scriptWhenWaiting();
    scriptKeys("md\r");
    defaultExtensionCommand();
    // The flag set by the refusals stays set even though the last answer was accepted.
    EXPECT_TRUE(g.commandFailed);
    EXPECT_EQ(installedDefaultExtension(), "MD");
    EXPECT_TRUE(scriptUsedUp());

    // The message waits for Esc.
    scriptKeys("a*\r");
    // With no Esc scripted the error is still on show when the keys run out, so its text can be
    // read from the screen; the extension accepted before is unchanged.
    EXPECT_THROW(defaultExtensionCommand(), ScriptStarved);
    EXPECT_EQ(messageRow().rfind("  Default extension may not contain wildcards -", 0), 0u) << messageRow();
    EXPECT_EQ(installedDefaultExtension(), "MD");
}

}  // namespace
