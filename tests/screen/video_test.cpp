// Screen set-up and video access: the adapter rules, stores into video
// memory (with and without the retrace wait), the control-character view of
// a row, and the cursor shape, position and Insert bit.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/screen.h"
#include "screen/screen_support.h"

namespace {

// Checks how the screen state is worked out from the adapter and the installation area, how text
// and attributes reach video memory, and how the cursor is set. Each test resets the program with
// scripted options, calls the screen functions and reads back globalState, the video cells or the
// BIOS cursor. The store tests run twice, with and without the retrace wait, and must leave the
// same cells both times. cellAt takes a row and column counted from 1 and returns the whole cell,
// attribute in the high byte and character in the low one.
uint16_t cellAt(int row, int col) {
    return videoMemory[(row - 1) * VideoColumns + col - 1];
}

TEST(ScreenSetUp, AdapterRules) {
    struct Case {
        const char* name;
        uint8_t mode;
        bool ega;
        // A nonzero byte switches the wait off. In colour with EGA, initScreen itself turns 0 into
        // 1; without EGA an installed 5 is kept as it is. Monochrome does not wait either, yet
        // leaves the byte at 0.
        uint8_t installedNoWait;
        uint16_t segment;
        bool colour;
        uint16_t normalCursor;
        uint16_t insertCursor;
        bool wait;
        uint8_t noWaitAfter;
        uint8_t textAttr;
    } cases[] = {
        {"colour with EGA", 3, true, 0, 0xB800, true, 0x0607, 0x0507, false, 1, 0x1E},
        {"colour without EGA", 3, false, 0, 0xB800, true, 0x0607, 0x0507, true, 0, 0x1E},
        {"colour without EGA, wait installed off", 3, false, 5, 0xB800, true, 0x0607, 0x0507, false, 5, 0x1E},
        {"another colour mode", 2, false, 0, 0xB800, true, 0x0607, 0x0507, true, 0, 0x1E},
        {"monochrome with EGA", 7, true, 0, 0xB000, false, 0x0B0C, 0x090C, false, 0, 0x07},
        {"monochrome without EGA", 7, false, 0, 0xB000, false, 0x0B0C, 0x090C, false, 0, 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptOptions options;
        options.videoMode = c.mode;
        options.egaPresent = c.ega;
        resetProgram(options);
        // The byte has to be set between the reset and initScreen. Clearing the screen state as
        // well makes sure that the values checked below come from this call and not from the
        // reset.
        installedNoRetraceWait() = c.installedNoWait;
        globalState.screen = ScreenState{};
        initScreen();
        const ScreenState& s = globalState.screen;
        EXPECT_EQ(s.videoMode, c.mode);
        EXPECT_EQ(s.isColour, c.colour);
        EXPECT_EQ(s.hasEga, c.ega);
        EXPECT_EQ(s.videoSegment, c.segment);
        EXPECT_EQ(s.normalCursor, c.normalCursor);
        EXPECT_EQ(s.insertCursor, c.insertCursor);
        EXPECT_EQ(s.waitForRetrace, c.wait);
        EXPECT_EQ(installedNoRetraceWait(), c.noWaitAfter);
        EXPECT_EQ(attr(AttrText), c.textAttr);
        // Control characters take the block attribute of whichever set was chosen, colour or
        // monochrome.
        EXPECT_EQ(s.controlAttr, attr(AttrBlock));
    }
}

TEST(ScreenSetUp, AttributeSetsComeFromTheInstallationArea) {
    resetProgram();
    const uint8_t colour[16] = {0x1E, 0x17, 0x38, 0x0F, 0x4A, 0x70, 0x78, 0x1F,
                                0x71, 0x1F, 0x14, 0x7F, 0x15, 0x16, 0x1D, 0x1A};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(attr(i), colour[i]) << i;

    // Colour entries 0 and 1 patched: text rows and control characters follow.
    screenArea()[42] = 0x07;
    // A patch to the installation area shows only after initScreen has run again, because
    // controlAttr is a copy of entry 1 made at that time.
    screenArea()[43] = 0x4F;
    initScreen();
    EXPECT_EQ(attr(AttrText), 0x07);
    EXPECT_EQ(globalState.screen.controlAttr, 0x4F);

    ScriptOptions mono;
    mono.videoMode = 7;
    resetProgram(mono);
    screenArea()[42] = 0x07;
    initScreen();
    const uint8_t monoSet[16] = {0x07, 0x0F, 0x70, 0x07, 0x70, 0x07, 0x0F, 0x70,
                                 0x0F, 0x0F, 0x0F, 0x01, 0x0F, 0x0F, 0x0F, 0x0F};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(attr(i), monoSet[i]) << i;
}

TEST(ScreenSetUp, GeometryOfBothBuilds) {
    for (int rows : {25, 43}) {
        SCOPED_TRACE(rows);
        ScriptOptions options;
        options.screenRows = rows;
        resetProgram(options);
        const ScreenState& s = globalState.screen;
        EXPECT_EQ(s.columns, 80);
        EXPECT_EQ(s.physicalRows, rows);
        EXPECT_EQ(s.messageRow, 1);
        EXPECT_EQ(s.windowAreaTop, 2);
        // The message row takes one row, and the window area has the rest: 24 of 25, or 42 of 43.
        EXPECT_EQ(s.windowAreaRows, rows - 1);
    }
    // The build value survives a reset of the global state.
    setBuildScreenRows(43);
    globalState = GlobalState{};
    initScreen();
    EXPECT_EQ(globalState.screen.physicalRows, 43);
    // The build value lives outside globalState and would outlast this test, so it is put back to
    // 25.
    setBuildScreenRows(25);
}

// Every store gives the same cells whether or not it waits for a retrace.
class VideoStores : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ScriptOptions options;
        options.egaPresent = false;
        resetProgram(options);
        // This must follow the reset, which sets up the screen state; the test parameter then
        // replaces the wait chosen there.
        globalState.screen.waitForRetrace = GetParam();
        fillSentinel();
    }
};

TEST_P(VideoStores, WriteStringStoresCharactersWithOneAttribute) {
    writeString("Hello", 3, 10, 0x4F);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cellAt(3, 10 + i), 0x4F00 | static_cast<uint8_t>("Hello"[i])) << i;
    // The cells on both sides of the word must still hold the sentinel, so exactly five were
    // stored.
    EXPECT_EQ(cellAt(3, 9), SentinelCell);
    EXPECT_EQ(cellAt(3, 15), SentinelCell);

    writeString("", 4, 1, 0x4F);
    EXPECT_TRUE(rowUntouched(4));
}

TEST_P(VideoStores, WritesPastVideoMemoryAreDropped) {
    // From column 70 of the last row only 11 of the 40 characters fit; the other 29 would fall
    // beyond the end of video memory.
    writeString(std::string(40, 'x'), VideoRows, 70, 0x07);
    for (int col = 70; col <= 80; ++col) EXPECT_EQ(cellAt(VideoRows, col), 0x0700 | 'x');
    // The count of 50 is cut in the same way, to the 21 cells from column 60 to 80. Column 60
    // still has the sentinel's character, which must survive the change of attribute.
    changeAttributes(50, VideoRows, 60, 0x70);
    EXPECT_EQ(cellAt(VideoRows, 80), 0x7000 | 'x');
    EXPECT_EQ(cellAt(VideoRows, 60), 0x7000 | '~');
}

TEST_P(VideoStores, ChangeAttributesKeepsCharacters) {
    writeString("abcdef", 5, 1, 0x1E);
    // The count comes first, then row and column, unlike writeString: three cells of row 5 from
    // column 2, so columns 2 to 4 change.
    changeAttributes(3, 5, 2, 0x70);
    EXPECT_EQ(screenRowText(5).substr(0, 6), "abcdef");
    const uint8_t expected[] = {0x1E, 0x70, 0x70, 0x70, 0x1E, 0x1E};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(screenAttr(5, i + 1), expected[i]) << i;

    // A count of 0 must change nothing, not even the starting cell.
    changeAttributes(0, 5, 1, 0x70);
    EXPECT_EQ(screenAttr(5, 1), 0x1E);
}

TEST_P(VideoStores, PutRowShowsBytesAsTheyAre) {
    ScreenState& s = globalState.screen;
    const uint8_t chars[] = {0, 9, 27, 31, 32, 'A', 127, 255};
    // The buffers are filled two entries past the 80 columns, and the check on row 8 shows that
    // putRow does not let them run over. Attributes repeat every 7 columns, so one stored a column
    // off would be noticed.
    for (int i = 0; i < 82; ++i) {
        s.charRow[i] = i < 8 ? chars[i] : static_cast<uint8_t>('a' + i % 26);
        s.attrRow[i] = static_cast<uint8_t>(0x10 + i % 7);
    }
    putRow(7);
    for (int i = 0; i < 80; ++i) {
        EXPECT_EQ(screenChar(7, i + 1), s.charRow[i]) << i;
        EXPECT_EQ(screenAttr(7, i + 1), s.attrRow[i]) << i;
    }
    EXPECT_TRUE(rowUntouched(8));
}

TEST_P(VideoStores, PutRowShowingControlsTurnsControlsIntoLetters) {
    ScreenState& s = globalState.screen;
    // The control attribute normally equals the block colour 0x17, which also fills the row below,
    // so it is set to another value to make the change visible.
    s.controlAttr = 0x4F;
    const uint8_t chars[] = {0, 9, 27, 31, 32, 'A', 127, 255, 1, 26};
    // Codes 0 to 31 are shown as the character 40h higher: 0 becomes '@', 9 'I', 27 '[' and 31
    // '_'. From 32 up bytes stay as they are, 127 and 255 included.
    const uint8_t shown[] = {'@', 'I', '[', '_', 32, 'A', 127, 255, 'A', 'Z'};
    const bool control[] = {true, true, true, true, false, false, false, false, true, true};
    std::memset(s.charRow, ' ', sizeof s.charRow);
    std::memset(s.attrRow, 0x17, sizeof s.attrRow);
    std::memcpy(s.charRow, chars, sizeof chars);
    putRowShowingControls(9);
    for (size_t i = 0; i < sizeof chars; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screenChar(9, static_cast<int>(i) + 1), shown[i]);
        EXPECT_EQ(screenAttr(9, static_cast<int>(i) + 1), control[i] ? 0x4F : 0x17);
    }
    // The row buffers keep what was composed.
    EXPECT_EQ(0, std::memcmp(s.charRow, chars, sizeof chars));
    // The letters and the control attribute go to video memory only, so the same buffers can be
    // put on screen again in either form.
    EXPECT_EQ(s.attrRow[0], 0x17);
}

INSTANTIATE_TEST_SUITE_P(RetraceWait, VideoStores, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes part of the test name, where Google Test
                             // accepts no blanks or punctuation.
                             return info.param ? std::string("Waiting") : std::string("BlockCopy");
                         });

TEST(Cursor, ApplyCursorShapeTouchesOnlyTheInsertBit) {
    // The start values have bit 7 both clear and set, over different lower bits. From 5Ah the byte
    // goes to DAh and back to 5Ah; from FFh it stays, then ends at 7Fh.
    for (uint8_t start : {uint8_t{0x00}, uint8_t{0x5A}, uint8_t{0x7F}, uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(start));
        ScriptOptions options;
        options.keyboardStatus = start;
        resetProgram(options);
        applyCursorShape(true);
        EXPECT_EQ(keyboardStatusByte, start | 0x80);
        EXPECT_EQ(biosCursor.shape, 0x0507);
        applyCursorShape(false);
        EXPECT_EQ(keyboardStatusByte, start & 0x7F);
        EXPECT_EQ(biosCursor.shape, 0x0607);
    }
    ScriptOptions mono;
    mono.videoMode = 7;
    resetProgram(mono);
    applyCursorShape(true);
    // The monochrome adapter has its own pair of shapes, and the same call must pick from that
    // pair.
    EXPECT_EQ(biosCursor.shape, 0x090C);
    applyCursorShape(false);
    EXPECT_EQ(biosCursor.shape, 0x0B0C);
}

TEST(Cursor, PlaceCursorUsesTheCurrentWindowsView) {
    resetProgram();
    HandText text({"one", "two", "three", "four"});
    WindowDesc* w = soleWindow(text);
    putCursorOnRow(w, 4);
    w->cursorCol = 130;
    w->leftCol = 121;
    // The keyboard byte says Insert is on while the window says it is off. The window wins: the
    // bit is cleared and the normal shape is set.
    w->insertMode = 0;
    keyboardStatusByte = 0x80;
    globalState.cursorPending = true;
    placeCursor();
    // The fourth text row, with text starting at screen row 3, is row 6, or 5 counted from 0. The
    // column is 130 - 121 = 9, also from 0.
    EXPECT_EQ(biosCursor.row, 5);  // screen row 6
    EXPECT_EQ(biosCursor.col, 9);  // screen column 10
    EXPECT_EQ(biosCursor.shape, 0x0607);
    EXPECT_EQ(keyboardStatusByte, 0x00);
    EXPECT_FALSE(globalState.cursorPending);

    w->insertMode = 1;
    placeCursor();
    EXPECT_EQ(biosCursor.shape, 0x0507);
    EXPECT_EQ(keyboardStatusByte, 0x80);

    // setCursorPosition counts from 1 and the BIOS from 0, so the top left corner is 1, 1 here and
    // 0, 0 there.
    setCursorPosition(1, 1);
    EXPECT_EQ(biosCursor.row, 0);
    EXPECT_EQ(biosCursor.col, 0);
}

}  // namespace
