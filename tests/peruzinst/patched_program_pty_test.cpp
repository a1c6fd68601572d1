// End to end: copies of peruz patched by the real peruzinst, started in a
// pseudo-terminal, do what was installed and no longer what was delivered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_harness.h"
#include "support/session.h"

namespace {

// Starts the program in a pseudo-terminal, once as built and once patched where the two are
// compared, and checks the screen and the exit. patchedCopy has the installer write a changed copy
// into a temporary folder, and startAndSettle starts a program and waits for a known text before
// any key is typed. Both helpers only record a failure, so a test has to ask for it after each
// call and return by itself.
constexpr int StartTimeoutMs = 8000;

// peruz copied with the settings applied, beside the original's folder.
std::string patchedCopy(const TempDir& dir, const std::vector<std::string>& settings) {
    std::string copy = dir.path + "/peruz";
    std::string command = shellQuote(peruzinstBinary()) + " set " + shellQuote(peruzBinary()) + " --out " + shellQuote(copy);
    // Quoting keeps a setting with a blank in it, such as "^K z=close-window", one argument.
    for (const std::string& s : settings) command += " " + shellQuote(s);
    CommandResult r = runCommand(command + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return copy;
}

// A failed ASSERT leaves only this function, which is why callers check HasFatalFailure.
void startAndSettle(PtySession& s, const std::vector<std::string>& argv, const std::string& firstLine,
                    const PtyOptions& options = PtyOptions{}) {
    ASSERT_TRUE(s.start(argv, options));
    ASSERT_TRUE(s.waitForText(firstLine, StartTimeoutMs)) << s.dump();
    s.waitQuiet(150, 3000);
}

TEST(PatchedProgram, ReboundKeyRunsItsCommandAndTheOldOneNoLonger) {
    TempDir dir;
    std::string copy = patchedCopy(dir, {"unbind", "^K^Q", "bind", "^K z=close-window"});
    if (HasFailure()) return;
    struct Case {
        const char* name;
        std::string path;
        const char* ignored;  // must not end the program
        // The two programs get the same keys with the roles swapped. ^K^Z (0B 1A) is what "^K z"
        // is stored as, since a letter after the first key counts as its control key.
        const char* quits;
    } cases[] = {{"as built", peruzBinary(), "\x0b\x1a", "\x0b\x11"}, {"patched", copy, "\x0b\x11", "\x0b\x1a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s;
        startAndSettle(s, {c.path}, "//PERUZ// Reading NONAME");
        if (HasFatalFailure()) return;
        // The ignored sequence comes first, while the program runs: after the other one there
        // would be nothing left to test.
        s.type(c.ignored);
        s.waitQuiet(300, 2000);
        EXPECT_FALSE(s.exited()) << s.dump();
        s.type(c.quits);
        ASSERT_TRUE(s.waitExit(5000)) << s.dump();
        EXPECT_EQ(s.exitCode(), 0);
    }
}

// An attribute holds the background in its high digit and the foreground in its low one, so 07 is
// 7 on 0.
TEST(PatchedProgram, TextAttributeLightGreyOnBlack) {
    TempDir dir;
    std::string copy = patchedCopy(dir, {"colour.0=07"});
    if (HasFailure()) return;
    PtySession s;
    startAndSettle(s, {copy}, "//PERUZ// Reading NONAME");
    if (HasFatalFailure()) return;
    // First, middle and last places of the text rows, which start at row 3 below the status line.
    for (int row : {3, 14, 25}) {
        for (int col : {1, 40, 80}) {
            EXPECT_EQ(s.pcForeground(row, col), 7) << "row " << row << " col " << col;
            EXPECT_EQ(s.pcBackground(row, col), 0) << "row " << row << " col " << col;
        }
    }
    // The status line keeps its own attribute (dark grey on cyan).
    EXPECT_EQ(s.pcForeground(2, 2), 8);
    EXPECT_EQ(s.pcBackground(2, 2), 3);
    s.type("\x0b\x11");
    EXPECT_TRUE(s.waitExit(5000));
}

TEST(PatchedProgram, DefaultExtensionCompletesACommandLineName) {
    TempDir dir;
    std::string copy = patchedCopy(dir, {"default-extension=TXT"});
    if (HasFailure()) return;
    dir.write("notes.txt", "the notes themselves\r\n");
    // Both files exist, so the text shown tells which name the program opened.
    dir.write("notes", "the file without an extension\r\n");
    PtyOptions inDir;
    inDir.workDir = dir.path;
    struct Case {
        const char* name;
        std::string path;
        const char* shown;
    } cases[] = {{"as built", peruzBinary(), "the file without an extension"}, {"patched", copy, "the notes themselves"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s;
        startAndSettle(s, {c.path, "notes"}, c.shown, inDir);
        if (HasFatalFailure()) return;
        // waitForText finds the text anywhere; this check wants it at the start of the first text
        // row. Twenty characters are the whole of "the notes themselves".
        EXPECT_EQ(s.rowText(3).substr(0, 20), std::string(c.shown).substr(0, 20)) << s.dump();
        s.type("\x0b\x11");
        EXPECT_TRUE(s.waitExit(5000));
    }
}

}  // namespace
