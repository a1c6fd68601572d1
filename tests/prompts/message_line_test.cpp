// The message table and the message line: lookups, the image and the
// screen row, the error display that waits for Esc, and questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "support/session.h"

namespace {

class MessageLine : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgram();
        initCommandKeys();
        clearMessageLine();
    }
    void TearDown() override { resetProgram(); }

    static std::string image() {
        return std::string(reinterpret_cast<const char*>(globalState.messageLine + 1), MessageWidth);
    }
    static std::string pad(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
};

// The table's records as they stand, in table order.
struct Record {
    MessageId id;
    std::string text;
};

std::vector<Record> tableRecords() {
    std::vector<Record> found;
    for (const uint8_t* p = messageTable();;) {
        MessageId id = static_cast<MessageId>(p[0] | (p[1] << 8));
        if (id == 0) break;
        found.push_back({id, std::string(reinterpret_cast<const char*>(p + 3), p[2])});
        p += 3 + p[2];
    }
    return found;
}

TEST_F(MessageLine, TableIsRecordsInAscendingOrderEndedByZero) {
    std::vector<Record> records = tableRecords();
    ASSERT_GT(records.size(), 30u);
    MessageId last = 0;
    for (const Record& r : records) {
        SCOPED_TRACE("message " + std::to_string(r.id));
        EXPECT_GT(r.id, last);  // ascending, so no number stands twice
        last = r.id;
        ASSERT_FALSE(r.text.empty());
        // Texts follow other text on the line: each begins with a blank.
        EXPECT_EQ(r.text[0], ' ');
        EXPECT_EQ(messageText(r.id), r.text + " ");
        // Shown as an error, the text and the Esc notice fit the line.
        EXPECT_LE((messageText(r.id) + "-" + messageText(MsgPressEsc)).size(), 80u);
    }
}

// Every message the program names has a text, except 103 (an old backup
// that cannot be deleted), which the table leaves to the numbered form.
TEST_F(MessageLine, EveryMessageTheProgramNamesIsInTheTable) {
    const MessageId named[] = {
        MsgAccessDenied, MsgTypeaheadOverflow, MsgWindowTooSmall, MsgNoBlock, MsgInvalidMarker,
        MsgMarkerNotSet, MsgMarkerNotViewable, MsgDevice, MsgInsufficientMemory, MsgInvalidInteger,
        MsgCommandAborted, MsgNotFound, MsgLineTooLong, MsgNameTooLong, MsgNoWildcards,
        MsgCannotMakeBackup, MsgInvalidPath, MsgNoMoreWindows, MsgCriticalError,
        MsgShortWrite, MsgNewFile, MsgPressEsc, MsgBlockPrompt, MsgGoToColumn, MsgGoToLine,
        MsgNewDirectory, MsgOptions, MsgOverwrite, MsgPathnamePrompt, MsgSearchFor, MsgReading,
        MsgSearching, MsgWorking, MsgRamBytesFree, MsgVersion, MsgExtension, MsgWindowPrompt,
    };
    std::vector<Record> records = tableRecords();
    for (MessageId id : named) {
        bool found = false;
        for (const Record& r : records) found = found || r.id == id;
        EXPECT_TRUE(found) << "message " << id << " has no text";
    }
    EXPECT_EQ(messageText(MsgCannotDeleteBackup), " Message 103 ");
}

TEST_F(MessageLine, MissingIdsShowTheirNumber) {
    struct Case {
        MessageId id;
        std::string text;
    };
    const Case cases[] = {{999, " Message 999 "}, {103, " Message 103 "}, {1, " Message 1 "}, {65535, " Message 65535 "}};
    for (const Case& c : cases) EXPECT_EQ(messageText(c.id), c.text);
}

TEST_F(MessageLine, ShowMessagePaintsRowOneInTheMessageAttribute) {
    GlobalState& g = globalState;
    showMessage(std::string("ab") + char(0x01) + char(0x18));
    EXPECT_EQ(screenRowText(1), pad(std::string("ab") + char(0x01) + char(0x18)));  // control bytes as glyphs
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(screenAttr(1, col), attr(AttrMessage)) << "column " << col;
    EXPECT_EQ(g.messageColumn, 5);
    EXPECT_EQ(biosCursor.row, 0);
    EXPECT_EQ(biosCursor.col, 4);

    appendMessage("cd");
    EXPECT_EQ(image().substr(0, 6), std::string("ab") + char(0x01) + char(0x18) + "cd");
    EXPECT_EQ(screenRowText(1).substr(4, 2), "  ");  // appending leaves the row alone
    EXPECT_EQ(biosCursor.col, 6);

    appendMessage("");
    EXPECT_EQ(g.messageColumn, 7);
}

TEST_F(MessageLine, TextsAreCutAtColumn80) {
    GlobalState& g = globalState;
    showMessage(std::string(100, 'x'));
    EXPECT_EQ(screenRowText(1), std::string(80, 'x'));
    EXPECT_EQ(g.messageColumn, 81);

    // A second append past the end of the line is dropped, not written
    // beyond the image.
    showMessage(std::string(60, 'a'));
    appendMessage(std::string(30, 'b'));
    EXPECT_EQ(image(), std::string(60, 'a') + std::string(20, 'b'));
    EXPECT_EQ(g.messageColumn, 81);
}

TEST_F(MessageLine, ClearBlanksTheImageOnly) {
    GlobalState& g = globalState;
    showMessage(" Reading");
    g.cursorPending = false;
    clearMessageLine();
    EXPECT_EQ(image(), std::string(80, ' '));
    EXPECT_EQ(g.messageColumn, 1);
    EXPECT_TRUE(g.cursorPending);
    EXPECT_EQ(screenRowText(1), pad(" Reading"));
}

TEST_F(MessageLine, ShowErrorWaitsForEscAndDiscardsTypeahead) {
    GlobalState& g = globalState;
    scriptKeys("abc");
    pollKeyboard();
    pushKeys("pq");
    scriptKeys("xy\x1b");
    g.cursorPending = false;
    showError(38);
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(screenRowText(1), pad("  Not found - Press <Esc> to continue "));
    EXPECT_EQ(typeaheadCount(), 0);
    EXPECT_EQ(g.pushedKeys, 0);
    EXPECT_TRUE(g.commandFailed);
    EXPECT_TRUE(g.cursorPending);
    EXPECT_EQ(image(), std::string(80, ' '));
}

TEST_F(MessageLine, ShowErrorWithAMissingId) {
    scriptKeys("\x1b");
    showError(103);
    EXPECT_EQ(screenRowText(1), pad(" Message 103 - Press <Esc> to continue "));
}

TEST_F(MessageLine, AskKeyFoldsAndWaitsForAKeyOfTheSet) {
    scriptKeys("xq\x1b" "y");
    EXPECT_EQ(askKey(" Overwrite file? (Y/N) ", "\x19\x0e"), 0x19);
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(screenRowText(1), pad(" Overwrite file? (Y/N) "));

    scriptKeys("\x0e");
    EXPECT_EQ(askKey("?", "\x19\x0e"), 0x0e);
}

TEST_F(MessageLine, AskKeyEndsOnAnAbort) {
    GlobalState& g = globalState;
    g.abortArmed = true;
    scriptKeys("a\x15" "b\x1b" "y");
    askKey(" Replace?", "\x19");
    EXPECT_TRUE(g.abortRequested);
    // The notice's own Esc ended its wait; the y typed after it was polled
    // with it and went with the error's emptying of the ring.
    EXPECT_EQ(typeaheadCount(), 0);
}

TEST_F(MessageLine, ShowWorking) {
    showWorking();
    EXPECT_EQ(screenRowText(1), pad(" Working "));
}

}  // namespace
