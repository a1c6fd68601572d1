// Key sequences as the user writes them and as the key table stores them,
// and the changes to the table: binding a sequence to a command code and
// removing a binding, each refused whole when the table would break.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "install/commands.h"
#include "install/layout.h"
#include "platform/ascii.h"
#include "peruzinst/peruzinst.h"

namespace {

// Names of extended keys (0 and the scan code) as the keyboard gives them.
struct ScanName {
    uint8_t scan;
    const char* name;
};

// A scan code without a row here can still be written as Scan-HH, and oneKeyName shows it that
// way.
constexpr ScanName ScanNames[] = {
    {0x0F, "Shift-Tab"},
    {0x10, "Alt-Q"}, {0x11, "Alt-W"}, {0x12, "Alt-E"}, {0x13, "Alt-R"}, {0x14, "Alt-T"},
    {0x15, "Alt-Y"}, {0x16, "Alt-U"}, {0x17, "Alt-I"}, {0x18, "Alt-O"}, {0x19, "Alt-P"},
    {0x1E, "Alt-A"}, {0x1F, "Alt-S"}, {0x20, "Alt-D"}, {0x21, "Alt-F"}, {0x22, "Alt-G"},
    {0x23, "Alt-H"}, {0x24, "Alt-J"}, {0x25, "Alt-K"}, {0x26, "Alt-L"},
    {0x2C, "Alt-Z"}, {0x2D, "Alt-X"}, {0x2E, "Alt-C"}, {0x2F, "Alt-V"}, {0x30, "Alt-B"},
    {0x31, "Alt-N"}, {0x32, "Alt-M"},
    {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"},
    {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"},
    {0x47, "Home"}, {0x48, "Up"}, {0x49, "PgUp"}, {0x4B, "Left"}, {0x4D, "Right"},
    {0x4F, "End"}, {0x50, "Down"}, {0x51, "PgDn"}, {0x52, "Ins"}, {0x53, "Del"},
    {0x54, "Shift-F1"}, {0x55, "Shift-F2"}, {0x56, "Shift-F3"}, {0x57, "Shift-F4"}, {0x58, "Shift-F5"},
    {0x59, "Shift-F6"}, {0x5A, "Shift-F7"}, {0x5B, "Shift-F8"}, {0x5C, "Shift-F9"}, {0x5D, "Shift-F10"},
    {0x5E, "Ctrl-F1"}, {0x5F, "Ctrl-F2"}, {0x60, "Ctrl-F3"}, {0x61, "Ctrl-F4"}, {0x62, "Ctrl-F5"},
    {0x63, "Ctrl-F6"}, {0x64, "Ctrl-F7"}, {0x65, "Ctrl-F8"}, {0x66, "Ctrl-F9"}, {0x67, "Ctrl-F10"},
    {0x68, "Alt-F1"}, {0x69, "Alt-F2"}, {0x6A, "Alt-F3"}, {0x6B, "Alt-F4"}, {0x6C, "Alt-F5"},
    {0x6D, "Alt-F6"}, {0x6E, "Alt-F7"}, {0x6F, "Alt-F8"}, {0x70, "Alt-F9"}, {0x71, "Alt-F10"},
    {0x73, "Ctrl-Left"}, {0x74, "Ctrl-Right"}, {0x75, "Ctrl-End"}, {0x76, "Ctrl-PgDn"}, {0x77, "Ctrl-Home"},
    {0x78, "Alt-1"}, {0x79, "Alt-2"}, {0x7A, "Alt-3"}, {0x7B, "Alt-4"}, {0x7C, "Alt-5"},
    {0x7D, "Alt-6"}, {0x7E, "Alt-7"}, {0x7F, "Alt-8"}, {0x80, "Alt-9"}, {0x81, "Alt-0"},
    {0x82, "Alt--"}, {0x83, "Alt-="}, {0x84, "Ctrl-PgUp"},
    {0x8D, "Ctrl-Up"}, {0x91, "Ctrl-Down"}, {0x92, "Ctrl-Ins"}, {0x93, "Ctrl-Del"},
};

// Names of single key bytes; the first name of a byte is the one shown.
struct ByteName {
    uint8_t byte;
    const char* name;
};

// oneKeyName looks up only 27, 127 and 32 here. The names Tab, Enter and Backspace serve for
// input; those bytes are shown as ^I, ^M and ^H.
constexpr ByteName ByteNames[] = {
    {27, "Esc"}, {127, "Ctrl-Backspace"}, {32, "Space"}, {9, "Tab"}, {13, "Enter"}, {8, "Backspace"},
};

// Compares without regard to case, starting at the given position. More text may follow the name
// as long as it does not go on with a letter or digit, so "Del^K" matches Del and "F10" does not
// match F1.
bool sameName(const std::string& text, size_t at, const char* name) {
    size_t n = std::strlen(name);
    if (at + n > text.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (lowcaseAscii(text[at + i]) != lowcaseAscii(name[i]))
            return false;
    // A name ends where a word would: "Del" is no beginning of "Delete".
    return at + n == text.size() || !std::isalnum(static_cast<unsigned char>(text[at + n]));
}

// Gives -1 for anything that is no hex digit, so callers must test for >= 0 before they compute
// with the result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowcaseAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Two digits even for small values, 11 becoming "0B", because nextKey accepts Scan-HH and \xHH
// only with both digits.
std::string hex2(uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", b);
    return s;
}

// The next key of a written sequence at pos: its bytes (one, or 0 and a
// scan code). False with a message for a key that cannot be read.
bool nextKey(const std::string& text, size_t& pos, std::string& key, std::string& error) {
    // Longest name first, so that F10 wins over F1.
    size_t bestLength = 0;
    // The position must lie inside the text. Names are tried before single characters, or "Left"
    // would be read as the typed keys L, e, f and t.
    for (const ScanName& s : ScanNames) {
        size_t n = std::strlen(s.name);
        if (n > bestLength && sameName(text, pos, s.name)) {
            bestLength = n;
            key = std::string(1, '\0') + static_cast<char>(s.scan);
        }
    }
    // The best length carries over from the first table, so a byte name replaces a scan name only
    // when it is longer.
    for (const ByteName& b : ByteNames) {
        size_t n = std::strlen(b.name);
        if (n > bestLength && sameName(text, pos, b.name)) {
            bestLength = n;
            key = std::string(1, static_cast<char>(b.byte));
        }
    }
    if (bestLength > 0) {
        pos += bestLength;
        return true;
    }
    // Reaches the scan codes that have no name. "Scan-4B" gives 0 and 4 * 16 + 11 = 75, the same
    // bytes as Left. Unlike the names above, the prefix must be written in exactly this case.
    if (text.compare(pos, 5, "Scan-") == 0 && pos + 7 <= text.size() && hexDigit(text[pos + 5]) >= 0 &&
        hexDigit(text[pos + 6]) >= 0) {
        key = std::string(1, '\0') + static_cast<char>(hexDigit(text[pos + 5]) * 16 + hexDigit(text[pos + 6]));
        pos += 7;
        return true;
    }
    char c = text[pos];
    if (c == '^') {
        if (pos + 1 >= text.size()) {
            error = "\"^\" at the end needs a letter after it (write \\^ for the character ^)";
            return false;
        }
        // Upper case first, so ^k and ^K are one key. The range 'A' to '_' is 65 to 95 and gives
        // the bytes 1 to 31: ^K is 75 - 64 = 11, ^[ is 27. ^@ is left out, as it would give the 0
        // that marks an extended key.
        unsigned char l = static_cast<unsigned char>(upcaseAscii(text[pos + 1]));
        if (l < 'A' || l > '_') {
            error = std::string("\"^") + text[pos + 1] + "\" is no control key (^A to ^Z, ^[ ^\\ ^] ^^ ^_)";
            return false;
        }
        key = std::string(1, static_cast<char>(l - 64));
        pos += 2;
        return true;
    }
    if (c == '\\') {
        // Both digits must be there: "\x1b" gives 1 * 16 + 11 = 27, the byte of Esc.
        if (pos + 3 < text.size() && text[pos + 1] == 'x' && hexDigit(text[pos + 2]) >= 0 && hexDigit(text[pos + 3]) >= 0) {
            uint8_t b = static_cast<uint8_t>(hexDigit(text[pos + 2]) * 16 + hexDigit(text[pos + 3]));
            // A single 0 would make the byte after it count as a scan code, both in the folding of
            // parseKeySequence and in oneKeyName.
            if (b == 0) {
                error = "\\x00 starts an extended key; name the key (Left, F1, Scan-HH) instead";
                return false;
            }
            key = std::string(1, static_cast<char>(b));
            pos += 4;
            return true;
        }
        // The two characters that have a meaning in this notation stand for themselves after a
        // backslash.
        if (pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '^')) {
            key = std::string(1, text[pos + 1]);
            pos += 2;
            return true;
        }
        error = "\"\\\" must be followed by xHH, \\ or ^";
        return false;
    }
    // Printable characters without the blank, which parseKeySequence skips as a separator; a blank
    // key is written Space.
    if (static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127) {
        key = std::string(1, c);
        ++pos;
        return true;
    }
    error = "a byte that is no key; write it as \\xHH";
    return false;
}

// Names the key at i and moves i past it, by two bytes for an extended key and one for the others.
// The caller's loop relies on i moving each time.
std::string oneKeyName(const std::string& stored, size_t& i) {
    uint8_t b = static_cast<uint8_t>(stored[i]);
    if (b == 0) {
        // A 0 as the last byte has no scan code after it, so i moves by one and nothing past the
        // end is read.
        if (i + 1 >= stored.size()) {
            ++i;
            return "\\x00";
        }
        uint8_t scan = static_cast<uint8_t>(stored[i + 1]);
        i += 2;
        for (const ScanName& s : ScanNames)
            if (s.scan == scan) return s.name;
        return "Scan-" + hex2(scan);
    }
    ++i;
    if (b == 27 || b == 127 || b == 32) {
        for (const ByteName& n : ByteNames)
            if (n.byte == b) return n.name;
    }
    // The reverse of the ^ notation: 17 + 64 = 81 gives "^Q".
    if (b < 32) return std::string("^") + static_cast<char>(b + 64);
    // Without the backslash, nextKey would take these two as the start of a control key or an
    // escape.
    if (b == '\\' || b == '^') return std::string("\\") + static_cast<char>(b);
    if (b < 127) return std::string(1, static_cast<char>(b));
    return "\\x" + hex2(b);
}

// A name made of letters (Left, Esc, Shift-F3) stands apart with blanks.
bool isWord(const std::string& name) { return name.size() > 1 && std::isalpha(static_cast<unsigned char>(name[0])); }

// A code without a command of its own is shown by its number alone, since commandInfo can give
// null.
std::string describeEntry(const KeyEntry& e) {
    const CommandInfo* c = commandInfo(e.code);
    return keySequenceName(e.keys) + " (code " + std::to_string(e.code) + (c ? ", " + std::string(c->name) : "") + ")";
}

// Rewrites the whole table from the list. An entry takes a length byte, its keys and a code byte,
// and one 0 ends the table: entries of 2 keys and 1 key need 1 + 4 + 3 = 8 bytes. The size is
// checked before the table is touched.
bool writeKeyTable(uint8_t* table, const std::vector<KeyEntry>& entries, std::string& error) {
    size_t bytes = 1;
    for (const KeyEntry& e : entries) bytes += e.keys.size() + 2;
    if (bytes > static_cast<size_t>(KeyTableRoom)) {
        error = "the key table would take " + std::to_string(bytes) + " bytes with its terminator; it has room for " +
                std::to_string(KeyTableRoom);
        return false;
    }
    // Starts out all zero, so the byte after the last entry is the terminator and nothing of a
    // longer old table stays behind it.
    uint8_t fresh[KeyTableRoom] = {};
    size_t at = 0;
    for (const KeyEntry& e : entries) {
        fresh[at++] = static_cast<uint8_t>(e.keys.size());
        for (char k : e.keys) fresh[at++] = static_cast<uint8_t>(k);
        fresh[at++] = e.code;
    }
    std::memcpy(table, fresh, sizeof fresh);
    return true;
}

// Command names are compared first and in exact case; otherwise the text must be a decimal number,
// or a hex one after 0x. A leading 0 alone does not change the base, so "013" is 13.
bool parseCode(const std::string& text, uint8_t& code, std::string& error) {
    for (const CommandInfo& c : Commands)
        if (text == c.name) {
            code = c.code;
            return true;
        }
    int base = 10;
    size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    int value = 0;
    // Empty text is refused here. Three digits at most keep the sum small, at worst 999 or 0xFFF =
    // 4095, so it cannot overflow before the test against 255.
    bool digits = start < text.size() && text.size() - start <= 3;
    for (size_t i = start; digits && i < text.size(); ++i) {
        int d = base == 16 ? hexDigit(text[i]) : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
        if (d < 0) digits = false;
        value = value * base + d;
    }
    if (!digits || value > 255) {
        error = "\"" + text + "\" is no command code (0 to 255) or command name";
        return false;
    }
    code = static_cast<uint8_t>(value);
    return true;
}

}  // namespace

// Collects the keys in a local string and sets the result only at the end, so a refused sequence
// leaves the caller's string alone.
bool parseKeySequence(const std::string& text, std::string& stored, std::string& error) {
    std::string keys;
    size_t pos = 0;
    while (pos < text.size()) {
        // Blanks only separate keys, so "^K ^Q" and "^K^Q" give the same bytes.
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
            continue;
        }
        std::string key;
        if (!nextKey(text, pos, key, error)) {
            error = "key sequence \"" + text + "\": " + error;
            return false;
        }
        keys += key;
    }
    if (keys.empty()) {
        error = "empty key sequence";
        return false;
    }
    // The limit counts bytes, not keys: two extended keys fill it, and "F1 F2 a" is refused with
    // 5.
    if (keys.size() > static_cast<size_t>(MaxKeySequence)) {
        error = "key sequence \"" + text + "\" has " + std::to_string(keys.size()) + " key bytes; at most " +
                std::to_string(MaxKeySequence) + " are matched (an extended key counts 2)";
        return false;
    }
    // What passes is 0 (an extended key), 1 to 31 and 127. Bytes from 128 up are refused as well,
    // also when written as \xHH.
    uint8_t first = static_cast<uint8_t>(keys[0]);
    if (first >= 32 && first != 127) {
        error = "key sequence \"" + text + "\" begins with a typed character, which the viewer ignores; begin with a control, "
                "extended or Ctrl-Backspace key";
        return false;
    }
    // Later keys are stored as the matcher sees them: folded, except the
    // scan code after a 0 byte.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i - 1] != 0) keys[i] = static_cast<char>(foldedKey(static_cast<uint8_t>(keys[i])));
    stored = keys;
    return true;
}

std::string keySequenceName(const std::string& stored) {
    std::string out;
    bool lastWord = false;
    for (size_t i = 0; i < stored.size();) {
        std::string name = oneKeyName(stored, i);
        bool word = isWord(name);
        // A blank goes in where either neighbour is a word: 0, 0x56, 0, 0x57 is shown as "Shift-F3
        // Shift-F4", while 11, 17 stays "^K^Q".
        if (!out.empty() && (word || lastWord)) out += ' ';
        out += name;
        lastWord = word;
    }
    return out;
}

// Walks from length byte to length byte until it meets a 0. On failure the list may already hold
// the entries read so far, so callers must not use it then.
bool readKeyTable(const uint8_t* table, std::vector<KeyEntry>& entries, std::string& error) {
    entries.clear();
    int at = 0;
    while (at < KeyTableRoom && table[at] != 0) {
        int length = table[at];
        if (length > MaxKeySequence) {
            error = "the key table entry at offset " + std::to_string(at) + " has " + std::to_string(length) +
                    " key bytes; 1 to " + std::to_string(MaxKeySequence) + " are allowed";
            return false;
        }
        // The entry's last byte is at + length + 1, and the byte after it must still be inside the
        // room for the next length or the terminator. Leaving the loop here keeps a nonzero byte
        // at this offset, which the test below reports.
        if (at + length + 2 >= KeyTableRoom) break;
        KeyEntry e;
        e.offset = at;
        e.keys.assign(reinterpret_cast<const char*>(table + at + 1), static_cast<size_t>(length));
        e.code = table[at + 1 + length];
        entries.push_back(e);
        at += length + 2;
    }
    if (at >= KeyTableRoom || table[at] != 0) {
        error = "the key table has no terminator within its " + std::to_string(KeyTableRoom) + " bytes";
        return false;
    }
    return true;
}

// Works on a list read from the table and writes it back only at the end, so each refusal leaves
// the table as it was. Both texts are parsed first, before the table is looked at.
bool bindKey(uint8_t* areas, const std::string& sequence, const std::string& codeText, std::string& error) {
    std::string keys;
    uint8_t code = 0;
    if (!parseKeySequence(sequence, keys, error) || !parseCode(codeText, code, error)) return false;
    uint8_t* table = areas + KeyTableOffset;
    std::vector<KeyEntry> entries;
    if (!readKeyTable(table, entries, error)) return false;
    KeyEntry* same = nullptr;
    for (KeyEntry& e : entries) {
        if (e.keys == keys) {
            // The search goes on after a match, so the remaining entries are still checked for
            // conflicts. If the same keys stand twice, the first entry gets the code.
            if (!same) same = &e;
            continue;
        }
        // Comparing over the shorter length finds a conflict in both directions: with ^K^Q bound,
        // both ^K and ^K^Q^A are refused, while ^K^S differs in its second byte and passes.
        size_t n = std::min(e.keys.size(), keys.size());
        if (e.keys.compare(0, n, keys, 0, n) != 0) continue;
        if (keys.size() < e.keys.size())
            error = "cannot bind " + keySequenceName(keys) + ": it is a beginning of " + describeEntry(e) +
                    ", which could then never be typed; unbind that first";
        else
            error = "cannot bind " + keySequenceName(keys) + ": " + describeEntry(e) +
                    " is a beginning of it, so it could never be typed; unbind that first";
        return false;
    }
    // The pointer into the list is still good, since nothing was added after it was taken. A new
    // code in an old entry needs no more room.
    if (same) {
        same->code = code;
    } else {
        KeyEntry e;
        e.keys = keys;
        e.code = code;
        entries.push_back(e);
    }
    std::string why;
    if (!writeKeyTable(table, entries, why)) {
        error = "cannot bind " + keySequenceName(keys) + ": " + why;
        return false;
    }
    return true;
}

// The sequence goes through the same parsing and folding as in bindKey, so "^K q" removes what
// "^K^Q" bound.
bool unbindKey(uint8_t* areas, const std::string& sequence, std::string& error) {
    std::string keys;
    if (!parseKeySequence(sequence, keys, error)) return false;
    uint8_t* table = areas + KeyTableOffset;
    std::vector<KeyEntry> entries;
    if (!readKeyTable(table, entries, error)) return false;
    // Takes out each entry with these keys, should the table hold them more than once, and keeps
    // the order of the others.
    auto gone = std::remove_if(entries.begin(), entries.end(), [&](const KeyEntry& e) { return e.keys == keys; });
    if (gone == entries.end()) {
        error = "cannot unbind " + keySequenceName(keys) + ": no entry of the key table holds it";
        return false;
    }
    entries.erase(gone, entries.end());
    // Writing the shorter list closes the gap and zeroes the freed bytes at the end.
    return writeKeyTable(table, entries, error);
}
