// Start-up and the end of a run: the state after the start-up steps, the
// command line turned into keystrokes, the windows it opens, the main loop
// ending, and the Ctrl-Break state given back through the exit chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "shell/startup.h"
#include "support/session.h"
#include "text/line_store.h"

namespace {

// The tests here follow one path: startUp turns the parameters into bytes in the typeahead ring,
// and runKeys lets the main loop replay them as if typed. Checks made before runKeys therefore see
// the queued keys, and checks made after it see the windows they opened. All of this lives in
// globalState and the installation areas, so the teardown resets the program to keep a patched
// table or a registered exit handler from reaching the next test.
class StartUp : public ::testing::Test {
protected:
    void TearDown() override { resetProgram(); }

    // Reads the ring from the out index to the in index without taking anything. Equal indexes
    // mean empty, so the 256 slots can hold at most 255 bytes.
    static std::string ringContents() {
        GlobalState& g = globalState;
        std::string s;
        for (int i = g.typeaheadOut; i != g.typeaheadIn; i = (i + 1) % 256) s += static_cast<char>(g.typeahead[i]);
        return s;
    }

    // The windows form a ring in which a lone window is its own neighbour, so the end test has to
    // come after the first name is taken. The limit of 10 ends the walk if a broken link never
    // leads back to the first window.
    static std::vector<std::string> windowNames() {
        GlobalState& g = globalState;
        std::vector<std::string> names;
        WindowDesc* w = g.firstWindow;
        do {
            names.push_back(w->fileName);
            w = w->next;
        } while (w != g.firstWindow && names.size() < 10);
        return names;
    }
};

// The two keys, ^O and ^A, that start the open command; its prompt then takes a file name ended by
// Enter.
const std::string OpenKeys = "\x0f\x01";

TEST_F(StartUp, StateAfterTheStartUpSteps) {
    // Two screen heights show that the window's last row follows the screen instead of being fixed
    // at 25.
    for (int rows : {25, 43}) {
        SCOPED_TRACE(rows);
        ScriptOptions options;
        options.screenRows = rows;
        startSession({}, options);
        GlobalState& g = globalState;
        WindowDesc* w = g.currentWindow;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(g.firstWindow, w);
        EXPECT_EQ(w->next, w);
        EXPECT_EQ(w->prev, w);
        EXPECT_EQ(w->fileName, "NONAME");
        EXPECT_EQ(w->firstRow, 2);
        EXPECT_EQ(w->lastRow, rows);
        EXPECT_EQ(w->cursorRow, 1);
        EXPECT_EQ(w->cursorCol, 1);
        // The NONAME window already exists but is not counted yet; the count becomes 1 only when
        // the replayed open command has run.
        EXPECT_EQ(g.windowCount, 0);
        EXPECT_TRUE(posOnLine(g.previousPos, w->topLine));
        EXPECT_EQ(g.previousPos.col, 1);

        int spare = 0;
        // The bound of 10 ends the loop should the free list run in a circle. The window in use
        // must not also be on this list, or it could be handed out twice.
        for (WindowDesc* f = g.freeWindows; f != nullptr && spare < 10; f = f->next) {
            EXPECT_NE(f, w);
            ++spare;
        }
        EXPECT_EQ(spare, 6);

        EXPECT_EQ(g.keyTable, installedKeyTable());
        EXPECT_EQ(g.abortKey, 0x15);
        EXPECT_EQ(g.pendingCount, 0);
        EXPECT_EQ(g.reservedWord, 20);
        EXPECT_EQ(g.nextTextId, 1);  // the first window took 0
        EXPECT_EQ(dosGetBreakState(), 0);
        EXPECT_EQ(g.messageColumn, 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(g.messageLine + 1), 80), std::string(80, ' '));
        EXPECT_TRUE(g.editInsert);
        EXPECT_FALSE(g.quitRequested);
    }
}

TEST_F(StartUp, CommandLineBecomesKeystrokes) {
    struct Case {
        const char* name;
        std::vector<std::string> params;
        std::string keys;
    };
    const std::string k = OpenKeys;
    // The lengths follow from the 255 usable bytes. One name costs two open keys and an Enter, so
    // 252 + 3 = 255 just fits. After "a", which takes 4 bytes, 251 are left: a name of 248 fills
    // them and one of 249 does not.
    const Case cases[] = {
        {"no parameters", {}, k + "\r"},
        {"one name", {"a.txt"}, k + "a.txt\r"},
        {"a b c d: d is ignored", {"a", "b", "c", "d"}, k + "a\r" + k + "b\r" + k + "c\r"},
        {"a wildcard cancels the list", {"a", "*.txt"}, k + "\r"},
        {"a lone ?", {"?"}, k + "\r"},
        {"a wildcard inside a name", {"a", "b?c", "d"}, k + "\r"},
        {"a wildcard past the third is not looked at", {"a", "b", "c", "*"}, k + "a\r" + k + "b\r" + k + "c\r"},
        {"a control byte cancels the list", {"a", "x\x1by"}, k + "\r"},
        {"a carriage return cancels the list", {"a\rb"}, k + "\r"},
        {"DEL cancels the list", {"a\x7f"}, k + "\r"},
        {"a blank would end the name early", {"a", "my notes.txt"}, k + "\r"},
        {"the name exactly as given", {"c:\\Work\\Notes.Txt"}, k + "c:\\Work\\Notes.Txt\r"},
        {"a name of 252 fills the 255 bytes", {std::string(252, 'n')}, k + std::string(252, 'n') + "\r"},
        {"a name that does not fit whole: no usable name", {std::string(253, 'n')}, k + "\r"},
        {"dropped with the names after it", {"a", std::string(300, 'n'), "b"}, k + "a\r"},
        {"a later name that fills the rest", {"a", std::string(248, 'n')}, k + "a\r" + k + std::string(248, 'n') + "\r"},
        {"a later name one byte too long", {"a", std::string(249, 'n'), "b"}, k + "a\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The main loop is not run here, so the whole replay is still in the ring to be compared.
        startSession(c.params);
        EXPECT_EQ(ringContents(), c.keys);
        EXPECT_EQ(globalState.pushedKeys, static_cast<int>(c.keys.size()));
    }
}

// Cut short, a name's Enter would be lost and its prompt would wait, unseen
// (prompts draw nothing while replayed keys remain), for keys the user
// cannot know to type. Dropped whole, it leaves nothing waiting.
TEST_F(StartUp, ANameThatDoesNotFitLeavesNoPromptWaiting) {
    TempDir dir;
    startSession({"D:\\A.TXT", "D:\\" + std::string(300, 'n'), "D:\\B.TXT"});
    // Attached only now because startSession resets the DOS layer, and before runKeys because the
    // replayed open command needs the drive.
    dosAttachDrive('D', dir.path);
    // A prompt left waiting would use up the script and end the run with ScriptStarved.
    EXPECT_NO_THROW(runKeys(""));
    EXPECT_EQ(windowNames(), std::vector<std::string>{"D:\\A.TXT"});
    EXPECT_EQ(globalState.pushedKeys, 0);
    EXPECT_EQ(globalState.windowCount, 1);
}

TEST_F(StartUp, KeyTableWithoutTheOpenCommand) {
    // Rebind both entries of command 46 to code 16, which is bound to nothing.
    uint8_t* t = installedKeyTable();
    // An entry is a length byte, that many key bytes and a command code; a length of 0 ends the
    // table. For a two-key entry at e the command is at e + 3 and the next entry at e + 4, hence
    // the step of length + 2.
    for (int e = 0; t[e] != 0; e += t[e] + 2)
        if (t[e + 1 + t[e]] == 46) t[e + 1 + t[e]] = 16;
    // If a sequence for the command were still found, the cases below would not exercise the
    // missing binding.
    ASSERT_EQ(sequenceFor(46), "");
    uint8_t patched[InstallationSize];
    std::copy(installationAreas, installationAreas + InstallationSize, patched);

    struct Case {
        std::vector<std::string> params;
        std::string keys;
    };
    // With no sequence to send, names produce no keys at all, while an empty command line still
    // produces its Enter.
    const Case cases[] = {{{"a", "b"}, ""}, {{}, "\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        // The steps of startSession are spelled out because the patch must go in between them:
        // resetProgram puts the original areas back, and startUp reads the key table.
        resetProgram();
        std::copy(patched, patched + InstallationSize, installationAreas);
        runtimeSetParameters(c.params);
        startUp();
        EXPECT_EQ(ringContents(), c.keys);
        runKeys("");
        EXPECT_EQ(globalState.windowCount, 0);
        EXPECT_EQ(globalState.currentWindow->fileName, "NONAME");
    }
}

TEST_F(StartUp, NoParametersOpensTheEmptyWindow) {
    startSession();
    runKeys("");
    GlobalState& g = globalState;
    EXPECT_EQ(g.windowCount, 1);
    EXPECT_EQ(windowNames(), std::vector<std::string>{"NONAME"});
    EXPECT_EQ(g.pushedKeys, 0);
}

TEST_F(StartUp, ParametersOpenUpToThreeWindows) {
    TempDir dir;
    std::vector<std::string> paths;
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) paths.push_back(dir.write(n, std::string(n) + "\r\n"));

    startSession(paths);
    runKeys("");
    GlobalState& g = globalState;
    EXPECT_EQ(g.windowCount, 3);
    std::vector<std::string> names = windowNames();
    ASSERT_EQ(names.size(), 3u);
    std::string all;
    // The bar closes each name, so a search for "\\A.TXT|" matches only at the end of a name.
    for (const std::string& n : names) all += n + "|";
    for (const char* shown : {"\\A.TXT|", "\\B.TXT|", "\\C.TXT|"}) EXPECT_NE(all.find(shown), std::string::npos) << all;
    EXPECT_EQ(all.find("D.TXT"), std::string::npos) << all;
}

TEST_F(StartUp, CancelledListStartsAsWithoutParameters) {
    TempDir dir;
    std::string a = dir.write("a.txt", "a\r\n");
    // One list for each kind of cancelling: a wildcard after a good name, a wildcard alone, and a
    // control byte. The good name before it must not be opened either.
    const std::vector<std::vector<std::string>> lists = {{a, "*.txt"}, {"?"}, {a, "b\x01"}};
    for (const auto& params : lists) {
        SCOPED_TRACE(params.back());
        startSession(params);
        runKeys("");
        EXPECT_EQ(globalState.windowCount, 1);
        EXPECT_EQ(windowNames(), std::vector<std::string>{"NONAME"});
    }
}

// Keys typed while the named files open are handled after every pushed key.
TEST_F(StartUp, TypedKeysWaitForTheReplay) {
    TempDir dir;
    std::string a = dir.write("a.txt", "one\r\ntwo\r\n");
    startSession({a});
    runKeys(ext(0x50));  // Down
    GlobalState& g = globalState;
    EXPECT_EQ(g.windowCount, 1);
    EXPECT_EQ(g.currentWindow->lineNumber, 2u);
}

TEST_F(StartUp, AbortKeyDuringTheReplayDropsTheRest) {
    TempDir dir;
    std::string a = dir.write("a.txt", "a\r\n");
    startSession({a, a});
    // ^U is the abort key and Esc acknowledges the abort. Both names are the same file, as neither
    // should be opened.
    runKeys("\x15\x1b");
    GlobalState& g = globalState;
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(g.pushedKeys, 0);
    EXPECT_EQ(g.windowCount, 0);
    EXPECT_EQ(g.currentWindow->fileName, "NONAME");
}

// An abort caught by the main loop between two replayed keys has no command
// to stop: once acknowledged, the user's next command runs as usual, and a
// sequence the discarded replay had begun does not swallow its first key.
TEST_F(StartUp, AbortBetweenReplayedCommandsLeavesTheNextCommandAlone) {
    TempDir dir;
    std::string a = dir.write("a.txt", "a\r\n");
    std::string b = dir.write("b.txt", "b\r\n");
    struct Case {
        const char* name;
        int replayedKeysTaken;
    };
    const Case cases[] = {{"before the first replayed key", 0}, {"between ^O and ^A", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSession({a, a});
        // Handles the first replayed keys by hand, so that in the second case ^O has already begun
        // a sequence when the abort arrives.
        for (int i = 0; i < c.replayedKeysTaken; ++i) {
            ASSERT_TRUE(pollKeyboard());
            handleKey();
        }
        scriptKeys("\x15\x1b");
        // The idle mark holds back the keys that follow until the main loop has dealt with the
        // abort and gone idle; they then count as the user's next command.
        scriptIdle();
        runKeys(OpenKeys + b + "\r");
        GlobalState& g = globalState;
        EXPECT_FALSE(g.quitRequested);
        EXPECT_EQ(g.windowCount, 1);
        EXPECT_NE(g.currentWindow->fileName.find("\\B.TXT"), std::string::npos) << g.currentWindow->fileName;
        EXPECT_FALSE(g.abortRequested);
        EXPECT_FALSE(g.commandFailed);
    }
}

TEST_F(StartUp, MainLoopEndsWhenTheLastWindowCloses) {
    startSession();
    runKeys("\x0b\x11");
    // The main loop also returns when the script runs out, so only this flag shows that closing
    // the window ended it.
    EXPECT_TRUE(globalState.quitRequested);
}

TEST_F(StartUp, ExitGivesBackTheCtrlBreakState) {
    // Static so that the lambda below can count without a capture.
    static int earlierHandlerRuns = 0;
    // Start-up sets the state to 0, so only the run with 1 can tell a restored state from one
    // merely left alone.
    for (uint8_t before : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(int(before));
        // Must come first, since it clears exitProc and the DOS state, both of which are set up
        // below. startSession would wipe them again.
        resetProgram();
        earlierHandlerRuns = 0;
        exitProc = [] { ++earlierHandlerRuns; };
        dosSetBreakState(before);
        runtimeSetParameters({});
        startUp();
        EXPECT_EQ(dosGetBreakState(), 0);
        runKeys("");
        shutDown();
        EXPECT_EQ(dosGetBreakState(), before);
        EXPECT_EQ(earlierHandlerRuns, 1);  // handed on to the handler registered before
        EXPECT_EQ(exitProc, nullptr);
    }
}

TEST_F(StartUp, ShutDownClearsTheScreenInTheStartAttribute) {
    startSession();
    runKeys("");
    shutDown();
    uint8_t a = consoleTextAttribute();
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(screenChar(row, col), ' ') << row << "," << col;
            ASSERT_EQ(screenAttr(row, col), a) << row << "," << col;
        }
    // The BIOS cursor counts from 0, unlike the screen helpers, so this is the top left corner.
    EXPECT_EQ(biosCursor.row, 0);
    EXPECT_EQ(biosCursor.col, 0);
}

TEST_F(StartUp, HelpAndVersionEndBeforeTheScreenIsTaken) {
    struct Case {
        std::vector<std::string> args;
        std::string starts;
    };
    const Case cases[] = {
        {{"peruz", "--version"}, "peruz 4.00A\n"},
        {{"peruz", "--help"}, "Usage: peruz "},
        {{"peruz", "a.txt", "-h"}, "Usage: peruz "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<char*> argv;
        // programMain takes writable char pointers. They point into these strings, so the copy
        // must outlive the call and not change size.
        std::vector<std::string> copy = c.args;
        for (std::string& s : copy) argv.push_back(s.data());
        testing::internal::CaptureStdout();
        int rc = programMain(static_cast<int>(argv.size()), argv.data(), 25);
        // The capture ends before the checks, so that their own output is not swallowed.
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out.substr(0, c.starts.size()), c.starts);
    }
}

}  // namespace
