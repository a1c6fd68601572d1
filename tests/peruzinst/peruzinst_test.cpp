// The installer on copies of the built program file: every value shown
// after it was set, a reset that gives the delivered file back byte for
// byte, key sequences read and written, the key table kept matchable, and
// every refusal leaving the file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "install/delivered.h"
#include "install/layout.h"
#include "peruzinst/peruzinst.h"
#include "pty/pty_harness.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;

// Runs the installer on copies of the built program in temporary folders and checks exit status,
// output and file bytes. inst calls peruzinstMain inside the test process with string streams, and
// ProgramCopy supplies a file together with the original bytes to compare it with. Patched bytes
// are addressed by layout offsets counted from the keyboard label, whose place areasAt finds. The
// key table tests work on an array copied from DeliveredAreas and need no file. The last test runs
// the real installer, to check file modes, links and the exit status.
Bytes readBytes(const std::string& path) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(readProgramFile(path, bytes, error)) << path << ": " << error;
    return bytes;
}

// Replaces the whole file, so a shorter image leaves nothing of a longer one behind.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A string field's bytes: length, text, zeros up to its room.
std::vector<uint8_t> field(const std::string& text, int room) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    b.resize(static_cast<size_t>(room) + 1, 0);
    return b;
}

// The status starts at -1, which is none of the values 0, 1 and 2 expected of the installer.
struct InstRun {
    int status = -1;
    std::string out;
    std::string err;
};

// args begins with the command, such as "show"; there is no program name in front.
InstRun inst(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    InstRun r;
    r.status = peruzinstMain(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The built program's areas, found the way the installer finds them.
size_t areasAt(const Bytes& image) {
    AreaPlace place;
    std::string error;
    EXPECT_TRUE(findAreas(image, place, error)) << error;
    return place.keyboard;
}

// A copy of the built peruz in a temporary folder.
struct ProgramCopy {
    TempDir dir;
    std::string path;
    Bytes original;
    ProgramCopy() {
        // The program is read once for all tests; each copy then gets its own bytes and its own
        // folder.
        static const Bytes built = readBytes(peruzBinary());
        original = built;
        path = dir.path + "/peruz";
        writeBytes(path, original);
        // A file made by ofstream has no run bits, so they are put on here.
        chmod(path.c_str(), 0755);
    }
    // Sorted because a directory is listed in no fixed order. Tests compare the list to notice a
    // temporary file left behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(Peruzinst, ShowNamesEveryValueOfTheDeliveredProgram) {
    for (auto binary : {peruzBinary, peruz43Binary}) {
        SCOPED_TRACE(binary());
        InstRun r = inst({"show", binary()});
        ASSERT_EQ(r.status, 0) << r.err;
        // The blank at the end of many of these lines closes the value: "insert-mode=1 " would not
        // match 10, and "default-extension= " matches only an empty value. Of the 395 bytes, 394
        // hold entries and one the terminator, which therefore stands at table offset 394; later
        // tests count on that.
        const char* expected[] = {
            "Key table: 104 entries in 395 of 512 bytes with the terminator; abort key ^U",
            "  ^K^Q              0B 11           41  close-window: close the current window",
            "  Shift-F3          00 56           46  open-window: open a file in a new window",
            "  Ctrl-Left         00 73            2  word-left: word left",
            "  ^K0               0B 30           62  set-marker-0: set marker 0",
            "  Ctrl-Backspace    7F              29  no action",
            "  colour.0=1E                   yellow on blue                 text rows",
            "  colour.2=38                   dark grey on cyan",
            "  mono.2=70                     black on light grey            reverse",
            "  mono.11=01                    blue on black                  underline",
            "  no-retrace-wait=0 ",
            "  default-file-name=NONAME ",
            "  line-break=crlf ",
            "  extension-separator=. ",
            "  blank=\\x20 ",
            "  word-chars=\"%0-9;?-Z_a-z|\\x80-\\xFE ",
            "  word-delimiters=\\x20\\t\\r\\n',./?;:\"<>[]{}-=\\\\+|()*%@&^$#!~ ",
            "  default-extension= ",
            "  insert-mode=1 ",
        };
        for (const char* line : expected) EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
    }
}

TEST(Peruzinst, SetValuesShowAndResetGivesTheFileBackByteForByte) {
    ProgramCopy copy;
    std::string patched = copy.dir.path + "/patched";
    // One setting with its three checks: the text that show prints, and the bytes expected at an
    // offset. bytes may list some that keep their old value.
    struct Setting {
        std::vector<std::string> args;
        std::string shown;         // the line show prints afterwards
        int offset;                // first byte changed, from the keyboard label
        std::vector<uint8_t> bytes;
    };
    const int S = ScreenAreaStart, M = MainAreaStart;
    // word-chars is stored as 32 bytes with a bit per character. '-' is 45, so byte 5, bit 5
    // (0x20); the digits fill byte 6 and two bits of byte 7; a to z fill bytes 12 to 15. The order
    // of the settings counts. "_txt" loses its first character because the separator was just set
    // to '_'. Unbinding ^U frees the last three bytes of entries, so ^K Left starts at 391, not
    // 394.
    const Setting settings[] = {
        {{"colour.0=07"}, "  colour.0=07 ", S + ColourAttrsOffset, {0x07}},
        {{"colour.15=8C"}, "  colour.15=8C                  blinking light red on black", S + ColourAttrsOffset + 15, {0x8C}},
        {{"mono.3=70"}, "  mono.3=70 ", S + MonoAttrsOffset + 3, {0x70}},
        {{"no-retrace-wait=1"}, "  no-retrace-wait=1 ", S + NoRetraceWaitOffset, {1}},
        {{"line-break=lf"}, "  line-break=lf ", S + LineBreakOffset, {1, '\n', 0}},
        {{"default-file-name=EMPTY"}, "  default-file-name=EMPTY ", S + DefaultFileNameOffset, {5, 'E', 'M', 'P', 'T', 'Y', 0, 0}},
        {{"word-chars=a-z0-9\\-"}, "  word-chars=\\-0-9a-z ", S + WordCharsOffset,
         {0, 0, 0, 0, 0, 0x20, 0xFF, 0x03, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"word-delimiters= .,"}, "  word-delimiters=\\x20., ", S + WordDelimitersOffset, field(" .,", WordDelimitersMax)},
        {{"extension-separator=_"}, "  extension-separator=_ ", S + ExtensionSeparatorOffset, {'_'}},
        {{"default-extension=_txt"}, "  default-extension=TXT ", M + DefaultExtensionOffset, {3, 'T', 'X', 'T'}},
        {{"insert-mode=0"}, "  insert-mode=0 ", M + InsertModeOffset, {0}},
        {{"bind", "^K^Q=scroll-up"}, "  ^K^Q              0B 11            6  scroll-up", KeyTableOffset + 178, {0x11, 0x06}},
        {{"unbind", "^U"}, "abort key ^U (nothing is bound to code 192)", 0, {}},
        {{"bind", "^K Left=0x29"}, "  ^K Left           0B 00 4B        41  close-window", KeyTableOffset + 391, {3, 0x0B, 0x00, 0x4B, 41, 0}},
    };
    // All settings go into one run, since the offsets of the key table bytes depend on the
    // bindings made before them.
    std::vector<std::string> args = {"set", copy.path, "--out", patched};
    for (const Setting& s : settings) args.insert(args.end(), s.args.begin(), s.args.end());
    InstRun set = inst(args);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(readBytes(copy.path), copy.original) << "--out leaves the source alone";

    InstRun show = inst({"show", patched});
    ASSERT_EQ(show.status, 0) << show.err;
    Bytes image = readBytes(patched);
    // The same size is required before the bytes are compared by index further down.
    ASSERT_EQ(image.size(), copy.original.size());
    size_t at = areasAt(image);
    // Marks the bytes that are allowed to differ. The loop at the end then finds changes outside
    // the settings, which the comparisons of single fields would not show.
    std::vector<bool> expectChanged(image.size(), false);
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.args.back());
        EXPECT_NE(show.out.find(s.shown), std::string::npos) << show.out;
        // The unbound ^U has no bytes of its own, so this loop does nothing for it.
        for (size_t i = 0; i < s.bytes.size(); ++i) {
            EXPECT_EQ(image[at + static_cast<size_t>(s.offset) + i], s.bytes[i]) << "byte " << i;
            expectChanged[at + static_cast<size_t>(s.offset) + i] = true;
        }
    }
    // Nothing but the bytes of the settings changed (the unbound entry's
    // place is overwritten by the new one).
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] != copy.original[i] && !expectChanged[i]) ADD_FAILURE() << "byte " << i << " changed";

    // Reset in place: the delivered file again, every byte of it.
    ASSERT_EQ(inst({"reset", patched}).status, 0);
    EXPECT_EQ(readBytes(patched), copy.original);
    EXPECT_EQ(copy.files(), (std::vector<std::string>{"patched", "peruz"})) << "no temporary file stays";
}

TEST(Peruzinst, KeySequencesAreReadFoldedAndWrittenBack) {
    // stored is a std::string because keys such as Shift-F3 begin with a zero byte. Those cases
    // give the length explicitly; a plain literal would end at the zero.
    struct Case {
        const char* text;
        std::string stored;
        const char* name;
    };
    // A letter after the first key is folded to its control key, so "^K q" and "^kQ" both give 0B
    // 11, while a digit stays as it is: "^K0" gives 0B 30. Function and arrow keys take two bytes,
    // a zero and a code. "\\^" stands for the character itself, not for the start of a control
    // key.
    const Case cases[] = {
        {"^K^Q", "\x0b\x11", "^K^Q"},
        {"^K q", "\x0b\x11", "^K^Q"},
        {"^kQ", "\x0b\x11", "^K^Q"},
        {"^K0", "\x0b" "0", "^K0"},
        {"Shift-F3", std::string("\0\x56", 2), "Shift-F3"},
        {"ctrl-left", std::string("\0\x73", 2), "Ctrl-Left"},
        {"F10", std::string("\0\x44", 2), "F10"},
        {"^K Left", std::string("\x0b\0\x4b", 3), "^K Left"},
        {"^KLeft", std::string("\x0b\0\x4b", 3), "^K Left"},
        {"Left x", std::string("\0\x4b\x18", 3), "Left ^X"},
        {"Left 5", std::string("\0\x4b" "5", 3), "Left 5"},
        {"Esc ^[", "\x1b\x1b", "Esc Esc"},
        {"Ctrl-Backspace", "\x7f", "Ctrl-Backspace"},
        {"^Q \\x81", "\x11\x81", "^Q\\x81"},
        {"^O\\^", "\x0f^", "^O\\^"},
        {"Scan-99 ^A", std::string("\0\x99\x01", 3), "Scan-99 ^A"},
        {"^A^B^C^D", "\x01\x02\x03\x04", "^A^B^C^D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string stored, error;
        ASSERT_TRUE(parseKeySequence(c.text, stored, error)) << error;
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(keySequenceName(stored), c.name);
        // The name must lead back to the same bytes even where it differs from the text first
        // typed, as "Esc Esc" does from "Esc ^[".
        std::string again;
        ASSERT_TRUE(parseKeySequence(keySequenceName(stored), again, error)) << error;
        EXPECT_EQ(again, stored);
    }
    // Every delivered entry reads back from its shown name.
    std::vector<KeyEntry> entries;
    std::string error;
    // The array begins at the keyboard label like the areas in the file, so the same offset leads
    // to the table.
    ASSERT_TRUE(readKeyTable(DeliveredAreas + KeyTableOffset, entries, error)) << error;
    ASSERT_EQ(entries.size(), 104u);
    for (const KeyEntry& e : entries) {
        std::string again;
        EXPECT_TRUE(parseKeySequence(keySequenceName(e.keys), again, error) && again == e.keys) << keySequenceName(e.keys);
    }
}

// An entry is a count of key bytes, the keys and a command code, and a count of zero ends the
// table. The steps build on one another, so the offsets hold only in this order.
TEST(Peruzinst, BindingKeepsTheTableInOrderAndItsTailZero) {
    uint8_t areas[InstallationSize];
    std::copy(DeliveredAreas, DeliveredAreas + InstallationSize, areas);
    std::string error;
    uint8_t* table = areas + KeyTableOffset;
    // A new sequence goes in front of the terminator.
    ASSERT_TRUE(bindKey(areas, "^K^Z", "41", error)) << error;
    // The terminator stood at 394. The new entry takes its place with 2, 0B, 1A and code 41
    // (0x29), and the terminator moves to 398.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(table + 394), 5), std::string("\x02\x0b\x1a\x29\x00", 5));
    // The same keys again: the entry is rebound where it stands.
    ASSERT_TRUE(bindKey(areas, "^K z", "close-window", error)) << error;
    ASSERT_TRUE(bindKey(areas, "^W", "7", error)) << error;
    // ^W is an entry of three bytes from 42 to 44, and the last of them is the code.
    EXPECT_EQ(table[44], 7);
    EXPECT_EQ(table[398], 0);
    // Removing an entry closes the gap and leaves zeros behind.
    ASSERT_TRUE(unbindKey(areas, "Left", error)) << error;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(table), 3), std::string("\x01\x13\x00", 3));
    for (int i = 394; i < KeyTableRoom; ++i) ASSERT_EQ(table[i], 0) << "table byte " << i;
    std::vector<KeyEntry> entries;
    ASSERT_TRUE(readKeyTable(table, entries, error)) << error;
    // One entry was added and one removed, so the count is again the 104 delivered.
    EXPECT_EQ(entries.size(), 104u);
    EXPECT_EQ(entries.back().keys, "\x0b\x1a");
}

// Each refusal: exit status 1, a message that says why, the file and its
// folder exactly as they were.
TEST(Peruzinst, RefusalsLeaveTheFileUntouched) {
    auto at = [](Bytes& b) { return areasAt(b); };
    struct Case {
        const char* name;
        // Changes the bytes before they are written to disk. Cases about a bad setting pass keep,
        // so there the file itself is in order.
        std::function<void(Bytes&)> damage;  // to the copy before the run
        std::vector<std::string> settings;   // after "set FILE"; empty: show
        const char* message;
    };
    auto keep = [](Bytes&) {};
    std::vector<std::string> fill = {};
    // Each binding needs six bytes: a count, two bytes for F1, two for the Alt key and a code.
    // Nineteen of them bring the table from 395 to 509 bytes, and the twentieth would need 515 of
    // the 512.
    for (char l : std::string("QWERTYUIOPASDFGHJKLZ")) {
        fill.push_back("bind");
        fill.push_back(std::string("F1 Alt-") + l + "=5");
    }
    // The damage cases have no settings and run show; the others run set on an undamaged file. The
    // room is a two-byte number with the low byte first, so a 1 in its second byte makes it 256.
    // "entry of 5 keys" writes to offset 4 because the first entry is four bytes long and the
    // second one's count stands there.
    const Case cases[] = {
        {"no labels", [](Bytes& b) { b = Bytes(5000, 'x'); }, {}, "no installation areas found"},
        {"truncated", [&](Bytes& b) { b.resize(at(b) + 300); }, {}, "truncated"},
        {"a label twice", [&](Bytes& b) {
             size_t a = at(b);
             // Copied out first, because a vector cannot insert a range of its own elements: the
             // iterators would become invalid as it grows.
             Bytes areas(b.begin() + static_cast<long>(a), b.begin() + static_cast<long>(a) + InstallationSize);
             b.insert(b.end(), areas.begin(), areas.end());
         }, {}, "label stands 2 times"},
        {"main area moved", [&](Bytes& b) {
             size_t a = at(b) + MainAreaStart;
             // Brings the last of 40 bytes to the front, so the other 39 stand one place later.
             // The file keeps its size, but the main area no longer begins where it should.
             std::rotate(b.begin() + static_cast<long>(a), b.begin() + static_cast<long>(a) + 39, b.begin() + static_cast<long>(a) + 40);
         }, {}, "do not follow"},
        {"table room", [&](Bytes& b) { b[at(b) + KeyTableRoomOffset + 1] = 1; }, {}, "room is 256 bytes"},
        {"entry of 5 keys", [&](Bytes& b) { b[at(b) + KeyTableOffset + 4] = 5; }, {}, "has 5 key bytes"},
        {"no terminator", [&](Bytes& b) {
             size_t t = at(b) + KeyTableOffset;
             // Entries of three bytes fill the table from the old terminator up to offset 510.
             for (size_t i = 394; i + 3 <= 512; i += 3) { b[t + i] = 1; b[t + i + 1] = 0x1C; b[t + i + 2] = 9; }
             // The last byte is a count of 1 with no room left for its key, so reading reaches the
             // end without finding a zero.
             b[t + 511] = 1;
         }, {}, "no terminator"},
        {"string overflows", [&](Bytes& b) { b[at(b) + ScreenAreaStart + LineBreakOffset] = 3; }, {}, "line break field holds 3"},
        {"attribute number", keep, {"colour.16=07"}, "0 to 15"},
        {"attribute value", keep, {"mono.0=7G"}, "two hexadecimal digits"},
        {"flag", keep, {"insert-mode=2"}, "0 or 1"},
        {"line break", keep, {"line-break=crlf2"}, "crlf, lf or cr"},
        {"extension too long", keep, {"default-extension=TEXT"}, "at most 3"},
        {"extension wildcard", keep, {"default-extension=T*"}, "wildcards"},
        {"file name too long", keep, {"default-file-name=NONAME12"}, "1 to 7"},
        {"delimiters too many", keep, {"word-delimiters=" + std::string(35, ',')}, "at most 34"},
        {"word range backwards", keep, {"word-chars=z-a"}, "runs backwards"},
        {"unknown name", keep, {"colours=1"}, "unknown name"},
        {"reserved", keep, {"reserved-byte=0"}, "not set"},
        {"a later setting fails", keep, {"colour.0=07", "insert-mode=x"}, "0 or 1"},
        {"prefix of an entry", keep, {"bind", "^K=41"}, "it is a beginning of ^K^Q (code 41, close-window)"},
        {"entry is a prefix", keep, {"bind", "^W^A=41"}, "^W (code 6, scroll-up) is a beginning of it"},
        {"typed character first", keep, {"bind", "q=41"}, "typed character"},
        {"five key bytes", keep, {"bind", "^K Left Right=1"}, "5 key bytes"},
        {"unknown key", keep, {"bind", "^K^1=1"}, "no control key"},
        {"bad code", keep, {"bind", "^K^Z=256"}, "no command code"},
        {"bad command name", keep, {"bind", "^K^Z=quit"}, "no command code"},
        {"unbound", keep, {"unbind", "^K^Z"}, "no entry of the key table holds it"},
        {"table full", keep, fill, "room for 512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramCopy copy;
        Bytes damaged = copy.original;
        c.damage(damaged);
        writeBytes(copy.path, damaged);
        // "--out" is not given, so set would write to the very file that is compared afterwards.
        std::vector<std::string> args = {c.settings.empty() ? "show" : "set", copy.path};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        InstRun r = inst(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Comparing to a bool keeps a failure message short; comparing the vectors directly would
        // print the contents of both files.
        EXPECT_EQ(readBytes(copy.path) == damaged, true) << "the file changed";
        EXPECT_EQ(copy.files(), std::vector<std::string>{"peruz"});
        // set and reset refuse a damaged file the same way.
        if (c.settings.empty()) {
            // insert-mode=0 is a valid setting, so status 1 can only come from the damage.
            EXPECT_EQ(inst({"set", copy.path, "insert-mode=0"}).status, 1);
            EXPECT_EQ(readBytes(copy.path) == damaged, true);
        }
    }
}

// An entry cannot be reached when an earlier one is its beginning, is the same, or begins with it,
// nor when its own first key is a typed character. The listing must name the earlier entry that
// decides.
TEST(Peruzinst, ShowMarksEntriesOfAHandPatchedTableThatCanNeverBeTyped) {
    uint8_t areas[InstallationSize];
    std::copy(DeliveredAreas, DeliveredAreas + InstallationSize, areas);
    uint8_t* table = areas + KeyTableOffset;
    // ^K (alone) after ^K^Q, ^K^Q^A, a second ^W, and x: appended as a hex
    // editor would, behind the delivered entries.
    const uint8_t extra[] = {1, 0x0B, 1, 3, 0x0B, 0x11, 0x01, 2, 1, 0x17, 7, 1, 'x', 3, 0};
    // The first byte replaces the terminator at 394, so the entries join the delivered ones; the
    // zero at the end of extra closes the table again.
    std::copy(extra, extra + sizeof extra, table + 394);
    std::string shown = describeAreas(areas);
    const char* expected[] = {
        "  ^K                0B               1  cursor-right: cursor one column right [never matched: ^K^Q above decides first]",
        "  ^K^Q^A            0B 11 01         2  word-left: word left [never matched: ^K^Q above decides first]",
        "  ^W                17               7  scroll-down: scroll the text down one line [never matched: ^W above decides first]",
        "  x                 78               3  word-right: word right [never matched: it begins with a typed character]",
    };
    for (const char* line : expected) EXPECT_NE(shown.find(line), std::string::npos) << "missing: " << line << "\n" << shown;
    size_t marked = 0;
    for (size_t at = shown.find("[never"); at != std::string::npos; at = shown.find("[never", at + 1)) ++marked;
    // Four marks for four added entries: a further one would stand on a delivered entry.
    EXPECT_EQ(marked, 4u) << "no delivered entry is marked";
}

// set needs a table it can read, but reset needs only the labels in their places, since it writes
// the delivered values over the fields.
TEST(Peruzinst, ResetRepairsDamagedFieldsInAreasThatStandInPlace) {
    ProgramCopy copy;
    Bytes damaged = copy.original;
    size_t a = areasAt(damaged);
    // A count of 9 in the first entry and, below, a length of 200 in a field for three characters:
    // neither can be read as it stands.
    damaged[a + KeyTableOffset] = 9;
    damaged[a + MainAreaStart + DefaultExtensionOffset] = 200;
    writeBytes(copy.path, damaged);
    // Shows that the damage is noticed. A refused set leaves the file as it was, so reset still
    // meets both damaged fields.
    ASSERT_EQ(inst({"set", copy.path, "insert-mode=0"}).status, 1);
    InstRun r = inst({"reset", copy.path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(copy.path), copy.original);
}

// Status 2 is for a command line that cannot be understood, status 1 for a file or a value that is
// refused. An argument may be absent, too many or unknown: bind without a key, --out without a
// name, reset with a setting.
TEST(Peruzinst, CommandLineMistakesExitWithTwo) {
    ProgramCopy copy;
    const std::vector<std::string> cases[] = {
        {},
        {"patch", copy.path},
        {"show"},
        {"show", copy.path, "extra"},
        {"set", copy.path},
        {"set", copy.path, "--force", "insert-mode=0"},
        {"set", copy.path, "bind"},
        {"reset", copy.path, "insert-mode=0"},
        {"reset", copy.path, "--out"},
    };
    for (const auto& args : cases) {
        InstRun r = inst(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("peruzinst --help"), std::string::npos);
    }
    // Several of these commands name the file and come close to a valid one, so it is checked that
    // none of them wrote to it.
    EXPECT_EQ(readBytes(copy.path), copy.original);
    EXPECT_EQ(inst({"--help"}).status, 0);
}

TEST(Peruzinst, TheProgramKeepsRunBitsAndFollowsLinks) {
    ProgramCopy copy;
    // A mode other than the 0755 that ProgramCopy sets, so the check shows that the bits were
    // taken from the source file.
    chmod(copy.path.c_str(), 0750);
    std::string out = copy.dir.path + "/copy";
    CommandResult r = runCommand(shellQuote(peruzinstBinary()) + " set " + shellQuote(copy.path) + " --out " + shellQuote(out) +
                                 " colour.0=07 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    struct stat st{};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0750u);

    // In place through a symbolic link: the file it names is patched.
    std::string link = copy.dir.path + "/link";
    fs::create_symlink(copy.path, link);
    r = runCommand(shellQuote(peruzinstBinary()) + " set " + shellQuote(link) + " insert-mode=0 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Replacing the file by renaming a new one over the given path would turn the link into a
    // plain file. It must still be a link, with the change in the file it names.
    EXPECT_TRUE(fs::is_symlink(link));
    Bytes image = readBytes(copy.path);
    EXPECT_EQ(image[areasAt(image) + MainAreaStart + InsertModeOffset], 0);
    ASSERT_EQ(stat(copy.path.c_str(), &st), 0);
    // Writing in place must keep the mode as well, not only writing to a new file with --out.
    EXPECT_EQ(st.st_mode & 07777, 0750u);

    // A refusal from the real program: exit status 1 and the reason.
    r = runCommand(shellQuote(peruzinstBinary()) + " show " + shellQuote(sourceDir() + "/README.md") + " 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no installation areas found"), std::string::npos) << r.output;
}

}  // namespace
