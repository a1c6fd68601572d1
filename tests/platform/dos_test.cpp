// Tests of the DOS services on the host file system: the DOS view of host
// names, path resolution with its case ties, the spelling of new names,
// drives and current directories, devices, the read-only attribute, result
// codes, the exclusive create, renaming, replacing and deleting, and
// critical errors reaching the interrupt 24h handler.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the host call fails, which equals no real path, so a comparison with
// a folder then fails instead of passing by accident.
std::string hostCwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// A host folder of the test's own, with a name that has no case tie, so
// that its DOS view resolves back to it.
struct Sandbox {
    // The canonical form has no symbolic links and no trailing slash. The tests compare it as
    // plain text with what getcwd and the path resolver return, so another spelling of the same
    // folder would make them fail.
    std::string path;
    Sandbox() {
        std::string templ = (fs::temp_directory_path() / "pzXXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        // mkdtemp wants a writable string with a closing zero, and it puts the final name in place
        // of the six X characters in this same buffer.
        buf.push_back('\0');
        // A fatal gtest assertion cannot be used in a constructor, and without its folder no test
        // could go on, so the process stops here.
        if (mkdtemp(buf.data()) == nullptr) std::abort();
        path = fs::canonical(buf.data()).string();
    }
    ~Sandbox() {
        std::error_code ec;
        // Tests leave files without the owner's write bit, so the owner's rights are given back
        // before the removal. Links are skipped because setting permissions follows a link: that
        // would change its target, or fail where the target does not exist.
        for (auto& e : fs::recursive_directory_iterator(path, ec))
            if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        // The removal takes a symbolic link itself and does not follow it, so what a link points
        // to outside the folder would stay.
        fs::remove_all(path, ec);
    }
    std::string at(const std::string& name) const { return path + "/" + name; }
    // Makes the file or replaces its content. The stream closes at the end of the function, so the
    // bytes are in the host file before the test's next DOS call.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(at(name), std::ios::binary);
        out << bytes;
    }
    // A missing file reads as an empty string, just like an empty file. Where that difference
    // matters, check exists as well.
    std::string read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Looks at the name itself without following a link, so a dangling link counts as present. The
    // name must be given in its exact host spelling, which lets a test tell makefile from
    // Makefile.
    bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(at(name))); }
};

// The sandbox is a member, so it is made before SetUp and removed after TearDown. That order
// matters: the reset in TearDown closes handles and moves the host working directory out of the
// folder before it is deleted.
struct DosTest : ::testing::Test {
    Sandbox box;
    std::string startDir;
    void SetUp() override {
        // The DOS state is shared by the whole process. Resetting first keeps drives, handles or
        // an interrupt vector of an earlier test out of this one, and startDir must be read after
        // it because the reset can move the host working directory.
        dosReset();
        startDir = hostCwd();
        // Takes any result still pending, so that the first check in a test sees the outcome of
        // its own call.
        runtimeTakeIoResult();
    }
    void TearDown() override { dosReset(); }

    // Opens, checking that the result is also the I/O result.
    uint16_t open(const std::string& path, uint8_t mode, DosHandle& h) {
        uint16_t r = dosOpen(path, mode, h);
        EXPECT_EQ(runtimeTakeIoResult(), r);
        return r;
    }
    // Reads to the end of the file from the current position. The buffer is small on purpose so
    // that short files also take several calls: 13 bytes come as 7 and 6, and the short count ends
    // the loop. A length that is a multiple of 7 takes one more read, which returns 0.
    std::string readAll(DosHandle h) {
        std::string s;
        uint8_t buf[7];
        uint16_t got = 0;
        do {
            EXPECT_EQ(dosRead(h, buf, sizeof buf, got), DosOk);
            s.append(reinterpret_cast<char*>(buf), got);
        } while (got == sizeof buf);
        return s;
    }
    // Success here must also mean that all bytes were written, so a test that expects a short
    // write calls dosWrite itself. The count has 16 bits, which limits the string to 65535 bytes.
    uint16_t write(DosHandle h, const std::string& bytes) {
        uint16_t written = 0;
        uint16_t r = dosWrite(h, reinterpret_cast<const uint8_t*>(bytes.data()), uint16_t(bytes.size()), written);
        EXPECT_EQ(runtimeTakeIoResult(), r);
        if (r == DosOk) {
            EXPECT_EQ(written, bytes.size());
        }
        return r;
    }
};

// ==== The DOS view of names and paths ====

TEST(DosView, OfHostNames) {
    // The DOS view only raises ASCII letters to upper case. Nothing is cut to eight and three
    // characters, and leading dots, several dots, a final dot and spaces all stay.
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"notes.txt", "NOTES.TXT"},
        {"averylongname.c", "AVERYLONGNAME.C"},
        {"longextension.html", "LONGEXTENSION.HTML"},
        {"Notes-2024.txt", "NOTES-2024.TXT"},
        {"README", "README"},
        {"archive.tar.gz", "ARCHIVE.TAR.GZ"},
        {".bashrc", ".BASHRC"},
        {"trailing.", "TRAILING."},
        {"my file.txt", "MY FILE.TXT"},
        {"\xe9t\xe9.txt", "\xe9T\xe9.TXT"},  // bytes above 7Fh stay as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(dosViewOfHostName(c.host), c.dos);
    }
    // 255 bytes is the usual limit for one name on a host file system, and even that length comes
    // through uncut.
    EXPECT_EQ(dosViewOfHostName(std::string(255, 'n')), std::string(255, 'N'));
}

// These paths need not exist, as the conversion works on the text. In the fourth case the single
// dot is dropped and the double dot takes share away, leaving usr and the file name. Repeated and
// trailing slashes vanish, but the root keeps its backslash.
TEST(DosView, OfHostPaths) {
    EXPECT_EQ(hostPathToDos("/home/ann/notes"), "C:\\HOME\\ANN\\NOTES");
    EXPECT_EQ(hostPathToDos("/home/ann/Notes-2024.txt"), "C:\\HOME\\ANN\\NOTES-2024.TXT");
    EXPECT_EQ(hostPathToDos("/"), "C:\\");
    EXPECT_EQ(hostPathToDos("/usr/./share/../averylongname.c"), "C:\\USR\\AVERYLONGNAME.C");
    EXPECT_EQ(hostPathToDos("//a//b/"), "C:\\A\\B");
}

TEST_F(DosTest, PathsResolveComponentByComponent) {
    box.write("notes.txt", "n");
    // Shares its first eight characters with NOTES-FROM-TUESDAY.TXT and NOTES-FR.TXT below. A
    // resolver that compared shortened names would wrongly land on this file.
    box.write("notes-from-monday.txt", "m");
    box.write("Makefile", "k");
    box.write("Mixed.TXT", "m");
    // This name and the next differ only in case. An exact spelling picks its own file, while a
    // spelling that matches neither exactly goes to the upper-case one, which sorts first in
    // ASCII.
    box.write("EXACT.TXT", "E");
    box.write("exact.txt", "e");
    // The two long names agree in their first eight characters, so they show that the whole name
    // is compared.
    box.write("averylongnameb.c", "b");
    box.write("averylongnamea.c", "a");
    fs::create_directories(box.at("sub"));
    fs::create_directories(box.at("longfoldername"));
    box.write("sub/deep.txt", "d");
    dosAttachDrive('D', box.path);
    const struct {
        const char* dos;
        bool ok;
        // An empty string in a row that succeeds stands for the drive's root, which resolves to
        // the folder without a trailing slash.
        const char* host;  // under the sandbox
        uint16_t result;
    } cases[] = {
        {"D:\\NOTES.TXT", true, "/notes.txt", 0},
        {"D:NOTES.TXT", true, "/notes.txt", 0},  // the drive's current directory: its root
        {"d:/sub/DEEP.TXT", true, "/sub/deep.txt", 0},
        {"D:\\SUB\\..\\NOTES.TXT", true, "/notes.txt", 0},
        {"D:\\SUB\\.\\DEEP.TXT", true, "/sub/deep.txt", 0},
        {"D:\\MIXED.TXT", true, "/Mixed.TXT", 0},
        {"D:\\EXACT.TXT", true, "/EXACT.TXT", 0},
        {"D:\\exact.txt", true, "/exact.txt", 0},
        {"D:\\Exact.Txt", true, "/EXACT.TXT", 0},        // a case tie: for reading the lowest name
        {"D:\\AVERYLONGNAMEA.C", true, "/averylongnamea.c", 0},
        {"D:\\AVERYLONGNAMEB.C", true, "/averylongnameb.c", 0},
        {"D:\\AVERYLON.C", true, "/averylon.c", 0},       // no short form stands for a long name
        {"D:\\NOTES-FROM-TUESDAY.TXT", true, "/notes-from-tuesday.txt", 0},  // not Monday's
        {"D:\\NOTES-FR.TXT", true, "/notes-fr.txt", 0},
        {"D:\\LONGFOLDERNAME\\NEW.TXT", true, "/longfoldername/new.txt", 0},
        {"D:\\NEW.TXT", true, "/new.txt", 0},           // missing: lower case
        {"D:\\SUB.\\DEEP.TXT", true, "/sub/deep.txt", 0},  // a bare trailing dot is no part of a name
        {"D:\\MAKEFILE.", true, "/Makefile", 0},
        {"D:\\OUT.", true, "/out", 0},
        {"D:\\SUB", true, "/sub", 0},
        {"D:\\", true, "", 0},
        {"D:\\LONGFOLD\\NEW.TXT", false, "", DosPathNotFound},
        {"D:\\NOSUCH\\X.TXT", false, "", DosPathNotFound},
        {"D:\\NOTES.TXT\\X", false, "", DosPathNotFound},
        {"D:\\..", false, "", DosPathNotFound},
        {"D:\\..\\X", false, "", DosPathNotFound},      // never above the drive's root
        {"Q:\\X", false, "", DosPathNotFound},
        {"D:\\*.TXT", false, "", DosFileNotFound},
        {"D:\\S?B\\DEEP.TXT", false, "", DosPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        std::string host;
        // 99 is none of the expected codes, so a call that leaves the result unset fails the check
        // below.
        uint16_t result = 99;
        // A missing last component still resolves, since the caller may want to create it, but a
        // missing folder before it is an error. The place of a wildcard decides its code too: in
        // the last component it gives file not found, in a folder path not found.
        EXPECT_EQ(dosPathToHost(c.dos, host, result), c.ok);
        EXPECT_EQ(result, c.result);
        if (c.ok) {
            EXPECT_EQ(host, box.path + c.host);
        }
    }
    // C: is the host root.
    std::string host;
    uint16_t result = 99;
    // The sandbox's own path goes through the DOS view and back, so each upper-cased folder from
    // the host root down has to find its real spelling again.
    ASSERT_TRUE(dosPathToHost(hostPathToDos(box.path) + "\\SUB\\DEEP.TXT", host, result));
    EXPECT_EQ(host, box.path + "/sub/deep.txt");
    ASSERT_TRUE(dosPathToHost("C:\\", host, result));
    EXPECT_EQ(host, "/");
}

// Notes.txt and notes.txt both match NOTES.TXT. Reading takes one of them
// (the folder the user is in, else the lowest name); every call that
// changes something refuses the name, so neither can be replaced, renamed
// or deleted for the other.
TEST_F(DosTest, CaseTiesAreReadButNeverChanged) {
    // Capitals come before small letters in ASCII, so Work and Notes.txt are the lowest names of
    // their pairs. The contents differ, which shows which of the two was opened.
    fs::create_directories(box.at("Work"));
    fs::create_directories(box.at("work"));
    box.write("Notes.txt", "upper");
    box.write("notes.txt", "lower");
    box.write("Work/here.txt", "first folder");
    box.write("work/here.txt", "second folder");
    box.write("plain.txt", "plain");
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    ASSERT_EQ(open("D:\\NOTES.TXT", 0, h), DosOk);
    EXPECT_EQ(readAll(h), "upper");
    dosClose(h);
    ASSERT_EQ(open("D:\\WORK\\HERE.TXT", 0, h), DosOk);
    EXPECT_EQ(readAll(h), "first folder");
    dosClose(h);
    // From inside the second folder, names built from the current
    // directory lead back to it.
    dosSelectDrive(3);
    // The exact spelling chooses the second folder, although the lowest name would be Work.
    ASSERT_EQ(dosChangeDirectory("D:\\work"), DosOk);
    std::string dir;
    ASSERT_EQ(dosGetCurrentDirectory(0, dir), DosOk);
    // Both folders look like WORK in DOS, so this text cannot tell them apart. The open that
    // follows proves that the current directory settles the tie.
    EXPECT_EQ(dir, "WORK");
    ASSERT_EQ(open("D:\\WORK\\HERE.TXT", 0, h), DosOk);
    EXPECT_EQ(readAll(h), "second folder");
    dosClose(h);
    uint16_t info = 0;
    ASSERT_EQ(open("D:\\NOTES.TXT", 0, h), DosOk);
    EXPECT_EQ(dosDeviceInfo(h, info), DosOk);
    EXPECT_EQ(info & DeviceInfoIsDevice, 0);
    dosClose(h);

    // Three kinds of tie: the file itself, an existing file in a tied folder, and a new name in a
    // tied folder. The current directory is still work, so being inside one of the folders settles
    // a tie for reading but not for a change.
    for (const char* tied : {"D:\\NOTES.TXT", "D:\\WORK\\HERE.TXT", "D:\\WORK\\NEW.TXT"}) {
        SCOPED_TRACE(tied);
        EXPECT_EQ(open(tied, 1, h), DosAccessDenied);
        EXPECT_EQ(open(tied, 2, h), DosAccessDenied);
        EXPECT_EQ(dosCreate(tied, h), DosAccessDenied);
        EXPECT_EQ(dosCreateNew(tied, h), DosAccessDenied);
        EXPECT_EQ(dosDelete(tied), DosAccessDenied);
        EXPECT_EQ(runtimeTakeIoResult(), DosAccessDenied);
        EXPECT_EQ(dosRename(tied, "D:\\OTHER.TXT"), DosAccessDenied);
        // A tied name is refused as the target as well as the source. Otherwise the move would
        // have to choose one of the two files.
        EXPECT_EQ(dosRename("D:\\PLAIN.TXT", tied), DosAccessDenied);
        EXPECT_EQ(dosReplace("D:\\PLAIN.TXT", tied, ""), DosAccessDenied);
    }
    EXPECT_EQ(box.read("Notes.txt"), "upper");
    EXPECT_EQ(box.read("notes.txt"), "lower");
    EXPECT_EQ(box.read("Work/here.txt"), "first folder");
    EXPECT_EQ(box.read("work/here.txt"), "second folder");
    EXPECT_EQ(box.read("plain.txt"), "plain");
    EXPECT_FALSE(box.exists("other.txt"));
    EXPECT_FALSE(box.exists("work/new.txt"));
    EXPECT_FALSE(box.exists("Work/new.txt"));
}

// A new name is made in lower case, unless this run renamed or deleted that
// name in the folder: then it comes back with its old spelling.
TEST_F(DosTest, NewNamesAreLowerCaseOrTheSpellingThisRunTookAway) {
    box.write("Makefile", "old");
    box.write("README.md", "r");
    fs::create_directories(box.at("sub"));
    box.write("sub/Other", "o");
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    // The backup name was never taken away in this run, so it is made in lower case. The rename
    // also frees MAKEFILE and records its spelling as Makefile for the create that follows.
    ASSERT_EQ(dosRename("D:\\MAKEFILE", "D:\\MAKEFILE.BAK"), DosOk);
    EXPECT_TRUE(box.exists("makefile.bak"));
    ASSERT_EQ(dosCreate("D:\\MAKEFILE", h), DosOk);
    dosClose(h);
    EXPECT_TRUE(box.exists("Makefile"));
    EXPECT_FALSE(box.exists("makefile"));

    // Deleting records the spelling just as renaming does, and the exclusive create uses it as
    // well as the plain one.
    ASSERT_EQ(dosDelete("D:\\README.MD"), DosOk);
    ASSERT_EQ(dosCreateNew("D:\\README.MD", h), DosOk);
    dosClose(h);
    EXPECT_TRUE(box.exists("README.md"));

    // Only in that folder, and only for that name.
    ASSERT_EQ(dosCreate("D:\\SUB\\MAKEFILE", h), DosOk);
    dosClose(h);
    EXPECT_TRUE(box.exists("sub/makefile"));
    ASSERT_EQ(dosCreate("D:\\NEW.TXT", h), DosOk);
    dosClose(h);
    EXPECT_TRUE(box.exists("new.txt"));

    // The reset forgets.
    ASSERT_EQ(dosDelete("D:\\SUB\\OTHER"), DosOk);
    // The reset also detaches drive D, so the drive has to be attached again before its paths
    // resolve.
    dosReset();
    dosAttachDrive('D', box.path);
    ASSERT_EQ(dosCreate("D:\\SUB\\OTHER", h), DosOk);
    dosClose(h);
    EXPECT_TRUE(box.exists("sub/other"));
}

// ==== Drives and current directories ====

TEST_F(DosTest, DrivesAndCurrentDirectories) {
    std::string dir;
    // Two ways of counting drives meet in this test. The current drive and dosSelectDrive count
    // from 0 for A, so C is 2 and D is 3. dosGetCurrentDirectory counts from 1, with 0 for the
    // current drive, so there C is 3 and D is 4.
    EXPECT_EQ(dosCurrentDrive(), 2);
    ASSERT_EQ(dosGetCurrentDirectory(0, dir), DosOk);
    // The directory comes without drive letter and leading backslash, so they are added for the
    // comparison. A drive's root is therefore an empty string.
    EXPECT_EQ("C:\\" + dir, hostPathToDos(startDir));
    EXPECT_EQ(dosGetCurrentDirectory(3, dir), DosOk);
    EXPECT_EQ(dosGetCurrentDirectory(4, dir), DosInvalidDrive);
    // With A as 1, Z is 26, so 27 is the first number beyond the alphabet.
    EXPECT_EQ(dosGetCurrentDirectory(27, dir), DosInvalidDrive);
    dosSelectDrive(3);  // absent: nothing changes
    EXPECT_EQ(dosCurrentDrive(), 2);
    dosSelectDrive(200);
    EXPECT_EQ(dosCurrentDrive(), 2);

    fs::create_directories(box.at("sub/longfoldername"));
    box.write("sub/deep.txt", "deep");
    // The drive letter is accepted in either case: this makes the same drive D that the calls
    // below use.
    dosAttachDrive('d', box.path);
    ASSERT_EQ(dosGetCurrentDirectory(4, dir), DosOk);
    EXPECT_EQ(dir, "");

    // Another drive's directory changes without touching the host's.
    EXPECT_EQ(dosChangeDirectory("D:\\SUB\\LONGFOLD"), DosPathNotFound);  // no short form
    EXPECT_EQ(dosChangeDirectory("D:\\SUB\\LONGFOLDERNAME"), DosOk);
    EXPECT_EQ(runtimeTakeIoResult(), DosOk);
    ASSERT_EQ(dosGetCurrentDirectory(4, dir), DosOk);
    EXPECT_EQ(dir, "SUB\\LONGFOLDERNAME");
    // C is still the current drive, and the host working directory follows just that one.
    EXPECT_EQ(hostCwd(), startDir);

    // Selecting the drive moves the host working directory there.
    dosSelectDrive(3);
    EXPECT_EQ(dosCurrentDrive(), 3);
    EXPECT_EQ(hostCwd(), box.at("sub/longfoldername"));
    EXPECT_EQ(dosChangeDirectory(".."), DosOk);
    EXPECT_EQ(hostCwd(), box.at("sub"));
    DosHandle h = -1;
    ASSERT_EQ(open("DEEP.TXT", 0, h), DosOk);
    EXPECT_EQ(readAll(h), "deep");
    dosClose(h);
    // A lone backslash means the root of the current drive, which is the sandbox and not the
    // host's root.
    EXPECT_EQ(dosChangeDirectory("\\"), DosOk);
    EXPECT_EQ(hostCwd(), box.path);
    ASSERT_EQ(dosGetCurrentDirectory(0, dir), DosOk);
    EXPECT_EQ(dir, "");

    // Failures leave the directory as it was.
    const struct {
        // In order: a missing folder, a file in place of a folder, a step above the drive's root,
        // a wildcard, an empty path and a drive that is not attached.
        const char* path;
        uint16_t result;
    } failing[] = {
        {"NOSUCH", DosPathNotFound},
        {"SUB\\DEEP.TXT", DosPathNotFound},
        {"..", DosPathNotFound},
        {"S*", DosPathNotFound},
        {"", DosPathNotFound},
        {"Q:\\", DosPathNotFound},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dosChangeDirectory(c.path), c.result);
        EXPECT_EQ(runtimeTakeIoResult(), c.result);
        EXPECT_EQ(hostCwd(), box.path);
    }

    // C: keeps its own directory; the host follows it back.
    dosSelectDrive(2);
    EXPECT_EQ(hostCwd(), startDir);
    // Changing the directory of the current drive moves the host working directory at once,
    // without another drive selection.
    EXPECT_EQ(dosChangeDirectory(hostPathToDos(box.path) + "\\SUB"), DosOk);
    EXPECT_EQ(hostCwd(), box.at("sub"));

    // The reset forgets attached drives and puts the host back.
    dosReset();
    // The last directory on C was the sandbox's sub, so coming back to startDir shows that the
    // reset restores the starting directory and not just the drive.
    EXPECT_EQ(hostCwd(), startDir);
    EXPECT_EQ(dosCurrentDrive(), 2);
    EXPECT_EQ(dosGetCurrentDirectory(4, dir), DosInvalidDrive);
}

// ==== Devices ====

TEST_F(DosTest, DeviceNamesAreVirtualDevicesInEveryFolder) {
    fs::create_directories(box.at("sub"));
    // The host itself would block on opening a pipe in one direction while nobody holds the other
    // end. That the opens below return at all shows that the pipe is handled as a virtual device.
    ASSERT_EQ(mkfifo(box.at("pipe").c_str(), 0644), 0);
    dosAttachDrive('D', box.path);
    dosSelectDrive(3);
    // A device name counts in upper, lower or mixed case, with an extension, with a colon and
    // behind a folder. The last two entries are devices because of what they are on the host, not
    // because of their DOS names.
    const char* devices[] = {"NUL", "nul.txt", "CON", "Prn", "AUX", "COM1", "COM4", "LPT1", "LPT3",
                             "CON:", "D:\\SUB\\NUL", "D:\\SUB\\AUX.DAT", "C:\\DEV\\NULL", "D:\\PIPE"};
    for (const char* name : devices) {
        SCOPED_TRACE(name);
        for (uint8_t mode = 0; mode <= 2; ++mode) {
            DosHandle h = -1;
            ASSERT_EQ(open(name, mode, h), DosOk);
            uint16_t info = 0;
            EXPECT_EQ(dosDeviceInfo(h, info), DosOk);
            EXPECT_NE(info & DeviceInfoIsDevice, 0);
            uint8_t buf[16];
            uint16_t got = 99;
            // Mode 0 reads, 1 writes and 2 does both. A permitted read succeeds with no bytes,
            // which is the end of the file, and a refused one also sets the count to 0.
            EXPECT_EQ(dosRead(h, buf, sizeof buf, got), mode == 1 ? DosAccessDenied : DosOk);
            EXPECT_EQ(got, 0);
            EXPECT_EQ(write(h, "discarded"), mode == 0 ? DosAccessDenied : DosOk);
            EXPECT_EQ(dosClose(h), DosOk);
        }
        // Creating a device opens it; nothing is made on the host.
        DosHandle h = -1;
        ASSERT_EQ(dosCreate(name, h), DosOk);
        EXPECT_EQ(write(h, "gone"), DosOk);
        dosClose(h);
        // A device name counts as already taken, so the exclusive create refuses it although the
        // plain create just opened it.
        EXPECT_EQ(dosCreateNew(name, h), DosAccessDenied);
        EXPECT_EQ(dosDelete(name), DosAccessDenied);
        EXPECT_EQ(runtimeTakeIoResult(), DosAccessDenied);
    }
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(box.at("pipe")));
    std::vector<std::string> left;
    // Names such as nul.txt must not have become host files. The list is sorted because a
    // directory iterator gives entries in no fixed order.
    for (auto& e : fs::directory_iterator(box.path)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"pipe", "sub"}));

    // Folders on the way must exist; near names are plain files.
    DosHandle h = -1;
    EXPECT_EQ(open("D:\\NOSUCH\\NUL", 2, h), DosPathNotFound);
    // The numbered devices stop at COM4 and LPT3. NULL is a device in C:\DEV because of the host
    // file there, but as a bare name it is an ordinary file, here a missing one.
    for (const char* plain : {"COM5", "LPT4", "NULL", "CONX.TXT"}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(open(plain, 2, h), DosFileNotFound);
    }
    box.write("plain.txt", "x");
    ASSERT_EQ(open("PLAIN.TXT", 2, h), DosOk);
    // All bits start set, so a clear device bit proves that the call filled the value in.
    uint16_t info = 0xFFFF;
    EXPECT_EQ(dosDeviceInfo(h, info), DosOk);
    EXPECT_EQ(info & DeviceInfoIsDevice, 0);
    // For a file the low six bits hold the drive number counted from 0 for A.
    EXPECT_EQ(info & 0x3F, 3);  // drive D
    dosClose(h);
}

// ==== Reading and writing ====

TEST_F(DosTest, CreateWriteReadAndTheFilePosition) {
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    ASSERT_EQ(dosCreate("D:\\NOTES.TXT", h), DosOk);
    EXPECT_EQ(runtimeTakeIoResult(), DosOk);
    // DOS gives handles 0 to 4 to its standard devices, so a program's own files start at 5.
    EXPECT_GE(h, 5);
    EXPECT_EQ(write(h, "abcdef"), DosOk);
    EXPECT_EQ(dosClose(h), DosOk);
    EXPECT_EQ(box.read("notes.txt"), "abcdef");  // made in lower case

    // Writing nothing cuts the file at the file position, as DOS does.
    ASSERT_EQ(open("D:\\NOTES.TXT", 2, h), DosOk);
    uint8_t buf[3];
    uint16_t got = 0;
    EXPECT_EQ(dosRead(h, buf, 3, got), DosOk);
    EXPECT_EQ(got, 3);
    // The program's position is 3, though the host may already have read all six bytes ahead. The
    // cut must use the program's position: abc stays and def goes.
    EXPECT_EQ(write(h, ""), DosOk);
    dosClose(h);
    EXPECT_EQ(box.read("notes.txt"), "abc");

    // Create truncates the file the name finds.
    ASSERT_EQ(dosCreate("d:\\Notes.Txt", h), DosOk);
    dosClose(h);
    EXPECT_EQ(box.read("notes.txt"), "");
    // The typed spelling does not matter when the name finds a file: the file keeps its own
    // spelling and no second one appears.
    EXPECT_FALSE(box.exists("Notes.Txt"));

    // Access modes: a read-only handle refuses writes, a write-only one reads.
    box.write("two.txt", "12");
    ASSERT_EQ(open("D:\\TWO.TXT", 0, h), DosOk);
    EXPECT_EQ(write(h, "x"), DosAccessDenied);
    // The refused write has not moved the position, so the read still starts at the first byte.
    EXPECT_EQ(readAll(h), "12");
    dosClose(h);
    ASSERT_EQ(open("D:\\TWO.TXT", 1, h), DosOk);
    EXPECT_EQ(dosRead(h, buf, 1, got), DosAccessDenied);
    // Opening for writing does not truncate. One byte goes over the first position, so 12 becomes
    // x2.
    EXPECT_EQ(write(h, "x"), DosOk);
    dosClose(h);
    EXPECT_EQ(box.read("two.txt"), "x2");
}

// Reads are served from a larger host read ahead of them: pieces of any
// size give the file's bytes in order, and a write after a read still lands
// at the program's file position.
TEST_F(DosTest, ReadsInPiecesAndWritesAfterThemKeepTheFilePosition) {
    dosAttachDrive('D', box.path);
    std::string bytes;
    // Growing numbers make a skipped or repeated piece show up in the comparison, and the carriage
    // returns show that line ends are not translated. The file is larger than one 16-bit read
    // count, so it cannot be fetched in a single DOS read.
    for (int i = 0; bytes.size() < 300000; ++i) bytes += std::to_string(i) + (i % 7 ? " " : "\r\n");
    box.write("big.txt", bytes);
    DosHandle h = -1;
    ASSERT_EQ(open("D:\\BIG.TXT", 2, h), DosOk);
    std::string back;
    uint8_t buf[4096];
    // The odd sizes keep the reads away from round offsets: after the five pieces the position is
    // 11210. They mix tiny reads with ones that fill the whole buffer.
    for (uint16_t piece : {1, 4096, 3000, 4096, 17}) {
        uint16_t got = 0;
        EXPECT_EQ(dosRead(h, buf, piece, got), DosOk);
        EXPECT_EQ(got, piece);
        back.append(reinterpret_cast<char*>(buf), got);
    }
    // The count starts at 1 merely to enter the loop; a read that returns 0 bytes ends it.
    for (uint16_t got = 1; got > 0;) {
        EXPECT_EQ(dosRead(h, buf, sizeof buf, got), DosOk);
        back.append(reinterpret_cast<char*>(buf), got);
    }
    EXPECT_EQ(back, bytes);
    dosClose(h);

    ASSERT_EQ(open("D:\\BIG.TXT", 2, h), DosOk);
    uint16_t got = 0;
    EXPECT_EQ(dosRead(h, buf, 10, got), DosOk);
    // The text begins with 0, a line end and then 1 2 3 4 5 6, so ten bytes end just after the 4.
    // XY replaces the blank and the 5 at offsets 10 and 11, and the next read has to go on at
    // offset 12.
    EXPECT_EQ(write(h, "XY"), DosOk);
    EXPECT_EQ(dosRead(h, buf, 3, got), DosOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), bytes.substr(12, 3));
    dosClose(h);
    EXPECT_EQ(box.read("big.txt"), bytes.substr(0, 10) + "XY" + bytes.substr(12));
}

TEST_F(DosTest, ReadOnlyAttributeHoldsAlsoForRoot) {
    box.write("locked.txt", "keep");
    // Without the owner's write bit the file counts as read-only in DOS. The host would let root
    // write to it, and deleting depends on the folder's rights, so the refusals below must come
    // from looking at the file's mode.
    ASSERT_EQ(chmod(box.at("locked.txt").c_str(), 0444), 0);
    fs::create_directories(box.at("folder"));
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    ASSERT_EQ(open("D:\\LOCKED.TXT", 0, h), DosOk);
    EXPECT_EQ(readAll(h), "keep");
    dosClose(h);
    EXPECT_EQ(open("D:\\LOCKED.TXT", 1, h), DosAccessDenied);
    EXPECT_EQ(open("D:\\LOCKED.TXT", 2, h), DosAccessDenied);
    EXPECT_EQ(dosCreate("D:\\LOCKED.TXT", h), DosAccessDenied);
    EXPECT_EQ(runtimeTakeIoResult(), DosAccessDenied);
    EXPECT_EQ(dosDelete("D:\\LOCKED.TXT"), DosAccessDenied);
    EXPECT_EQ(box.read("locked.txt"), "keep");
    // A host can open a folder for reading, so mode 0 has to be refused here as well as the
    // writing modes.
    for (uint8_t mode = 0; mode <= 2; ++mode) EXPECT_EQ(open("D:\\FOLDER", mode, h), DosAccessDenied);
    EXPECT_EQ(dosCreate("D:\\FOLDER", h), DosAccessDenied);
    EXPECT_EQ(dosDelete("D:\\FOLDER"), DosAccessDenied);
}

// The owner may write the file but this user may not: mode 2 still opens,
// the handle reads and its writes fail.
TEST_F(DosTest, WritableFileThisUserOnlyReadsOpensInModeTwo) {
    box.write("theirs.txt", "text");
    dosAttachDrive('D', box.path);
    // The failure hits one host call. The read-write open is refused, and the read-only open tried
    // after it goes through.
    dosTestFailCall(EACCES);  // the host refuses the read-write open
    DosHandle h = -1;
    ASSERT_EQ(open("D:\\THEIRS.TXT", 2, h), DosOk);
    EXPECT_EQ(readAll(h), "text");
    EXPECT_EQ(write(h, "x"), DosAccessDenied);
    dosClose(h);
    EXPECT_EQ(box.read("theirs.txt"), "text");
}

TEST_F(DosTest, CreateNewNeverTouchesAnExistingFile) {
    box.write("notes.txt", "precious");
    // The target of this link does not exist. A create that followed the link would make a file
    // called nowhere, so the link's own name must count as taken.
    ASSERT_EQ(symlink("nowhere", box.at("dangling").c_str()), 0);
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    for (const char* name : {"D:\\NOTES.TXT", "D:\\notes.txt", "D:\\DANGLING"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dosCreateNew(name, h), DosAccessDenied);
        EXPECT_EQ(runtimeTakeIoResult(), DosAccessDenied);
    }
    EXPECT_EQ(box.read("notes.txt"), "precious");
    EXPECT_TRUE(fs::is_symlink(box.at("dangling")));
    EXPECT_FALSE(box.exists("nowhere"));

    ASSERT_EQ(dosCreateNew("D:\\FRESH.TXT", h), DosOk);
    EXPECT_EQ(write(h, "new"), DosOk);
    EXPECT_EQ(dosClose(h), DosOk);
    EXPECT_EQ(box.read("fresh.txt"), "new");
    EXPECT_EQ(dosDelete("D:\\FRESH.TXT"), DosOk);
    EXPECT_EQ(runtimeTakeIoResult(), DosOk);
    EXPECT_FALSE(box.exists("fresh.txt"));
}

// ==== Result codes ====

TEST_F(DosTest, ResultCodes) {
    fs::create_directories(box.at("sub"));
    box.write("there.txt", "x");
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    EXPECT_EQ(open("D:\\MISSING.TXT", 2, h), DosFileNotFound);
    EXPECT_EQ(open("D:\\NOSUCH\\X.TXT", 2, h), DosPathNotFound);
    EXPECT_EQ(open("D:\\*.TXT", 0, h), DosFileNotFound);
    // A trailing backslash leaves no file name after the folder, so the path is at fault, not the
    // file.
    EXPECT_EQ(open("D:\\SUB\\", 0, h), DosPathNotFound);
    EXPECT_EQ(open("", 0, h), DosFileNotFound);
    // 3 is no access mode; 12 is the DOS code for an invalid one.
    EXPECT_EQ(open("D:\\THERE.TXT", 3, h), 12);
    // A wildcard is refused with another code here than when opening, where the same kind of name
    // is simply not found.
    EXPECT_EQ(dosCreate("D:\\W?.TXT", h), DosAccessDenied);
    EXPECT_EQ(dosCreate("D:\\NOSUCH\\X.TXT", h), DosPathNotFound);
    EXPECT_FALSE(box.exists("w?.txt"));

    // Bad handles.
    uint8_t buf[4];
    uint16_t n = 0;
    // 0 to 4 lie below a program's own handles, 5 is not open at this point, and 30 lies past the
    // end of the table.
    for (DosHandle bad : {DosHandle(-1), DosHandle(0), DosHandle(4), DosHandle(5), DosHandle(30)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(dosClose(bad), DosBadHandle);
        EXPECT_EQ(runtimeTakeIoResult(), DosBadHandle);
        EXPECT_EQ(dosRead(bad, buf, 4, n), DosBadHandle);
        EXPECT_EQ(dosWrite(bad, buf, 4, n), DosBadHandle);
        uint16_t info = 0;
        EXPECT_EQ(dosDeviceInfo(bad, info), DosBadHandle);
    }
    ASSERT_EQ(open("D:\\THERE.TXT", 0, h), DosOk);
    EXPECT_EQ(dosClose(h), DosOk);
    EXPECT_EQ(dosClose(h), DosBadHandle);

    // The handle table fills up.
    std::vector<DosHandle> handles;
    // The bound of 40 in the loop below ends it even if the table never reports that it is full.
    uint16_t r = DosOk;
    while (handles.size() < 40 && (r = dosOpen("D:\\THERE.TXT", 0, h)) == DosOk) handles.push_back(h);
    EXPECT_EQ(r, DosTooManyFiles);
    // A DOS program has 20 handles by default; less the five standard ones, that leaves 15.
    EXPECT_EQ(handles.size(), 15u);
    // These must be closed before the next checks, or the opens there would fail for lack of a
    // free handle.
    for (DosHandle each : handles) EXPECT_EQ(dosClose(each), DosOk);

    // Host failures, by errno.
    const struct {
        int err;
        uint16_t result;
    } opens[] = {
        {ENOENT, DosFileNotFound}, {ENOTDIR, DosPathNotFound}, {EACCES, DosAccessDenied},
        {EPERM, DosAccessDenied},  {EROFS, DosAccessDenied},   {EISDIR, DosAccessDenied},
        {EEXIST, DosAccessDenied}, {EMFILE, DosTooManyFiles},  {ENFILE, DosTooManyFiles},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.err);
        // The failure is used up by one call, so it is set again for the create below.
        dosTestFailCall(c.err);
        EXPECT_EQ(open("D:\\THERE.TXT", 0, h), c.result);
        dosTestFailCall(c.err);
        EXPECT_EQ(dosCreate("D:\\NEW.TXT", h), c.result);
    }
    EXPECT_FALSE(box.exists("new.txt"));

    ASSERT_EQ(open("D:\\THERE.TXT", 2, h), DosOk);
    dosTestFailCall(EBADF);
    // The DOS handle is valid and only the host call failed, so the result is a read error and not
    // a bad handle, whatever the errno is called.
    EXPECT_EQ(dosRead(h, buf, 4, n), RtReadError);
    EXPECT_EQ(runtimeTakeIoResult(), RtReadError);
    dosTestFailCall(EBADF);
    EXPECT_EQ(write(h, "abc"), RtWriteError);
    // A full disk is a short write, not an error.
    dosTestFailCall(ENOSPC);
    // The result is success and the count is 0, so a program learns of a full disk by comparing
    // the count with what it asked for.
    EXPECT_EQ(dosWrite(h, buf, 4, n), DosOk);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(runtimeTakeIoResult(), DosOk);
    dosTestFailCall(EIO, 0, true);
    // A host may report a failed delayed write only when the file is closed, so the failure comes
    // back as a write error.
    EXPECT_EQ(dosClose(h), RtWriteError);
    dosTestFailCall(0);
    EXPECT_EQ(dosClose(h), DosBadHandle);  // closed all the same
}

TEST_F(DosTest, RenameNeverReplacesAndDeleteOnlyTakesFiles) {
    box.write("old.txt", "old");
    box.write("other.txt", "other");
    box.write("target", "t");
    ASSERT_EQ(symlink("target", box.at("link").c_str()), 0);
    fs::create_directories(box.at("sub"));
    // Both sandboxes lie in the same temporary folder, where the host could rename between them.
    // The refusal therefore comes from the differing drives.
    Sandbox second;
    dosAttachDrive('D', box.path);
    dosAttachDrive('E', second.path);

    // A host rename would silently replace the existing file, so the target has to be checked for.
    EXPECT_EQ(dosRename("D:\\OLD.TXT", "D:\\OTHER.TXT"), DosAccessDenied);
    EXPECT_EQ(runtimeTakeIoResult(), DosAccessDenied);
    EXPECT_EQ(dosRename("D:\\OLD.TXT", "D:\\NUL"), DosAccessDenied);
    EXPECT_EQ(dosRename("D:\\MISSING.TXT", "D:\\X.TXT"), DosFileNotFound);
    EXPECT_EQ(dosRename("D:\\OLD.TXT", "D:\\NOSUCH\\X.TXT"), DosPathNotFound);
    EXPECT_EQ(dosRename("D:\\OLD.TXT", "E:\\OLD.TXT"), DosNotSameDevice);
    EXPECT_EQ(box.read("old.txt"), "old");
    EXPECT_EQ(box.read("other.txt"), "other");
    // Within one drive a rename may also move the file to another folder.
    EXPECT_EQ(dosRename("D:\\OLD.TXT", "D:\\SUB\\OLD.BAK"), DosOk);
    EXPECT_EQ(runtimeTakeIoResult(), DosOk);
    EXPECT_EQ(box.read("sub/old.bak"), "old");
    EXPECT_FALSE(box.exists("old.txt"));

    EXPECT_EQ(dosDelete("D:\\MISSING.TXT"), DosFileNotFound);
    EXPECT_EQ(dosDelete("D:\\NOSUCH\\X"), DosPathNotFound);
    EXPECT_EQ(dosDelete("D:\\*.TXT"), DosFileNotFound);
    EXPECT_EQ(dosDelete("D:\\SUB"), DosAccessDenied);
    EXPECT_EQ(dosDelete("C:\\DEV\\NULL"), DosAccessDenied);
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_EQ(dosDelete("D:\\LINK"), DosOk);  // the link goes, not what it names
    EXPECT_FALSE(box.exists("link"));
    EXPECT_EQ(box.read("target"), "t");
}

// The writers' replacement: the new file takes the old one's place and its
// permissions in one step; what create would refuse to truncate is refused.
TEST_F(DosTest, ReplacePutsAFileInAnotherOnesPlace) {
    box.write("new.tmp", "new");
    box.write("Target.txt", "old");
    // 0600 differs from the mode a new file gets under a usual umask, so the check below can tell
    // the old file's permissions from those of new.tmp.
    ASSERT_EQ(chmod(box.at("Target.txt").c_str(), 0600), 0);
    dosAttachDrive('D', box.path);
    // The third argument names the file whose permissions the result gets, here the file being
    // replaced. An empty string names none.
    EXPECT_EQ(dosReplace("D:\\NEW.TMP", "D:\\TARGET.TXT", "D:\\TARGET.TXT"), DosOk);
    EXPECT_EQ(runtimeTakeIoResult(), DosOk);
    EXPECT_EQ(box.read("Target.txt"), "new");  // the existing spelling stays
    EXPECT_FALSE(box.exists("new.tmp"));
    struct stat st;
    ASSERT_EQ(stat(box.at("Target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // To a name that is not there: a rename; the permissions come from the
    // file named for them.
    box.write("two.tmp", "two");
    box.write("model", "m");
    ASSERT_EQ(chmod(box.at("model").c_str(), 0640), 0);
    EXPECT_EQ(dosReplace("D:\\TWO.TMP", "D:\\FRESH.TXT", "D:\\MODEL"), DosOk);
    EXPECT_EQ(box.read("fresh.txt"), "two");
    ASSERT_EQ(stat(box.at("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Refused, and nothing moves.
    box.write("three.tmp", "three");
    box.write("locked.txt", "locked");
    ASSERT_EQ(chmod(box.at("locked.txt").c_str(), 0444), 0);
    fs::create_directories(box.at("folder"));
    Sandbox second;
    dosAttachDrive('E', second.path);
    // The same name is passed for the target and the permissions, so the codes show that the
    // target's problem decides the result.
    const struct {
        const char* to;
        uint16_t result;
    } refused[] = {
        {"D:\\LOCKED.TXT", DosAccessDenied}, {"D:\\FOLDER", DosAccessDenied}, {"D:\\NUL", DosAccessDenied},
        {"D:\\NOSUCH\\X", DosPathNotFound},  {"E:\\X.TXT", DosNotSameDevice},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(dosReplace("D:\\THREE.TMP", c.to, c.to), c.result);
    }
    EXPECT_EQ(dosReplace("D:\\MISSING.TMP", "D:\\X.TXT", ""), DosFileNotFound);
    // The source has to be a file too: a folder is refused although the target name is free.
    EXPECT_EQ(dosReplace("D:\\FOLDER", "D:\\X.TXT", ""), DosAccessDenied);
    dosTestFailCall(EACCES);
    EXPECT_EQ(dosReplace("D:\\THREE.TMP", "D:\\FRESH.TXT", ""), DosAccessDenied);
    EXPECT_EQ(box.read("three.tmp"), "three");
    EXPECT_EQ(box.read("locked.txt"), "locked");
    EXPECT_EQ(box.read("fresh.txt"), "two");
    EXPECT_TRUE(fs::is_empty(second.path));
}

TEST_F(DosTest, CommitFile) {
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    ASSERT_EQ(dosCreate("D:\\C.TXT", h), DosOk);
    EXPECT_EQ(write(h, "abc"), DosOk);
    EXPECT_EQ(dosCommitFile(h), DosOk);
    // The commit reports a host failure as a write error and leaves the handle open, so it still
    // has to be closed.
    dosTestFailCall(EIO);
    EXPECT_EQ(dosCommitFile(h), RtWriteError);
    EXPECT_EQ(runtimeTakeIoResult(), RtWriteError);
    dosClose(h);
    EXPECT_EQ(dosCommitFile(h), DosBadHandle);
    ASSERT_EQ(open("NUL", 1, h), DosOk);
    // A device has nothing to bring to disk, so the commit simply succeeds.
    EXPECT_EQ(dosCommitFile(h), DosOk);
    dosClose(h);
}

// ==== Critical errors ====

uint16_t lastDi = 0xFFFF;
// The handler is a plain function without a context argument, so what it sees is kept in globals.
// The tests set the count to 0 before the calls they want to count.
int handlerCalls = 0;
// Returning 0 is the interrupt 24h answer for ignoring the error. The DOS call then still returns
// its error, and the handler is not called a second time for it.
uint8_t recordCriticalError(uint16_t di) {
    lastDi = di;
    ++handlerCalls;
    return 0;
}

TEST_F(DosTest, CriticalErrorsReachTheInstalledHandler) {
    box.write("file.txt", "data");
    dosAttachDrive('D', box.path);
    dosSetInterruptVector(0x24, recordCriticalError);
    // The two numbers are linked: a DOS result for a critical error is the handler's code plus 19.
    // So 0Ch, general failure, gives 31, and 02h, drive not ready, gives 21.
    const struct {
        int err;
        uint16_t code;
        uint16_t openResult;
    } cases[] = {
        {EIO, 0x0C, 31},
        {ENXIO, 0x02, 21},
        {ENODEV, 0x02, 21},
        {ENOMEDIUM, 0x02, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        DosHandle h = -1;
        handlerCalls = 0;
        dosTestFailCall(c.err);
        EXPECT_EQ(open("D:\\FILE.TXT", 2, h), c.openResult);
        EXPECT_EQ(handlerCalls, 1);
        EXPECT_EQ(lastDi, c.code);

        // The injected failure is spent, so this open works and the handler's count stays at 1.
        ASSERT_EQ(open("D:\\FILE.TXT", 2, h), DosOk);
        EXPECT_EQ(handlerCalls, 1);
        uint8_t buf[4];
        uint16_t n = 0;
        dosTestFailCall(c.err);
        // Reading and writing call the handler too but return the runtime's own error codes, while
        // changing the directory gives the same DOS code as opening.
        EXPECT_EQ(dosRead(h, buf, 4, n), RtReadError);
        dosTestFailCall(c.err);
        EXPECT_EQ(write(h, "x"), RtWriteError);
        dosTestFailCall(c.err);
        EXPECT_EQ(dosChangeDirectory("D:\\"), c.openResult);
        // One call each for the failed open, the read, the write and the directory change.
        EXPECT_EQ(handlerCalls, 4);
        EXPECT_EQ(lastDi, c.code);
        dosClose(h);
    }
    // A host socket does not open: the host says ENXIO.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock = box.at("sock");
    // The address field has a small fixed size. A name shorter than the field leaves room for the
    // closing zero, which the zeroed structure already holds.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    sock.copy(addr.sun_path, sock.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding is what makes the socket file appear in the sandbox, so here the error comes from
    // the host itself and not from an injected failure.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    handlerCalls = 0;
    DosHandle h = -1;
    EXPECT_EQ(open("D:\\SOCK", 0, h), 21);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(lastDi, 0x02);
    close(fd);

    // An error that is no device failure calls nobody; after the reset the
    // vector is cleared.
    handlerCalls = 0;
    dosTestFailCall(EACCES);
    EXPECT_EQ(open("D:\\FILE.TXT", 0, h), DosAccessDenied);
    EXPECT_EQ(handlerCalls, 0);
    dosReset();
    dosAttachDrive('D', box.path);
    dosTestFailCall(EIO);
    // With no handler installed the call still returns the device error; just the notification is
    // gone.
    EXPECT_EQ(open("D:\\FILE.TXT", 2, h), 31);
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(DosTest, BreakStateAndTheReset) {
    EXPECT_EQ(dosGetBreakState(), 1);
    dosSetBreakState(0);
    EXPECT_EQ(dosGetBreakState(), 0);
    dosSetBreakState(1);
    EXPECT_EQ(dosGetBreakState(), 1);
    // The state is left at 0 so that the reset below has something to change back to 1.
    dosSetBreakState(0);
    // A handle left open is closed by the reset.
    box.write("f", "x");
    dosAttachDrive('D', box.path);
    DosHandle h = -1;
    ASSERT_EQ(open("D:\\F", 0, h), DosOk);
    dosReset();
    EXPECT_EQ(dosGetBreakState(), 1);
    // The number held in h survives the reset, but the table entry behind it does not, so code
    // that keeps a handle across a reset must open its file again.
    EXPECT_EQ(dosClose(h), DosBadHandle);
}

}  // namespace
