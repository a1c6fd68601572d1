// The I/O status, the critical-error note and the checked read and write.
#include <gtest/gtest.h>

#include <string>

#include "files/file_test_support.h"
#include "files/files.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "state/global_state.h"

namespace {

using IoStatus = FileTest;

// A pending DOS result goes into the low byte of the status and a critical error into the high
// byte. Reading the status clears both, so a second call with nothing new gives 0.
TEST_F(IoStatus, CombinesResultAndCriticalNoteAndConsumesBoth) {
    runtimeSetIoResult(DosAccessDenied);
    EXPECT_EQ(ioStatus(), 5);
    EXPECT_EQ(ioStatus(), 0);

    criticalErrorHandler(0x0102);  // only the low byte of DI is the code
    runtimeSetIoResult(DosAccessDenied);
    // The low byte of 0x0102 is 2 and lands in the high byte; access denied is 5 in the low byte,
    // so the status is 0x0205.
    EXPECT_EQ(ioStatus(), 0x0205);
    EXPECT_EQ(criticalError.occurred, 0);
    EXPECT_EQ(ioStatus(), 0);

    // Code 0 (write-protected disk) must still read as a critical error.
    EXPECT_EQ(criticalErrorHandler(0), 0);  // the handler answers "ignore"
    // A high byte of 0 would mean no critical error, so code 0 is reported as 13. No DOS result is
    // pending here, which leaves the low byte 0.
    EXPECT_EQ(ioStatus(), 13 << 8);
}

TEST_F(IoStatus, InstallingClearsTheNote) {
    criticalErrorHandler(2);
    installCriticalErrorHandler();
    EXPECT_EQ(criticalError.occurred, 0);
    EXPECT_EQ(criticalError.errorCode, 0);
    EXPECT_EQ(ioStatus(), 0);
}

// The failed open leaves its result for checkIo, which consumes it. The second call has no key
// scripted, so a repeated message would find nothing to read.
TEST_F(IoStatus, CheckShowsTheErrorOnceThenNothing) {
    GlobalState& g = globalState;
    DosHandle h = -1;
    dosOpen("D:\\MISSING.TXT", 2, h);
    scriptKeys("\x1b");
    EXPECT_TRUE(checkIo());
    EXPECT_TRUE(g.commandFailed);
    EXPECT_EQ(messageRow().rfind(" File not found -", 0), 0u) << messageRow();

    g.commandFailed = false;
    EXPECT_FALSE(checkIo());
    EXPECT_FALSE(g.commandFailed);
}

// With both kinds of error pending, the critical one decides the message and the file-not-found
// result is dropped along with it.
TEST_F(IoStatus, CriticalErrorShowsMessage128WhateverTheResult) {
    GlobalState& g = globalState;
    criticalErrorHandler(0);
    runtimeSetIoResult(DosFileNotFound);
    scriptKeys("\x1b");
    EXPECT_TRUE(checkIo());
    EXPECT_TRUE(g.commandFailed);
    EXPECT_EQ(messageRow().rfind("  DOS critical error - Device not ready -", 0), 0u) << messageRow();
    EXPECT_FALSE(checkIo());
}

TEST_F(IoStatus, NumberWithoutTextIsShownByNumber) {
    runtimeSetIoResult(DosBadHandle);
    scriptKeys("\x1b");
    EXPECT_TRUE(checkIo());
    EXPECT_EQ(messageRow().rfind(" Message 6 -", 0), 0u) << messageRow();
}

// The file holds 5 bytes and 16 are asked for: the first read gives 5, the next one 0 at the end
// of the file, and neither counts as a failure.
TEST_F(IoStatus, CheckedReadHandsBackTheCountAndShortReadIsNoError) {
    dir.write("data.txt", "hello");
    DosHandle h = -1;
    ASSERT_EQ(dosOpen("D:\\DATA.TXT", 2, h), 0);
    // Drops any result the open left, so the reads below are judged on their own.
    ioStatus();
    uint8_t buf[16] = {};
    int got = -1;
    EXPECT_FALSE(readChecked(h, buf, 16, got));
    EXPECT_EQ(got, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "hello");
    EXPECT_FALSE(readChecked(h, buf, 16, got));
    EXPECT_EQ(got, 0);
    dosClose(h);
}

// The count starts at -1, so the 0 afterwards shows that a failed read still sets it.
TEST_F(IoStatus, CheckedReadOnABadHandleShowsItsNumber) {
    GlobalState& g = globalState;
    uint8_t buf[4];
    int got = -1;
    scriptKeys("\x1b");
    EXPECT_TRUE(readChecked(-1, buf, 4, got));
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(g.commandFailed);
}

// A failed write is seen here through commandFailed, which must therefore still be clear after the
// good write and before the bad handle is tried.
TEST_F(IoStatus, CheckedWriteWritesEverything) {
    GlobalState& g = globalState;
    DosHandle h = -1;
    ASSERT_EQ(dosCreate("D:\\OUT.TXT", h), 0);
    ioStatus();
    const uint8_t bytes[] = {'a', 'b', 'c'};
    writeChecked(h, bytes, 3);
    EXPECT_FALSE(g.commandFailed);
    dosClose(h);
    EXPECT_EQ(dir.read("out.txt"), "abc");

    scriptKeys("\x1b");
    writeChecked(-1, bytes, 3);
    EXPECT_TRUE(g.commandFailed);
}

}  // namespace
