// The installation areas as bytes: labels and their offsets, the default key
// table written out here entry by entry, the screen and main area defaults,
// and the accessors reading the bytes afresh after a patch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/install.h"
#include "support/session.h"

namespace {

// Without an EGA the screen set-up leaves the retrace flag as delivered.
class InstallAreas : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptOptions noEga;
        noEga.egaPresent = false;
        resetProgram(noEga);
    }
    void TearDown() override { resetProgram(); }
};

std::string bytesAt(const uint8_t* p, int n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The default bindings: code and key bytes, in the order they stand.
struct DefaultKey {
    int code;
    std::vector<uint8_t> keys;
};

std::vector<DefaultKey> defaultKeyTable() {
    std::vector<DefaultKey> t = {
        {0, {0x00, 0x4B}}, {0, {0x13}},         {1, {0x00, 0x4D}},       {1, {0x04}},
        {2, {0x00, 0x73}}, {2, {0x01}},         {3, {0x00, 0x74}},       {3, {0x06}},
        {4, {0x00, 0x48}}, {4, {0x05}},         {5, {0x00, 0x50}},       {5, {0x18}},
        {6, {0x17}},       {7, {0x1A}},         {8, {0x00, 0x51}},       {8, {0x03}},
        {9, {0x00, 0x49}}, {9, {0x12}},         {10, {0x00, 0x84}},      {10, {0x11, 0x12}},
        {11, {0x00, 0x76}}, {11, {0x11, 0x03}}, {12, {0x00, 0x47}},      {12, {0x11, 0x13}},
        {13, {0x00, 0x4F}}, {13, {0x11, 0x04}}, {14, {0x00, 0x77}},      {14, {0x11, 0x05}},
        {15, {0x00, 0x75}}, {15, {0x11, 0x18}}, {18, {0x0A, 0x0C}},      {19, {0x0A, 0x03}},
        {21, {0x11, 0x10}}, {22, {0x11, 0x15}}, {23, {0x11, 0x0C}},      {24, {0x09}},
        {25, {0x10}},       {26, {0x0D}},       {27, {0x0E}},            {28, {0x00, 0x53}},
        {28, {0x07}},       {29, {0x08}},       {29, {0x7F}},            {30, {0x14}},
        {31, {0x11, 0x19}}, {32, {0x19}},       {34, {0x11, 0x06}},      {35, {0x11, 0x01}},
        {37, {0x0C}},       {41, {0x0B, 0x11}}, {42, {0x0B, 0x12}},      {43, {0x0B, 0x13}},
        {44, {0x0B, 0x17}}, {45, {0x0B, 0x18}}, {45, {0x00, 0x3C}},      {46, {0x0F, 0x01}},
        {46, {0x00, 0x56}}, {47, {0x0F, 0x13}}, {49, {0x0F, 0x0E}},      {49, {0x00, 0x40}},
        {52, {0x0B, 0x02}}, {52, {0x00, 0x41}}, {53, {0x0B, 0x0B}},      {53, {0x00, 0x42}},
        {54, {0x11, 0x02}}, {55, {0x11, 0x0B}}, {56, {0x0B, 0x03}},      {57, {0x0B, 0x16}},
        {58, {0x0B, 0x19}}, {59, {0x0B, 0x08}}, {60, {0x0B, 0x14}},      {61, {0x0B, 0x0D}},
    };
    for (int d = 0; d <= 9; ++d) t.push_back({62 + d, {0x0B, static_cast<uint8_t>('0' + d)}});
    for (int d = 0; d <= 9; ++d) t.push_back({72 + d, {0x11, static_cast<uint8_t>('0' + d)}});
    std::vector<DefaultKey> tail = {
        {104, {0x0A, 0x16}}, {105, {0x0A, 0x12}}, {106, {0x16}},       {106, {0x00, 0x52}},
        {107, {0x11, 0x09}}, {127, {0x0A, 0x04}}, {133, {0x0A, 0x15}}, {135, {0x0A, 0x05}},
        {151, {0x0B, 0x0E}}, {153, {0x0F, 0x10}}, {153, {0x00, 0x59}}, {192, {0x15}},
    };
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
}

TEST_F(InstallAreas, LabelsStandAtTheirOffsets) {
    EXPECT_EQ(keyboardArea(), installationAreas);
    EXPECT_EQ(screenArea(), installationAreas + 541);
    EXPECT_EQ(mainArea(), installationAreas + 541 + 142);
    EXPECT_EQ(InstallationSize, 715);

    struct Label {
        int offset;
        const char* text;
    };
    const Label labels[] = {
        {0, "KEYBOARD INSTALLATION AREA"},
        {541, "SCREEN INSTALLATION AREA"},
        {683, "MAIN INSTALLATION AREA"},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.text);
        int n = static_cast<int>(std::strlen(l.text));
        EXPECT_EQ(installationAreas[l.offset], n);
        EXPECT_EQ(bytesAt(installationAreas + l.offset + 1, n), l.text);
    }
    // The room of the key table, 512 little-endian, after the keyboard label.
    EXPECT_EQ(installationAreas[27], 0x00);
    EXPECT_EQ(installationAreas[28], 0x02);
    EXPECT_EQ(installedKeyTable(), installationAreas + 29);
}

TEST_F(InstallAreas, DefaultKeyTableHoldsEveryBindingInOrder) {
    std::vector<DefaultKey> expected = defaultKeyTable();
    ASSERT_EQ(expected.size(), 104u);
    const uint8_t* t = installedKeyTable();
    int e = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + ", code " + std::to_string(expected[i].code));
        const DefaultKey& k = expected[i];
        ASSERT_EQ(t[e], k.keys.size());
        for (size_t j = 0; j < k.keys.size(); ++j) EXPECT_EQ(t[e + 1 + j], k.keys[j]) << "key byte " << j;
        EXPECT_EQ(t[e + 1 + k.keys.size()], k.code);
        e += static_cast<int>(k.keys.size()) + 2;
    }
    EXPECT_EQ(e, 394);
    for (int i = 394; i < 512; ++i) EXPECT_EQ(t[i], 0) << "table offset " << i;
}

TEST_F(InstallAreas, ScreenAreaDefaults) {
    const uint8_t* s = screenArea();
    EXPECT_EQ(s[25], 0);
    const uint8_t mono[16] = {0x07, 0x0F, 0x70, 0x07, 0x70, 0x07, 0x0F, 0x70,
                              0x0F, 0x0F, 0x0F, 0x01, 0x0F, 0x0F, 0x0F, 0x0F};
    const uint8_t colour[16] = {0x1E, 0x17, 0x38, 0x0F, 0x4A, 0x70, 0x78, 0x1F,
                                0x71, 0x1F, 0x14, 0x7F, 0x15, 0x16, 0x1D, 0x1A};
    EXPECT_EQ(std::memcmp(s + 26, mono, 16), 0);
    EXPECT_EQ(std::memcmp(s + 42, colour, 16), 0);
    EXPECT_EQ(std::memcmp(installedMonoAttrs().entry, mono, 16), 0);
    EXPECT_EQ(std::memcmp(installedColourAttrs().entry, colour, 16), 0);
    EXPECT_EQ(s[58], 0);
    EXPECT_EQ(installedNoRetraceWait(), 0);
    EXPECT_EQ(s[59], 0);
    EXPECT_EQ(bytesAt(s + 60, 8), std::string("\x06NONAME\0", 8));
    EXPECT_EQ(installedDefaultFileName(), "NONAME");
    EXPECT_EQ(bytesAt(s + 68, 3), "\x02\r\n");
    EXPECT_EQ(installedLineBreak(), "\r\n");
    EXPECT_EQ(s[71], '.');
    EXPECT_EQ(installedExtensionSeparator(), '.');
    EXPECT_EQ(s[72], 0x20);
    EXPECT_EQ(installedBlank(), 0x20);
    EXPECT_EQ(s[73], 0);
    const std::string delimiters = " \t\r\n',./?;:\"<>[]{}-=\\+|()*%@&^$#!~";
    ASSERT_EQ(delimiters.size(), 34u);
    EXPECT_EQ(s[106], 34);
    EXPECT_EQ(bytesAt(s + 107, 34), delimiters);
    EXPECT_EQ(installedWordDelimiters(), delimiters);
    EXPECT_EQ(s[141], 0);
}

TEST_F(InstallAreas, WordCharsAsBytesAndAsTheSet) {
    const uint8_t bytes[32] = {0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0xFF, 0x8B, 0xFF, 0xFF, 0xFF,
                               0x87, 0xFE, 0xFF, 0xFF, 0x17, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(std::memcmp(screenArea() + 74, bytes, 32), 0);
    // The set by its description: which codes are word characters.
    for (int c = 0; c < 256; ++c) {
        bool word = c == '"' || c == '%' || (c >= '0' && c <= '9') || c == ';' || c == '?' || c == '@' ||
                    (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || c == '|' ||
                    (c >= 128 && c <= 254);
        EXPECT_EQ(isWordChar(static_cast<uint8_t>(c)), word) << "code " << c;
    }
}

TEST_F(InstallAreas, MainAreaDefaults) {
    const uint8_t* m = mainArea();
    EXPECT_EQ(m[23], 0);
    EXPECT_EQ(m[24], 20);
    EXPECT_EQ(m[25], 0);
    EXPECT_EQ(installedReservedWord(), 20);
    EXPECT_EQ(bytesAt(m + 26, 4), std::string(4, '\0'));
    EXPECT_EQ(installedDefaultExtension(), "");
    EXPECT_EQ(m[30], 1);
    EXPECT_EQ(installedInsertMode(), 1);
    EXPECT_EQ(m[31], 1);
    EXPECT_EQ(installedReservedByte(), 1);
}

// Every accessor reads the bytes when asked, so a patch shows at once.
TEST_F(InstallAreas, AccessorsReadPatchedBytes) {
    uint8_t* s = screenArea();
    uint8_t* m = mainArea();
    s[42] = 0x07;
    EXPECT_EQ(installedColourAttrs().entry[0], 0x07);
    EXPECT_EQ(installedMonoAttrs().entry[0], 0x07);
    EXPECT_EQ(installedMonoAttrs().entry[1], 0x0F);  // the other set is unaffected
    s[58] = 1;
    EXPECT_EQ(installedNoRetraceWait(), 1);
    std::memcpy(s + 60, "\x07UNTITLE", 8);
    EXPECT_EQ(installedDefaultFileName(), "UNTITLE");
    s[60] = 200;  // a length past the field's room is cut to the room
    EXPECT_EQ(installedDefaultFileName(), "UNTITLE");
    s[72] = '_';
    EXPECT_EQ(installedBlank(), '_');
    s[74 + 4] = 0;  // '"' and '%' no longer word characters
    EXPECT_FALSE(isWordChar('"'));
    EXPECT_TRUE(isWordChar('0'));
    std::memcpy(m + 26, "\x03TXT", 4);
    EXPECT_EQ(installedDefaultExtension(), "TXT");
    m[24] = 0x34;
    m[25] = 0x12;
    EXPECT_EQ(installedReservedWord(), 0x1234);
    m[30] = 0;
    EXPECT_EQ(installedInsertMode(), 0);
    installationAreas[1] = 'X';  // labels are never read
    EXPECT_EQ(installedKeyTable()[0], 2);
}

TEST_F(InstallAreas, DefaultExtensionSetInMemoryIsCutAndPadded) {
    struct Case {
        const char* name;
        std::string given;
        std::string stored;
        std::string field;
    };
    const Case cases[] = {
        {"three", "TXT", "TXT", std::string("\x03TXT", 4)},
        {"cut to three", "MARK", "MAR", std::string("\x03MAR", 4)},
        {"shorter pads with zeros", "C", "C", std::string("\x01" "C\0\0", 4)},
        {"empty", "", "", std::string(4, '\0')},
    };
    setInstalledDefaultExtension("DOC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInstalledDefaultExtension(c.given);
        EXPECT_EQ(installedDefaultExtension(), c.stored);
        EXPECT_EQ(bytesAt(mainArea() + 26, 4), c.field);
        EXPECT_EQ(mainArea()[30], 1);  // the next field is left alone
    }
}

}  // namespace
