// Text primitives: case folding, the forward and backward searches at the
// edges of their ranges, and the file-name routines against test drives with
// known current directories.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "search/primitives.h"
#include "support/session.h"

namespace {

// A buffer addressed from 1: position p holds s[p - 1].
std::vector<uint8_t> positions(const std::string& s) {
    std::vector<uint8_t> b(s.size() + 2, 0);
    std::memcpy(b.data() + 1, s.data(), s.size());
    return b;
}

TEST(CaseFolding, AsciiLettersOnly) {
    std::string s = "abz AZ 09 {`} \x84\xe1";
    upcaseString(s);
    EXPECT_EQ(s, "ABZ AZ 09 {`} \x84\xe1");

    std::vector<uint8_t> b = positions("xyz");
    b[0] = 'q';
    upcaseBytes(b.data(), 2);
    EXPECT_EQ(b[0], 'q');  // position 0 is not part of the buffer
    EXPECT_EQ(b[1], 'X');
    EXPECT_EQ(b[2], 'Y');
    EXPECT_EQ(b[3], 'z');
    upcaseBytes(b.data(), 0);
    EXPECT_EQ(b[3], 'z');

    std::string t = "x";
    EXPECT_FALSE(isEmpty(t));
    clearString(t);
    EXPECT_TRUE(isEmpty(t));
}

TEST(PatternSearch, Forward) {
    struct Case {
        const char* text;
        int first, last;
        const char* pattern;
        int found;
    } cases[] = {
        {"abcabc", 1, 6, "bc", 2},
        {"abcabc", 3, 6, "bc", 5},
        {"abcabc", 1, 6, "", 0},
        {"abcabc", 1, 6, "abcabcx", 0},  // longer than the range
        {"abcabc", 1, 4, "bc", 2},
        {"abcabc", 3, 5, "bc", 0},       // would end one past the last position
        {"abcabc", 3, 6, "abc", 4},
        {"abcabc", 1, 6, "c", 3},
        {"abcabc", 6, 6, "c", 6},
        {"abcabc", 7, 6, "c", 0},        // an empty range
        {"aaab", 1, 4, "aab", 2},        // a false start before the match
        {"ab\r\r\n", 1, 5, "\r\n", 4},
        {"xyz", 1, 3, "xyz", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.first << ".." << c.last << " " << c.pattern);
        std::vector<uint8_t> b = positions(c.text);
        EXPECT_EQ(findForward(b.data(), c.first, c.last, c.pattern), c.found);
    }
}

TEST(PatternSearch, Backward) {
    struct Case {
        const char* text;
        int last;
        const char* pattern;
        int found;
    } cases[] = {
        {"abcabc", 6, "bc", 5},
        {"abcabc", 5, "bc", 2},   // a match must end at or before last
        {"abcabc", 6, "", 0},
        {"abcabc", 2, "abc", 0},  // last = L - 1
        {"abcabc", 3, "abc", 1},  // at positions 1 .. L with last = L
        {"abcabc", 6, "a", 4},
        {"abcabc", 1, "a", 1},
        {"abcabc", 0, "a", 0},
        {"baaa", 4, "baa", 1},
        {"abcabc", 6, "abd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " ..." << c.last << " " << c.pattern);
        std::vector<uint8_t> b = positions(c.text);
        EXPECT_EQ(findBackward(b.data(), c.last, c.pattern), c.found);
    }
}

TEST(PatternSearch, ByteValuesAndFullBuffer) {
    // Every byte value is matched as itself, NUL and FFh included, and the
    // last position of a 4096-byte fill is reachable.
    std::vector<uint8_t> b(4097, 'x');
    b[4095] = '\r';
    b[4096] = '\n';
    b[100] = 0;
    b[101] = 0xFF;
    EXPECT_EQ(findForward(b.data(), 1, 4096, "\r\n"), 4095);
    EXPECT_EQ(findForward(b.data(), 1, 4095, "\r\n"), 0);
    EXPECT_EQ(findForward(b.data(), 1, 4096, std::string("\0\xff", 2)), 100);
    EXPECT_EQ(findBackward(b.data(), 4096, std::string("\0\xff", 2)), 100);
    EXPECT_EQ(findBackward(b.data(), 4096, "\n"), 4096);
}

TEST(FileNames, BaseName) {
    struct Case {
        const char* name;
        const char* base;
    } cases[] = {
        {"C:\\DOCS\\README.TXT", "README.TXT"},
        {"NONAME", "NONAME"},
        {"A:FILE", "FILE"},
        {"C:\\DIR\\", "DIR\\"},  // the last character is never the separator
        {"C:", "C:"},
        {"\\X", "X"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(baseName(c.name), c.base);
    }
}

TEST(FileNames, ExtensionAndDefault) {
    struct Case {
        const char* name;
        bool has;
        int dot;
        const char* withTxt;
        const char* withNone;
    } cases[] = {
        {"FILE", false, 0, "FILE.TXT", "FILE."},
        {"FILE.", true, 5, "FILE.", "FILE."},
        {"FILE.C", true, 5, "FILE.C", "FILE.C"},
        {"C:\\A.B\\FILE", false, 5, "C:\\A.B\\FILE.TXT", "C:\\A.B\\FILE."},
        {"C:\\A.B\\F.X", true, 9, "C:\\A.B\\F.X", "C:\\A.B\\F.X"},
        {"", false, 0, ".TXT", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int dot = -1;
        EXPECT_EQ(findExtension(c.name, dot), c.has);
        EXPECT_EQ(dot, c.dot);
        std::string n = c.name;
        addDefaultExtension("TXT", n);
        EXPECT_EQ(n, c.withTxt);
        n = c.name;
        addDefaultExtension("", n);
        EXPECT_EQ(n, c.withNone);
    }
    std::string longName(62, 'N');
    addDefaultExtension("TXT", longName);
    EXPECT_EQ(longName, std::string(62, 'N') + ".T");
}

// Drive D is a temporary folder whose WORK folder is current, drive A another
// one at its root; D is the current drive.
class FileNameDrives : public ::testing::Test {
protected:
    TempDir d;
    TempDir a;
    std::filesystem::path savedCwd;

    void SetUp() override {
        savedCwd = std::filesystem::current_path();
        resetProgram();
        std::filesystem::create_directory(d.path + "/work");
        dosAttachDrive('D', d.path);
        dosAttachDrive('A', a.path);
        dosSelectDrive(3);
        ASSERT_EQ(dosCurrentDrive(), 3);
        ASSERT_EQ(dosChangeDirectory("\\WORK"), DosOk);
    }
    void TearDown() override {
        dosReset();
        std::filesystem::current_path(savedCwd);
    }
};

TEST_F(FileNameDrives, CurrentDirectory) {
    EXPECT_EQ(currentDirectoryOf(0), "D:\\WORK");
    EXPECT_EQ(currentDirectoryOf(4), "D:\\WORK");
    EXPECT_EQ(currentDirectoryOf(1), "A:\\");
    EXPECT_EQ(currentDirectoryOf(17), "Q:\\");  // no such drive
}

TEST_F(FileNameDrives, FullPath) {
    const std::string sixty(60, 'X');
    struct Case {
        std::string name;
        std::string full;
    } cases[] = {
        {"NOTES.TXT", "D:\\WORK\\NOTES.TXT"},
        {"\\TMP\\X", "D:\\TMP\\X"},
        {"A:X", "A:\\X"},
        {"a:X", "A:\\X"},
        {"D:\\Y", "D:\\Y"},
        {"Q:\\Y", "Q:\\Y"},
        {"Q:Y", "Q:\\Y"},
        {"D:SUB\\Z", "D:\\WORK\\SUB\\Z"},
        {"A:", "A:\\"},
        {"1:X", "D:\\WORK\\X"},  // no drive letter: the current drive
        {"", "D:\\WORK\\"},
        {sixty, ("D:\\WORK\\" + sixty).substr(0, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fullPath(c.name), c.full);
    }
}

TEST_F(FileNameDrives, NormalizeFileName) {
    struct Case {
        std::string typed;
        std::string normal;
    } cases[] = {
        {"  readme.text more", "D:\\WORK\\README.TEX"},
        {"averylongname.c", "D:\\WORK\\AVERYLON.C"},
        {"averylongname", "D:\\WORK\\AVERYLON"},
        {"notes.txt", "D:\\WORK\\NOTES.TXT"},
        {"file.", "D:\\WORK\\FILE."},
        {"   ", "D:\\WORK\\"},
        {"", "D:\\WORK\\"},
        {"a:", "A:\\"},
        {"a:averylongname.text", "A:\\AVERYLON.TEX"},
        {"sub/averylongname.text", "D:\\WORK\\SUB\\AVERYLON.TEX"},
        {"/tmp/x", "D:\\TMP\\X"},
        {"c:/dir.ext/longfilename", "C:\\DIR.EXT\\LONGFILE"},
        {"c:\\x\\12345678.1234", "C:\\X\\12345678.123"},
        // Only the last part is shortened; the whole is cut to 64.
        {"\\" + std::string(70, 'd') + "\\f", ("D:\\" + std::string(70, 'D')).substr(0, 64)},
        {"\\" + std::string(30, 'b') + "\\" + std::string(30, 'c') + "\\" + std::string(30, 'e'),
         ("D:\\" + std::string(30, 'B') + "\\" + std::string(30, 'C') + "\\" + std::string(8, 'E')).substr(0, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string n = c.typed;
        normalizeFileName(n);
        EXPECT_EQ(n, c.normal);
    }
}

}  // namespace
