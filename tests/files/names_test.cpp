// File names: base name and extension, the default extension, the full path
// against test drives with known current directories, the normalisation of
// a typed name at full length, and the limit of 255 characters, which
// refuses a longer name instead of cutting it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/names.h"
#include "platform/dos.h"
#include "platform/dos.h"
#include "support/session.h"

namespace {

// A colon ends the folder part just as a backslash does, so "A:FILE" gives "FILE". "C:" comes back
// whole because its only separator is also its last character.
TEST(FileNames, BaseName) {
    struct Case {
        const char* name;
        const char* base;
    } cases[] = {
        {"C:\\DOCS\\README.TXT", "README.TXT"},
        {"C:\\DOCS\\NOTES-FROM-TUESDAY.TXT", "NOTES-FROM-TUESDAY.TXT"},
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
        // One-based position of the last dot in the whole string, 0 when there is none. It is set
        // even when the result is false: in "C:\A.B\FILE" the dot at 5 belongs to a folder, so the
        // position means an extension only together with the bool.
        int dot;
        const char* withTxt;
        // An empty default still adds the dot, so "FILE" becomes "FILE.". A name that already ends
        // in a bare dot counts as having an extension and stays as it is.
        const char* withNone;
    } cases[] = {
        {"FILE", false, 0, "FILE.TXT", "FILE."},
        {"FILE.", true, 5, "FILE.", "FILE."},
        {"FILE.C", true, 5, "FILE.C", "FILE.C"},
        {"ARCHIVE.TAR.GZ", true, 12, "ARCHIVE.TAR.GZ", "ARCHIVE.TAR.GZ"},
        {"C:\\A.B\\FILE", false, 5, "C:\\A.B\\FILE.TXT", "C:\\A.B\\FILE."},
        {"C:\\A.B\\F.X", true, 9, "C:\\A.B\\F.X", "C:\\A.B\\F.X"},
        {"", false, 0, ".TXT", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so the cases with 0 show that the function stored it.
        int dot = -1;
        EXPECT_EQ(findExtension(c.name, dot), c.has);
        EXPECT_EQ(dot, c.dot);
        std::string n = c.name;
        EXPECT_TRUE(addDefaultExtension("TXT", n));
        EXPECT_EQ(n, c.withTxt);
        // The call above changed n in place. Without a fresh copy the name would already carry an
        // extension and the empty default would go untested.
        n = c.name;
        EXPECT_TRUE(addDefaultExtension("", n));
        EXPECT_EQ(n, c.withNone);
    }
}

TEST(FileNames, DefaultExtensionNeverCutsANameButRefuses) {
    struct Case {
        size_t length;
        bool fits;
    } cases[] = {{250, true}, {251, true}, {252, false}};  // with ".TXT": 254, 255, 256
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'N');
        std::string n = name;
        EXPECT_EQ(addDefaultExtension("TXT", n), c.fits);
        EXPECT_EQ(n, c.fits ? name + ".TXT" : name);
    }
}

// Drive D is a temporary folder whose WORK folder is current, drive A another
// one at its root; D is the current drive.
class FileNameDrives : public ::testing::Test {
protected:
    // Both folders outlive TearDown, since members are destroyed only after it has run.
    TempDir d;
    TempDir a;
    std::filesystem::path savedCwd;

    void SetUp() override {
        savedCwd = std::filesystem::current_path();
        resetProgram();
        // Created in lower case but entered below as "\WORK", so the set-up also relies on DOS
        // names matching host names regardless of case.
        std::filesystem::create_directory(d.path + "/work");
        dosAttachDrive('D', d.path);
        dosAttachDrive('A', a.path);
        // Drives count from 0 here, so 3 is D. currentDirectoryOf counts from 1 and takes 0 as the
        // current drive, so there D is 4.
        dosSelectDrive(3);
        ASSERT_EQ(dosCurrentDrive(), 3);
        // The path names no drive, so D must be selected first. A fatal failure here skips the
        // test body, whose expected names all rest on D:\WORK.
        ASSERT_EQ(dosChangeDirectory("\\WORK"), DosOk);
    }
    void TearDown() override {
        dosReset();
        // The current directory belongs to the whole process, so a change left behind would reach
        // later tests.
        std::filesystem::current_path(savedCwd);
    }
};

TEST_F(FileNameDrives, CurrentDirectory) {
    EXPECT_EQ(currentDirectoryOf(0), "D:\\WORK");
    EXPECT_EQ(currentDirectoryOf(4), "D:\\WORK");
    EXPECT_EQ(currentDirectoryOf(1), "A:\\");
    EXPECT_EQ(currentDirectoryOf(17), "Q:\\");  // no such drive
}

// A name without a leading backslash is joined to the current directory of its drive, a rooted one
// only to the drive. No limit applies at this level: 300 characters after "D:\WORK\" give 308.
TEST_F(FileNameDrives, FullPathIsNeverCut) {
    const std::string sixty(60, 'X');
    const std::string long300(300, 'Y');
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
        {sixty, "D:\\WORK\\" + sixty},
        {long300, "D:\\WORK\\" + long300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fullPath(c.name), c.full);
    }
}

// Leading blanks are skipped, the next blank ends the name, slashes become backslashes and letters
// upper case before the path is completed. Blanks alone act like an empty name. Parts longer than
// eight and three characters are kept whole.
TEST_F(FileNameDrives, NormalizeFileNameKeepsFullLength) {
    const std::string seventy(70, 'd');
    struct Case {
        std::string typed;
        std::string normal;
    } cases[] = {
        {"  readme.text more", "D:\\WORK\\README.TEXT"},
        {"averylongname.c", "D:\\WORK\\AVERYLONGNAME.C"},
        {"notes-from-tuesday.txt", "D:\\WORK\\NOTES-FROM-TUESDAY.TXT"},
        {"averylongname", "D:\\WORK\\AVERYLONGNAME"},
        {"notes.txt", "D:\\WORK\\NOTES.TXT"},
        {"file.", "D:\\WORK\\FILE."},
        {"   ", "D:\\WORK\\"},
        {"", "D:\\WORK\\"},
        {"a:", "A:\\"},
        {"a:averylongname.text", "A:\\AVERYLONGNAME.TEXT"},
        {"sub/averylongname.text", "D:\\WORK\\SUB\\AVERYLONGNAME.TEXT"},
        {"/tmp/x", "D:\\TMP\\X"},
        {"c:/dir.ext/longfilename", "C:\\DIR.EXT\\LONGFILENAME"},
        {"c:\\x\\12345678.1234", "C:\\X\\12345678.1234"},
        {"\\" + seventy + "\\f", "D:\\" + std::string(70, 'D') + "\\F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string n = c.typed;
        EXPECT_TRUE(normalizeFileName(n));
        EXPECT_EQ(n, c.normal);
    }
}

TEST_F(FileNameDrives, FullNamesAboveTheLimitAreRefusedNotCut) {
    // "D:\WORK\" and the typed name: full forms of 254, 255 and 256.
    struct Case {
        std::string typed;
        // The limit counts the completed name, not the typed one: 247 characters plus the 8 of
        // "D:\WORK\" make 255 and pass. In the last case 8 + 4 + 240 is 252; with the 9 characters
        // from the blank on it would be 261 and refused.
        size_t full;
        bool fits;
    } cases[] = {
        {std::string(246, 'a'), 254, true},
        {std::string(247, 'a'), 255, true},
        {std::string(248, 'a'), 256, false},
        {"d:\\" + std::string(251, 'b') + ".c", 256, false},
        {"d:\\" + std::string(250, 'b') + ".c", 255, true},
        {"sub\\" + std::string(240, 'c') + " and more", 252, true},  // the blank ends the name first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        std::string n = c.typed;
        EXPECT_EQ(normalizeFileName(n), c.fits);
        if (c.fits) {
            EXPECT_EQ(n.size(), c.full);
            EXPECT_EQ(n.substr(0, 3), "D:\\");
        } else {
            // The typed names are in lower case, so even a refusal that had only changed the case
            // would show here.
            EXPECT_EQ(n, c.typed);  // left as it was
        }
    }
}

}  // namespace
