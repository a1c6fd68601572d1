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

struct Text {
    MessageId id;
    std::string text;
};

// Every message, as the user sees it.
const std::vector<Text>& allMessages() {
    static const std::vector<Text> t = {
        {2, " File not found"},
        {3, " Path not found"},
        {5, " File access denied"},
        {21, "  Typeahead buffer overflow"},
        {22, "  Window size too small"},
        {26, "  No block is defined"},
        {28, "  Invalid marker number"},
        {29, "  Marker has not been set"},
        {30, "  Marker is not in a viewable window"},
        {34, "  Cannot read from a device"},
        {35, "  Insufficient memory"},
        {36, "  Invalid integer"},
        {37, "  Command aborted"},
        {38, "  Not found"},
        {41, "  Line too long"},
        {42, "  File name longer than 255 characters"},
        {49, "  Default extension may not contain wildcards"},
        {56, "  You only have one window open!"},
        {100, " Disk read error"},
        {101, " Disk write error"},
        {104, "  Unable to create .BAK file"},
        {120, "  Window is too small to divide"},
        {122, "  Invalid directory path"},
        {127, "  Cannot create another window now"},
        {128, "  DOS critical error - Device not ready"},
        {153, "  !Unexpected end of file"},
        {240, "  !Disk write error occurred"},
        {241, "  !File creation error or directory full"},
        {301, " New File"},
        {305, " Press <Esc> to continue"},
        {306, " File modified. Save it? (Y/N)"},
        {310, " Filename to Write to:"},
        {311, " Go to Column number:"},
        {312, " Go to Line number:"},
        {317, " New Drive or Pathname:"},
        {318, " Options (UBWL):"},
        {319, " Overwrite file? (Y/N)"},
        {320, " Pathname of file:"},
        {321, " Read file:"},
        {323, " Search for:"},
        {325, " Reading"},
        {326, " Searching"},
        {327, " Working"},
        {328, " RAM bytes free"},
        {329, " <Y/N/A/Q>:"},
        {337, " Options (UWBGLN):"},
        {338, " Replace with:"},
        {339, " Replace?"},
        {343, " PERUZ Version"},
        {355, std::string(" Use ") + char(0x18) + char(0x19) + " to resize window, <Enter> to accept"},
        {361, " Undo limit:"},
        {377, " 3 Character Extension:"},
        {386, " File Name to Write to:"},
    };
    return t;
}

TEST_F(MessageLine, EveryTextByItsNumber) {
    for (const Text& m : allMessages()) EXPECT_EQ(messageText(m.id), m.text + " ") << "message " << m.id;
    EXPECT_EQ(messageText(355).size(), 44u);  // 43 bytes and the blank
}

TEST_F(MessageLine, TableIsRecordsInAscendingOrderEndedByZero) {
    const uint8_t* p = messageTable();
    std::vector<Text> found;
    for (;;) {
        MessageId id = static_cast<MessageId>(p[0] | (p[1] << 8));
        if (id == 0) break;
        found.push_back({id, std::string(reinterpret_cast<const char*>(p + 3), p[2])});
        p += 3 + p[2];
    }
    ASSERT_EQ(found.size(), allMessages().size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].id, allMessages()[i].id);
        EXPECT_EQ(found[i].text, allMessages()[i].text);
    }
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
