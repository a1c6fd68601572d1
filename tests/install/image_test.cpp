// The installation areas as they stand in the built program file: each found
// by its label, byte for byte, and patched copies of the file that change
// what the program does at its next start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pty/pty_harness.h"
#include "support/session.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opening at the end lets tellg give the size before the read. A file that can't be opened gives
// an empty vector, which callers catch through a size check or a missing label.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The inner scope closes the stream before chmod, so all bytes are on file and no write handle is
// left when the copy is started; Linux refuses to execute a file still open for writing.
void writeExecutable(const std::string& path, const Bytes& bytes) {
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    chmod(path.c_str(), 0755);
}

// Every offset at which the label's length byte and text stand.
std::vector<size_t> findLabel(const Bytes& image, const std::string& label) {
    // The length byte is part of the pattern, so the bare text elsewhere in the image doesn't
    // match. For the keyboard label the pattern is 26 followed by its 26 characters.
    Bytes needle;
    needle.push_back(static_cast<uint8_t>(label.size()));
    needle.insert(needle.end(), label.begin(), label.end());
    std::vector<size_t> found;
    // The searcher keeps iterators into needle, so needle must stay alive and unchanged while the
    // loop runs.
    std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    auto it = image.begin();
    for (;;) {
        it = std::search(it, image.end(), searcher);
        if (it == image.end()) break;
        found.push_back(static_cast<size_t>(it - image.begin()));
        // Stepping one byte past the start of a match, not past its end, finds overlapping matches
        // too.
        ++it;
    }
    return found;
}

// The one place of a label; a failure when it is missing or not unique.
size_t areaOffset(const Bytes& image, const std::string& label) {
    std::vector<size_t> at = findLabel(image, label);
    // A function that returns a value can't use ASSERT, so a failure is only recorded here and a
    // missing label yields 0. Callers must check HasFailure before using the offset.
    EXPECT_EQ(at.size(), 1u) << label;
    return at.empty() ? 0 : at.front();
}

// Appends a length byte, the text and zeros up to the room, room + 1 bytes in all: "NONAME" with
// room 7 becomes 6, six letters and one 0. The text must not be longer than room, since the
// unsigned subtraction would wrap.
void putString(Bytes& b, const std::string& s, size_t room) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    b.insert(b.end(), room - s.size(), 0);
}

// The screen area as delivered.
Bytes expectedScreenArea() {
    // Fields are appended in file order, so each position follows from the sizes before it: 25
    // bytes of label and one 0 put the mono set at 26 and the colour set at 42. The whole comes to
    // 142 bytes.
    Bytes b;
    putString(b, "SCREEN INSTALLATION AREA", 24);
    b.push_back(0);
    const uint8_t mono[16] = {0x07, 0x0F, 0x70, 0x07, 0x70, 0x07, 0x0F, 0x70, 0x0F, 0x0F, 0x0F, 0x01, 0x0F, 0x0F, 0x0F, 0x0F};
    const uint8_t colour[16] = {0x1E, 0x17, 0x38, 0x0F, 0x4A, 0x70, 0x78, 0x1F, 0x71, 0x1F, 0x14, 0x7F, 0x15, 0x16, 0x1D, 0x1A};
    b.insert(b.end(), mono, mono + 16);
    b.insert(b.end(), colour, colour + 16);
    b.push_back(0);  // retrace wait on
    b.push_back(0);
    putString(b, "NONAME", 7);
    putString(b, "\r\n", 2);
    b.push_back('.');
    b.push_back(' ');
    b.push_back(0);
    // One bit per character code, lowest bit first. Byte 4 covers codes 32 to 39, and its 0x24
    // sets bits 2 and 5: codes 34 '"' and 37 '%'.
    const uint8_t words[16] = {0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0xFF, 0x8B, 0xFF, 0xFF, 0xFF, 0x87, 0xFE, 0xFF, 0xFF, 0x17};
    b.insert(b.end(), words, words + 16);
    b.insert(b.end(), 15, 0xFF);
    // The last byte covers codes 248 to 255; 0x7F leaves only 255 out of the set.
    b.push_back(0x7F);
    putString(b, std::string(" \t\r\n'") + ",./?;:\"<>[]{}-=\\+|()*%@&^$#!~", 34);
    b.push_back(0);
    return b;
}

// The label takes 23 bytes, the string field 4 and the five single bytes the rest, 32 in all. The
// pair 20, 0 is a little-endian word.
Bytes expectedMainArea() {
    Bytes b;
    putString(b, "MAIN INSTALLATION AREA", 22);
    b.push_back(0);
    b.push_back(20);
    b.push_back(0);
    putString(b, "", 3);
    b.push_back(1);
    b.push_back(1);
    return b;
}

// An empty result means no difference, but only up to the shorter of length and want, so callers
// assert the size of want first. got must hold that many bytes.
std::string hexDiff(const Bytes& want, const uint8_t* got, size_t length) {
    std::string out;
    char buf[64];
    for (size_t i = 0; i < length && i < want.size(); ++i) {
        if (want[i] != got[i]) {
            std::snprintf(buf, sizeof buf, "offset %zu: %02X, wanted %02X\n", i, got[i], want[i]);
            out += buf;
        }
    }
    return out;
}

struct KeyEntryAt {
    // Points at the entry's length byte; the keys start one further on and the code follows them.
    size_t offset;  // in the table
    int length;
    std::string keys;
    uint8_t code;
};

// The entries of a key table, up to its terminator.
std::vector<KeyEntryAt> walkTable(const uint8_t* table, size_t& terminator) {
    std::vector<KeyEntryAt> entries;
    size_t at = 0;
    while (at < 512 && table[at] != 0) {
        int L = table[at];
        // An entry takes its length byte, L keys and a code, L + 2 bytes. One that would run past
        // the 512 bytes ends the walk, and terminator then holds that entry's offset.
        if (at + static_cast<size_t>(L) + 2 > 512) break;
        entries.push_back({at, L, std::string(reinterpret_cast<const char*>(table + at + 1), static_cast<size_t>(L)), table[at + 1 + L]});
        at += static_cast<size_t>(L) + 2;
    }
    terminator = at;
    return entries;
}

TEST(InstallationImage, AreasStandInTheProgramFileAsLaidOut) {
    for (auto binary : {peruzBinary, peruz43Binary}) {
        SCOPED_TRACE(binary());
        Bytes image = readFile(binary());
        ASSERT_GT(image.size(), 1000u);
        size_t kb = areaOffset(image, "KEYBOARD INSTALLATION AREA");
        size_t sc = areaOffset(image, "SCREEN INSTALLATION AREA");
        size_t mn = areaOffset(image, "MAIN INSTALLATION AREA");
        if (HasFailure()) continue;

        // One run of bytes: keyboard, screen, main.
        EXPECT_EQ(sc, kb + 541);
        EXPECT_EQ(mn, sc + 142);
        // Main is the last area, so its end lying inside the image keeps the reads below in
        // bounds.
        ASSERT_LE(mn + 32, image.size());

        // Keyboard area: the size word, then the table and its terminator.
        const uint8_t* k = image.data() + kb;
        EXPECT_EQ(k[0], 26);
        // Low byte first: 0x00 | 0x02 << 8 is 512. Label (27 bytes), size word (2) and table (512)
        // make up the 541 bytes before the screen area.
        EXPECT_EQ(k[27] | (k[28] << 8), 512);
        const uint8_t* table = k + 29;
        size_t terminator = 0;
        std::vector<KeyEntryAt> entries = walkTable(table, terminator);
        EXPECT_EQ(entries.size(), 104u);
        // With lengths of 1 or 2, 104 entries filling 394 bytes means 22 single keys and 82 pairs:
        // 22 * 3 + 82 * 4.
        EXPECT_EQ(terminator, 394u);
        for (size_t i = terminator; i < 512; ++i)
            if (table[i] != 0) {
                ADD_FAILURE() << "table byte " << i << " after the terminator is " << int(table[i]);
                break;
            }
        // Starting at -1 lets code 0 come first. Equal neighbours pass, since one command may have
        // several keys.
        int previousCode = -1;
        for (const KeyEntryAt& e : entries) {
            EXPECT_TRUE(e.length == 1 || e.length == 2) << "entry at " << e.offset;
            EXPECT_GE(e.code, previousCode) << "entry at " << e.offset << " is out of code order";
            previousCode = e.code;
        }
        // A few entries at known places: the first, ^K^Q, the abort key last.
        ASSERT_EQ(entries.size(), 104u);
        // The explicit length is needed because the keys begin with a 0 byte, where a plain
        // literal would end.
        EXPECT_EQ(entries.front().keys, std::string("\0\x4b", 2));
        EXPECT_EQ(entries.front().code, 0);
        EXPECT_EQ(entries.back().keys, "\x15");
        EXPECT_EQ(entries.back().code, 192);
        int kq = 0;
        for (const KeyEntryAt& e : entries)
            if (e.code == 41) {
                ++kq;
                EXPECT_EQ(e.keys, "\x0b\x11");
            }
        EXPECT_EQ(kq, 1);

        Bytes screen = expectedScreenArea();
        // hexDiff stops at the end of the shorter input, so a short expectation would otherwise
        // pass unnoticed.
        ASSERT_EQ(screen.size(), 142u);
        EXPECT_EQ(hexDiff(screen, image.data() + sc, 142), "") << "screen area";
        Bytes main = expectedMainArea();
        ASSERT_EQ(main.size(), 32u);
        EXPECT_EQ(hexDiff(main, image.data() + mn, 32), "") << "main area";
    }
}

// A copy of the program with some bytes of its areas changed, in a
// temporary folder.
struct PatchedCopy {
    TempDir dir;
    std::string path;
};

// offset counts from the label's length byte. The result goes out through copy because ASSERT
// needs a void function; it returns only from here, so callers check HasFatalFailure themselves.
void makePatchedCopy(PatchedCopy& copy, const std::string& label, size_t offset, uint8_t value) {
    Bytes image = readFile(peruzBinary());
    size_t at = areaOffset(image, label);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_LT(at + offset, image.size());
    image[at + offset] = value;
    copy.path = copy.dir.path + "/peruz";
    writeExecutable(copy.path, image);
}

// Starts a program and waits for its first status line.
void startAndSettle(PtySession& s, const std::string& path) {
    ASSERT_TRUE(s.start({path}));
    ASSERT_TRUE(s.waitForTextAt(2, 2, "//PERUZ// Reading NONAME", 8000)) << s.dump();
    // The status line can appear before the rest of the screen is drawn, so output must settle
    // before colours are read or keys are typed.
    s.waitQuiet(150, 3000);
}

TEST(InstallationImage, PatchedTextAttributeChangesTheTextRows) {
    PatchedCopy copy;
    // Offset 42 holds 0x1E as built: foreground 14 in the low four bits, background 1 above them.
    // The patch to 0x07 gives 7 on 0, the values in the cases below.
    makePatchedCopy(copy, "SCREEN INSTALLATION AREA", 42, 0x07);  // colour set, entry 0
    if (HasFatalFailure()) return;

    struct Case {
        const char* name;
        std::string path;
        int fg, bg;
    } cases[] = {{"as built", peruzBinary(), 14, 1}, {"patched", copy.path, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s;
        startAndSettle(s, c.path);
        if (HasFatalFailure()) return;
        for (int row : {3, 14, 25}) {
            for (int col : {1, 40, 80}) {
                EXPECT_EQ(s.pcForeground(row, col), c.fg) << "row " << row << " col " << col << " " << describeRgb(s.colours(row, col).fg);
                EXPECT_EQ(s.pcBackground(row, col), c.bg) << "row " << row << " col " << col << " " << describeRgb(s.colours(row, col).bg);
            }
        }
        // The status line keeps its own attribute.
        EXPECT_EQ(s.pcBackground(2, 2), 3);
        s.type("\x0b\x11");
        EXPECT_TRUE(s.waitExit(5000));
    }
}

TEST(InstallationImage, PatchedKeyTableRebindsTheQuitKeys) {
    // The ^K^Q entry's second key becomes ^Z (^K^Z is bound to nothing).
    Bytes image = readFile(peruzBinary());
    size_t kb = areaOffset(image, "KEYBOARD INSTALLATION AREA");
    ASSERT_FALSE(HasFailure());
    size_t terminator = 0;
    std::vector<KeyEntryAt> entries = walkTable(image.data() + kb + 29, terminator);
    size_t secondKey = 0;
    // From the table start at kb + 29, the entry's offset leads to its length byte; one more is ^K
    // and two more the key to change.
    for (const KeyEntryAt& e : entries)
        if (e.code == 41) secondKey = kb + 29 + e.offset + 2;
    // 0 can stand for "not found" because any real position lies beyond kb + 29. The next check
    // makes sure the byte is ^Q before it is replaced.
    ASSERT_NE(secondKey, 0u);
    ASSERT_EQ(image[secondKey], 0x11);
    PatchedCopy copy;
    // makePatchedCopy looks the label up again in its own read of the file, so it needs the
    // distance from the label, not the file offset.
    makePatchedCopy(copy, "KEYBOARD INSTALLATION AREA", secondKey - kb, 0x1A);
    if (HasFatalFailure()) return;

    // The two cases swap the sequences, proving both that the new pair quits and that the old one
    // no longer does.
    struct Case {
        const char* name;
        std::string path;
        const char* ignored;  // a sequence that must not end the program
        const char* quits;    // the one that does
    } cases[] = {{"as built", peruzBinary(), "\x0b\x1a", "\x0b\x11"}, {"patched", copy.path, "\x0b\x11", "\x0b\x1a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s;
        startAndSettle(s, c.path);
        if (HasFatalFailure()) return;
        s.type(c.ignored);
        // Leaves time for a wrong exit to happen before the program is checked to be still
        // running.
        s.waitQuiet(300, 2000);
        EXPECT_FALSE(s.exited()) << s.dump();
        s.type(c.quits);
        ASSERT_TRUE(s.waitExit(5000)) << s.dump();
        EXPECT_EQ(s.exitCode(), 0);
    }
}

}  // namespace
