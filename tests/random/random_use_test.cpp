// Random use of the whole program: fixed seeds, so that a run is the same
// every time; the long runs with fresh seeds are `make soak`.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/console.h"
#include "random/random_driver.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "support/session.h"
#include "text/line_store.h"

namespace {

// Enough for every command and prompt many times over, well inside a
// minute under the sanitizers.
constexpr uint64_t Seeds = 24;
constexpr int CommandsPerSeed = 1200;

TEST(RandomUse, FixedSeedsKeepEveryInvariant) {
    RandomRunStats total;
    const std::string here = std::filesystem::current_path().string();
    for (uint64_t seed = 1; seed <= Seeds; ++seed) {
        RandomRunOptions o;
        o.seed = seed;
        o.commands = CommandsPerSeed;
        o.failureFolder = here;
        RandomRunResult r = runRandomUse(o);
        ASSERT_TRUE(r.ok) << r.report;
        total.add(r.stats);
    }
    // The runs reached what they are there for.
    EXPECT_GT(total.insufficientMemory, 20);
    EXPECT_GT(total.otherErrors, 100);
    EXPECT_GT(total.prompts, 500);
    EXPECT_EQ(total.mostWindows, 6);
    EXPECT_GT(total.sharedTexts, 100);
    EXPECT_GT(total.filesWritten, 20);
    EXPECT_GT(total.directoryChanges, 20);
    EXPECT_GT(total.sessions, Seeds);
    std::printf("random use: %ld commands, %ld keys, %ld program starts, %ld x Insufficient memory, %ld other errors, "
                "%ld prompts answered, %ld files written, %ld directory changes\n",
                total.commands, total.keys, total.sessions, total.insufficientMemory, total.otherErrors, total.prompts,
                total.filesWritten, total.directoryChanges);
    for (const auto& [text, n] : total.errors) std::printf("  %6ld x %s\n", n, text.c_str());
}

TEST(RandomUse, KeyLogReplaysTheRun) {
    RandomRunOptions o;
    o.seed = 99;
    o.commands = 300;
    RandomRunResult first = runRandomUse(o);
    ASSERT_TRUE(first.ok) << first.report;
    RandomRunResult again = replayKeyLog(first.keyLog);
    ASSERT_TRUE(again.ok) << again.report;
    // The same keys, and the program did the same with them.
    EXPECT_EQ(again.keyLog, first.keyLog);
    EXPECT_EQ(again.stats.commands, first.stats.commands);
    EXPECT_EQ(again.stats.sessions, first.stats.sessions);
    EXPECT_EQ(again.stats.errors, first.stats.errors);
    EXPECT_EQ(again.stats.filesWritten, first.stats.filesWritten);
    EXPECT_EQ(again.stats.directoryChanges, first.stats.directoryChanges);
    EXPECT_EQ(again.stats.mostWindows, first.stats.mostWindows);
    EXPECT_GT(first.stats.filesWritten + first.stats.directoryChanges, 0);
}

TEST(RandomUse, ChecksSeeWhatBreaks) {
    // One program at rest, then one fault at a time: the checks name each.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* report;
    } cases[] = {
        {"cursor row", [] { globalState.currentWindow->cursorRow++; }, "below the top line"},
        {"line figure", [] { globalState.currentWindow->lineNumber += 2; }, "a fresh count gives"},
        {"screen cell", [] { videoMemory[2 * VideoColumns + 5] ^= 1; }, "screen row 3, column 6"},
        {"leaked line", [] { newLine(10); }, "bytes of heap"},
        {"window rows", [] { globalState.currentWindow->lastRow--; }, "the windows end on row"},
        {"stale marker",
         [] {
             globalState.markers[4] = makePos(globalState.currentWindow->curLine, 1);
             globalState.markers[4].serial += 1000;
         },
         "marker 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSession();
        runKeys("");
        loadText({"first line", "second", "third line of the text"});
        globalState.repaintAll = true;
        runKeys("\x18");  // one line down, then the screen catches up
        ASSERT_EQ(checkProgramAtRest(), "");
        c.breakIt();
        EXPECT_NE(checkProgramAtRest().find(c.report), std::string::npos) << checkProgramAtRest();
    }
}

}  // namespace
