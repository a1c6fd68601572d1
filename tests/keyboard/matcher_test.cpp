// The key matcher: folding, matching pending sequences against the default
// and patched tables, the sequence a code is bound to, and handleKey with
// its echo of a partial sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "install/install.h"
#include "platform/keydecode.h"
#include "pty/pty_harness.h"
#include "keyboard/keyboard.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "support/session.h"

namespace {

class Matcher : public ::testing::Test {
protected:
    // A started program whose command line has not been replayed: the
    // keystrokes of start-up are dropped so the ring is empty.
    void SetUp() override {
        startSession();
        globalState.typeaheadIn = globalState.typeaheadOut;
        globalState.pushedKeys = 0;
    }
    void TearDown() override { resetProgram(); }

    static void setPending(const std::string& keys) {
        GlobalState& g = globalState;
        g.pendingCount = static_cast<uint8_t>(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) g.pendingKeys[i + 1] = static_cast<uint8_t>(keys[i]);
    }

    // Each key on its own: into the console, into the ring, handled, so the
    // ring is empty whenever a partial sequence could be echoed.
    static void typeOneByOne(const std::string& keys) {
        for (char c : keys) {
            scriptKeys(std::string(1, c));
            ASSERT_TRUE(pollKeyboard());
            handleKey();
        }
    }

    // A table of entries written from the start of the key table.
    static void patchTable(const std::vector<uint8_t>& bytes) {
        uint8_t* t = installedKeyTable();
        std::memset(t, 0, 512);
        if (!bytes.empty()) std::memcpy(t, bytes.data(), bytes.size());
        initCommandKeys();
    }
};

TEST_F(Matcher, FoldKeyMakesLettersControlCodes) {
    struct Case {
        uint8_t in, out;
    };
    const Case cases[] = {
        {'a', 0x01}, {'q', 0x11}, {'Q', 0x11}, {0x11, 0x11}, {'z', 0x1A}, {'Z', 0x1A}, {'A', 0x01},
        {'[', '['},  {'`', '`'},  {'{', '{'},  {'@', '@'},   {'1', '1'},  {'0', '0'},  {0x00, 0x00},
        {0x1B, 0x1B}, {0x7F, 0x7F}, {0xE1, 0xE1}, {' ', ' '},
    };
    for (const Case& c : cases) EXPECT_EQ(foldKey(c.in), c.out) << "key " << int(c.in);
}

TEST_F(Matcher, PendingKeysAgainstTheDefaultTable) {
    struct Case {
        const char* name;
        std::string keys;
        MatchResult result;
        int code;
    };
    const Case cases[] = {
        {"^K alone", "\x0b", MatchPartial, -1},
        {"^K ^Q", "\x0b\x11", MatchComplete, 41},
        {"^K 0", "\x0b" "0", MatchComplete, 62},
        {"^K 9", "\x0b" "9", MatchComplete, 71},
        {"^Q 9", "\x11" "9", MatchComplete, 81},
        {"^Q ^P", "\x11\x10", MatchComplete, 21},
        {"^K then the 0 of an arrow", std::string("\x0b\0", 2), MatchNone, -1},
        {"^Q Esc", "\x11\x1b", MatchNone, -1},
        {"^J ^J", "\x0a\x0a", MatchNone, -1},
        {"lone 0 of an extended key", std::string(1, '\0'), MatchPartial, -1},
        {"Left", ext(0x4B), MatchComplete, 0},
        {"Ctrl-PgUp", ext(0x84), MatchComplete, 10},
        {"F2", ext(0x3C), MatchComplete, 45},
        {"Shift-F3", ext(0x56), MatchComplete, 46},
        {"F6", ext(0x40), MatchComplete, 49},
        {"F7", ext(0x41), MatchComplete, 52},
        {"F8", ext(0x42), MatchComplete, 53},
        {"Shift-F6", ext(0x59), MatchComplete, 153},
        {"unbound F1", ext(0x3B), MatchNone, -1},
        {"^S", "\x13", MatchComplete, 0},
        {"^C", "\x03", MatchComplete, 8},
        {"^U", "\x15", MatchComplete, 192},
        {"Ctrl-Backspace", "\x7f", MatchComplete, 29},
        {"Esc", "\x1b", MatchNone, -1},
        {"^O", "\x0f", MatchPartial, -1},
        {"^O ^A", "\x0f\x01", MatchComplete, 46},
        {"^J ^D", "\x0a\x04", MatchComplete, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPending(c.keys);
        CommandCode code = 0xEE;
        EXPECT_EQ(matchKeys(code), c.result);
        if (c.result == MatchComplete) {
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST_F(Matcher, SequenceForTakesTheFirstEntryOfACode) {
    struct Case {
        int code;
        std::string keys;
    };
    const Case cases[] = {
        {46, "\x0f\x01"}, {192, "\x15"}, {45, "\x0b\x18"}, {0, ext(0x4B)}, {29, "\x08"},
        {81, "\x11" "9"}, {16, ""},        {255, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sequenceFor(static_cast<CommandCode>(c.code)), c.keys) << "code " << c.code;
}

TEST_F(Matcher, StartUpTakesKeyTableAndAbortKey) {
    EXPECT_EQ(globalState.keyTable, installedKeyTable());
    EXPECT_EQ(globalState.pendingCount, 0);
    EXPECT_EQ(globalState.abortKey, 0x15);

    // Command 192 bound to a two-key sequence: its first key aborts.
    patchTable({2, 0x02, 0x15, 192, 1, 0x15, 32});
    EXPECT_EQ(globalState.abortKey, 0x02);

    // Command 192 bound to nothing: ^U.
    patchTable({1, 0x02, 7});
    EXPECT_EQ(globalState.abortKey, 0x15);
}

TEST_F(Matcher, PatchedTablesOfOddShapes) {
    // An empty table matches nothing and binds nothing.
    patchTable({});
    setPending("\x0b");
    CommandCode code = 0;
    EXPECT_EQ(matchKeys(code), MatchNone);
    EXPECT_EQ(sequenceFor(46), "");

    // Entries are searched in table order: the first that decides wins.
    patchTable({2, 0x0B, 0x11, 50, 2, 0x0B, 0x11, 51});
    setPending("\x0b\x11");
    EXPECT_EQ(matchKeys(code), MatchComplete);
    EXPECT_EQ(code, 50);

    // A table that fills its 512 bytes without a terminator: an entry whose
    // code byte would lie past the room is not read.
    std::vector<uint8_t> full;
    for (int i = 0; i < 170; ++i) full.insert(full.end(), {1, 0x01, 5});
    full.insert(full.end(), {1, 0x02});
    ASSERT_EQ(full.size(), 512u);
    patchTable(full);
    setPending("\x02");
    EXPECT_EQ(matchKeys(code), MatchNone);
    EXPECT_EQ(sequenceFor(screenArea()[0]), "");

    // A long entry of a patched table: the pending sequence stops at four.
    patchTable({5, 0x0B, 0x0B, 0x0B, 0x0B, 0x0B, 60});
    typeOneByOne("\x0b\x0b\x0b");
    EXPECT_EQ(globalState.pendingCount, 3);
    typeOneByOne("\x0b");
    EXPECT_EQ(globalState.pendingCount, 0);
}

TEST_F(Matcher, HandleKeyFoldsLaterKeysOnly) {
    GlobalState& g = globalState;
    struct Case {
        const char* name;
        std::string keys;
        int pendingAfter;
        bool dispatched;
    };
    const Case cases[] = {
        {"^K r", "\x0b" "r", 0, true},
        {"^K R", "\x0b" "R", 0, true},
        {"^K ^R", "\x0b\x12", 0, true},
        {"^K 0", "\x0b" "0", 0, true},
        {"typed letter alone", "q", 0, false},
        {"^K Left: 0 fails, then 4Bh is a typed character", "\x0b" + ext(0x4B), 0, false},
        {"^Q Esc", "\x11\x1b", 0, false},
        {"^K pending", "\x0b", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.pendingCount = 0;
        typeOneByOne(c.keys.substr(0, c.keys.size() - 1));
        g.commandFailed = true;  // the dispatcher clears it, a failed match does not
        typeOneByOne(c.keys.substr(c.keys.size() - 1));
        EXPECT_EQ(g.pendingCount, c.pendingAfter);
        EXPECT_EQ(g.commandFailed, !c.dispatched);
        EXPECT_EQ(typeaheadCount(), 0);
    }
    // The scan code after a 0 byte is taken as it is: 0 4Bh is Left, while
    // a folded 4Bh ('K') would be 0 0Bh, which is no entry.
    g.pendingCount = 0;
    typeOneByOne(std::string(1, '\0'));
    EXPECT_EQ(g.pendingCount, 1);
    g.commandFailed = true;
    typeOneByOne("K");
    EXPECT_EQ(g.pendingCount, 0);
    EXPECT_FALSE(g.commandFailed);
}

TEST_F(Matcher, TypedCharacterWithoutSequenceChangesNothing) {
    GlobalState& g = globalState;
    g.repaintAll = false;
    g.cursorPending = false;
    typeOneByOne("k~ ");
    EXPECT_EQ(g.pendingCount, 0);
    EXPECT_FALSE(g.repaintAll);
    EXPECT_FALSE(g.cursorPending);
}

TEST_F(Matcher, FailedSequenceRequestsRepaint) {
    GlobalState& g = globalState;
    typeOneByOne("\x11");
    g.repaintAll = false;
    g.cursorPending = false;
    typeOneByOne("\x1b");
    EXPECT_EQ(g.pendingCount, 0);
    EXPECT_TRUE(g.repaintAll);
    EXPECT_TRUE(g.cursorPending);
    EXPECT_EQ(g.messageLine[1], ' ');
}

TEST_F(Matcher, PartialSequenceIsEchoedOnTheMessageRow) {
    typeOneByOne("\x0b");
    EXPECT_EQ(screenRowText(1), "^K" + std::string(78, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(screenAttr(1, col), attr(AttrMessage)) << "column " << col;

    // A lone 0 byte shows as "+".
    globalState.pendingCount = 0;
    typeOneByOne(std::string(1, '\0'));
    EXPECT_EQ(screenRowText(1).substr(0, 2), "+ ");
}

TEST_F(Matcher, NoEchoWhenTheNextKeyAlreadyWaits) {
    for (uint16_t& cell : videoMemory) cell = 0x0741;  // 'A' everywhere
    scriptKeys("\x0b\x12");
    ASSERT_TRUE(pollKeyboard());
    handleKey();
    EXPECT_EQ(globalState.pendingCount, 1);
    EXPECT_EQ(screenChar(1, 1), 'A');
    handleKey();
    EXPECT_EQ(globalState.pendingCount, 0);  // ^K ^R, code 42
}

// ---- The key lists of the README and of --help ------------------------

// Every key the lists name, as PC key bytes, and the command it gives.
struct NamedKey {
    std::string keys;
    int code;
};

std::map<std::string, NamedKey> namedKeys() {
    std::map<std::string, NamedKey> out;
    const std::pair<const char*, int> single[] = {{"^S", 0}, {"^D", 1}, {"^A", 2}, {"^F", 3}, {"^E", 4}, {"^X", 5},
                                                 {"^W", 6}, {"^Z", 7}, {"^C", 8}, {"^R", 9}, {"^L", 37}, {"^U", 192}};
    for (auto [name, code] : single) out[name] = {ctrl(name[1]), code};
    const std::pair<const char*, int> pairs[] = {
        {"^Q^R", 10}, {"^Q^C", 11}, {"^Q^S", 12}, {"^Q^D", 13}, {"^Q^E", 14}, {"^Q^X", 15}, {"^Q^P", 21},
        {"^O^A", 46}, {"^O^P", 153}, {"^K^Q", 41}, {"^K^B", 52}, {"^K^K", 53}, {"^K^T", 60}, {"^K^H", 59},
        {"^Q^B", 54}, {"^Q^K", 55}, {"^K^M", 61}, {"^Q^F", 34}, {"^J^L", 18}, {"^J^C", 19}, {"^K^W", 44},
        {"^K^N", 151}, {"^J^D", 127}, {"^J^E", 135}, {"^J^V", 104}, {"^J^R", 105},
    };
    for (auto [name, code] : pairs) out[name] = {ctrl(name[1]) + ctrl(name[3]), code};
    for (int d = 0; d <= 9; ++d) {
        out["^K" + std::to_string(d)] = {ctrl('K') + std::to_string(d), 62 + d};
        out["^Q" + std::to_string(d)] = {ctrl('Q') + std::to_string(d), 72 + d};
    }
    const std::tuple<const char*, unsigned char, int> extended[] = {
        {"Left", 0x4B, 0}, {"Right", 0x4D, 1}, {"Ctrl-Left", 0x73, 2}, {"Ctrl-Right", 0x74, 3},
        {"Up", 0x48, 4}, {"Down", 0x50, 5}, {"PgDn", 0x51, 8}, {"PgUp", 0x49, 9},
        {"Ctrl-PgUp", 0x84, 10}, {"Ctrl-PgDn", 0x76, 11}, {"Home", 0x47, 12}, {"End", 0x4F, 13},
        {"Ctrl-Home", 0x77, 14}, {"Ctrl-End", 0x75, 15}, {"Shift-F3", 0x56, 46}, {"Shift-F6", 0x59, 153},
        {"F7", 0x41, 52}, {"F8", 0x42, 53},
    };
    for (auto [name, scan, code] : extended) out[name] = {ext(scan), code};
    return out;
}

// The key names in a text: control keys (^X, ^K^B, ^K0) and the PC's named
// keys, with Ctrl or Shift.
std::vector<std::string> keyNamesIn(const std::string& text) {
    static const std::regex name(
        R"(\^[A-Z](\^[A-Z]|[0-9])?|\b((Ctrl|Shift)-)?(F10|F[1-9]|Left|Right|Up|Down|PgUp|PgDn|Home|End|Ins|Del)\b)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) out.push_back(it->str());
    return out;
}

// The first column of the README's key tables, and the key summary of
// --help (each line after its label).
std::string readmeKeyColumns() {
    std::ifstream in(sourceDir() + "/README.md");
    std::string line;
    std::string out;
    bool inKeys = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inKeys = line == "## Keys";
        if (!inKeys || line.rfind("| ", 0) != 0 || line.rfind("| keys", 0) == 0) continue;
        out += line.substr(2, line.find(" |", 2) - 2) + "\n";
    }
    return out;
}

std::string helpKeyLines() {
    CommandResult r = runCommand(shellQuote(peruzBinary()) + " --help </dev/null");
    std::istringstream in(r.output);
    std::string line;
    std::string out;
    bool inKeys = false;
    while (std::getline(in, line)) {
        if (line == "Keys:") {
            inKeys = true;
            continue;
        }
        if (inKeys && line.empty()) break;
        if (inKeys && line.size() > 14) out += line.substr(14) + "\n";
    }
    return out;
}

TEST_F(Matcher, EveryKeyTheReadmeAndHelpNameGivesItsCommand) {
    const std::map<std::string, NamedKey> known = namedKeys();
    const std::pair<const char*, std::string> lists[] = {{"README", readmeKeyColumns()}, {"--help", helpKeyLines()}};
    for (const auto& [list, text] : lists) {
        SCOPED_TRACE(list);
        std::vector<std::string> names = keyNamesIn(text);
        EXPECT_GT(names.size(), 40u) << text;
        for (const std::string& n : names) EXPECT_TRUE(known.count(n)) << list << " names " << n;
    }
    for (const auto& [name, key] : known) {
        SCOPED_TRACE(name);
        // As the terminal sends the control keys: each byte through the
        // key decoder arrives as itself.
        std::vector<std::string> forms{key.keys};
        if (key.keys[0] != 0) {
            KeyDecoder d;
            std::string decoded;
            for (char c : key.keys) keyDecodeByte(d, static_cast<uint8_t>(c), 0, decoded);
            EXPECT_EQ(decoded, key.keys);
        }
        // With and without Ctrl on a second key that is a letter.
        if (key.keys.size() == 2 && key.keys[0] != 0 && key.keys[1] < 32) {
            forms.push_back(key.keys.substr(0, 1) + static_cast<char>(key.keys[1] + 64));
            forms.push_back(key.keys.substr(0, 1) + static_cast<char>(key.keys[1] + 96));
        }
        for (const std::string& typed : forms) {
            globalState.pendingCount = 0;
            for (char c : typed) {
                uint8_t b = static_cast<uint8_t>(c);
                bool fold = globalState.pendingCount > 0 && globalState.pendingKeys[globalState.pendingCount] != 0;
                globalState.pendingKeys[++globalState.pendingCount] = fold ? foldKey(b) : b;
            }
            CommandCode code = 0;
            EXPECT_EQ(matchKeys(code), MatchComplete) << "typed as " << testing::PrintToString(typed);
            EXPECT_EQ(code, key.code) << "typed as " << testing::PrintToString(typed);
        }
    }
}

}  // namespace
