// The installation areas as bytes: labels and their offsets, the default key
// table's shape (every entry typeable, none hiding another, every command
// bound), the screen and main area defaults,
// and the accessors reading the bytes afresh after a patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "install/commands.h"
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

// The entries of a key table, in table order, and the offset of its end.
struct KeyEntry {
    std::string keys;
    int code;
};

std::vector<KeyEntry> tableEntries(const uint8_t* t, int& end) {
    std::vector<KeyEntry> found;
    int e = 0;
    while (e < 512 && t[e] != 0) {
        int n = t[e];
        if (e + n + 2 > 512) break;
        found.push_back({bytesAt(t + e + 1, n), t[e + 1 + n]});
        e += n + 2;
    }
    end = e;
    return found;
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

// Every entry can be typed: one to four keys, an extended key as 0 and a
// scan code, no entry that begins with a typed character (the matcher drops
// those outside a sequence), and the table ended by 0 with the rest of its
// room blank.
TEST_F(InstallAreas, DefaultKeyTableIsWellFormed) {
    int end = 0;
    std::vector<KeyEntry> entries = tableEntries(installedKeyTable(), end);
    ASSERT_GT(entries.size(), 50u);
    for (const KeyEntry& k : entries) {
        SCOPED_TRACE("code " + std::to_string(k.code));
        ASSERT_GE(k.keys.size(), 1u);
        EXPECT_LE(k.keys.size(), 4u);
        uint8_t first = static_cast<uint8_t>(k.keys[0]);
        EXPECT_TRUE(first < 32 || first == 127);
        if (first == 0) {
            EXPECT_EQ(k.keys.size(), 2u);
            EXPECT_NE(k.keys[1], 0);
        }
    }
    for (int i = end; i < 512; ++i) EXPECT_EQ(installedKeyTable()[i], 0) << "table offset " << i;
}

// The matcher takes the first entry that decides: an entry that equals or
// begins another would hide one of them.
TEST_F(InstallAreas, NoDefaultBindingHidesAnother) {
    int end = 0;
    std::vector<KeyEntry> entries = tableEntries(installedKeyTable(), end);
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const std::string& a = entries[i].keys;
            const std::string& b = entries[j].keys;
            size_t n = std::min(a.size(), b.size());
            EXPECT_NE(a.substr(0, n), b.substr(0, n)) << "entries " << i << " and " << j;
        }
    }
}

// As delivered, every command with an action has a key, and the abort
// command a key of its own.
TEST_F(InstallAreas, EveryCommandHasADefaultKey) {
    int end = 0;
    std::vector<KeyEntry> entries = tableEntries(installedKeyTable(), end);
    for (const CommandInfo& c : Commands) {
        bool bound = false;
        for (const KeyEntry& k : entries) bound = bound || k.code == c.code;
        EXPECT_TRUE(bound) << c.name;
    }
    for (const KeyEntry& k : entries) {
        if (k.code != 192) continue;
        EXPECT_EQ(k.keys.size(), 1u);
    }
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
