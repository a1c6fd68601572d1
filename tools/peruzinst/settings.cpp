// The installed values by name: how `show` prints them and how `set` reads
// a new value and checks it against its field before it touches a byte.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "install/commands.h"
#include "install/delivered.h"
#include "install/layout.h"
#include "platform/ascii.h"
#include "peruzinst/peruzinst.h"

namespace {

// Turns a block of raw installation bytes into readable name=value lines, and takes one such line
// back into the block. describeAreas reads the key table, the screen area and the main area out of
// the block, while applySetting changes one field of the last two; the key table is shown here but
// has no setting. The two directions pair up: escapedByte writes what unescape reads, and
// wordCharsText writes what parseWordChars reads, so a change to one form needs its partner
// changed too. No state is kept between calls, since everything lives in the caller's block. The
// order of settings can matter, because default-extension is checked against the separator stored
// at that moment.
constexpr const char* ColourNames[16] = {
    "black",    "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};

// What the viewer uses each attribute for; the other twelve are carried
// and unused.
const char* attributeRole(int entry) {
    switch (entry) {
    case 0: return "text rows";
    case 1: return "block, and control characters";
    case 2: return "status lines, marker digits, found text";
    case 3: return "message and prompt line";
    default: return "not used";
    }
}

std::string hex2(uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", b);
    return s;
}

// Gives 0 to 15 for a digit of either case and -1 for anything else, so callers test for a
// negative result before they use it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowcaseAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// ==== Written forms of values ====

// A byte as written in a value: printable characters as themselves, "\\"
// for the backslash, \t \r \n, and \xHH for the blank and every other byte.
std::string escapedByte(uint8_t b, const char* alsoEscaped = "") {
    if (b == '\\') return "\\\\";
    if (b == '\t') return "\\t";
    if (b == '\r') return "\\r";
    if (b == '\n') return "\\n";
    // The test b > 32 comes first because strchr also finds the terminating zero, so a zero byte
    // would otherwise count as listed in alsoEscaped.
    if (b > 32 && b < 127 && !std::strchr(alsoEscaped, b)) return std::string(1, static_cast<char>(b));
    // Reached for a printable character listed in alsoEscaped: with "-" listed, the hyphen is
    // written \- and cannot be taken for a range sign.
    if (b > 32 && b < 127) return std::string("\\") + static_cast<char>(b);
    return "\\x" + hex2(b);
}

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) out += escapedByte(static_cast<uint8_t>(c));
    return out;
}

// Reads the escapes of escapedByte back (a literal blank is taken too).
// marks records which bytes came from an escape, for the set syntax.
bool unescape(const std::string& text, std::string& out, std::string& error, std::vector<bool>* marks = nullptr) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool wasEscape = false;
        if (c == '\\') {
            wasEscape = true;
            if (i + 1 >= text.size()) {
                error = "a \"\\\" at the end stands for nothing (write \\\\ for a backslash)";
                return false;
            }
            char e = text[++i];
            if (e == 't') c = '\t';
            else if (e == 'r') c = '\r';
            else if (e == 'n') c = '\n';
            else if (e == 'x') {
                // At this point i stands on the x, so both digits must lie at i + 1 and i + 2. For
                // \x1F the result is 1 * 16 + 15 = 31, and i then moves on to the last digit.
                if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0) {
                    error = "\\x needs two hexadecimal digits";
                    return false;
                }
                c = static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
                i += 2;
            } else if (std::ispunct(static_cast<unsigned char>(e))) {
                c = e;
            } else {
                error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        out += c;
        if (marks) marks->push_back(wasEscape);
    }
    return true;
}

// The word characters as ranges: `"%0-9;?-Z_a-z|\x80-\xFE` as delivered.
std::string wordCharsText(const uint8_t* bits) {
    // Character c is bit c % 8 of byte c / 8, lowest bit first: "A" is 65, thus bit 1 of byte 8.
    // The bound makes 256 count as not set, which ends a run that reaches 255 before it reads past
    // the table.
    auto in = [&](int c) { return c < 256 && (bits[c / 8] >> (c % 8) & 1); };
    std::string out;
    for (int c = 0; c < 256;) {
        if (!in(c)) {
            ++c;
            continue;
        }
        int end = c;
        while (in(end + 1)) ++end;
        out += escapedByte(static_cast<uint8_t>(c), "-");
        if (end >= c + 2) out += "-";
        if (end >= c + 1) out += escapedByte(static_cast<uint8_t>(end), "-");
        c = end + 1;
    }
    return out;
}

// Takes off the escapes first and looks for ranges afterwards, so the ends of a range may be
// escapes themselves, as in \x80-\xFE. Bits is cleared only once the escapes have been read, and
// an empty text gives an empty set.
bool parseWordChars(const std::string& text, uint8_t bits[WordCharsSize], std::string& error) {
    std::string bytes;
    std::vector<bool> escapedAt;
    if (!unescape(text, bytes, error, &escapedAt)) return false;
    std::memset(bits, 0, WordCharsSize);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast to uint8_t keeps characters from 128 up positive; as negative values they would
        // index in front of the table.
        int from = static_cast<uint8_t>(bytes[i]);
        int to = from;
        // An unescaped "-" between two characters makes a range.
        if (i + 2 < bytes.size() && bytes[i + 1] == '-' && !escapedAt[i + 1]) {
            to = static_cast<uint8_t>(bytes[i + 2]);
            if (to < from) {
                error = "the range " + escapedByte(static_cast<uint8_t>(from)) + "-" + escapedByte(static_cast<uint8_t>(to)) +
                        " runs backwards";
                return false;
            }
            i += 2;
        }
        // The counter is an int, so a range ending at 255 still terminates; a uint8_t would wrap
        // round to 0.
        for (int c = from; c <= to; ++c) bits[c / 8] = static_cast<uint8_t>(bits[c / 8] | 1u << (c % 8));
    }
    return true;
}

// A field is a length byte followed by its characters, so the text needs no terminator and may
// contain zero bytes.
std::string fieldString(const uint8_t* field) { return std::string(reinterpret_cast<const char*>(field + 1), field[0]); }

// The caller must have checked that s fits in room: the length byte is taken from s unchecked,
// while the loop copies no more than room characters. The rest of the field is zeroed so that
// nothing of a longer old value stays behind. The field takes room + 1 bytes in all.
void putFieldString(uint8_t* field, const std::string& s, int room) {
    field[0] = static_cast<uint8_t>(s.size());
    for (int i = 0; i < room; ++i) field[1 + i] = i < static_cast<int>(s.size()) ? static_cast<uint8_t>(s[i]) : 0;
}

// The three named forms are the ones applySetting accepts; any other stored content is shown
// escaped.
std::string lineBreakText(const std::string& lb) {
    if (lb == "\r\n") return "crlf";
    if (lb == "\n") return "lf";
    if (lb == "\r") return "cr";
    return escaped(lb);
}

// Accepts one or two digits, bare, after 0x or before h, so 1F, 0x1F and 1Fh all give 31. Only one
// of the two marks is removed: 0x1Fh leaves three characters and is refused. The size limit also
// keeps v within a byte. On failure value is left alone.
bool parseHexByte(const std::string& text, uint8_t& value) {
    std::string t = text;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
    else if (t.size() > 1 && (t.back() == 'h' || t.back() == 'H')) t.pop_back();
    if (t.empty() || t.size() > 2) return false;
    int v = 0;
    for (char c : t) {
        if (hexDigit(c) < 0) return false;
        v = v * 16 + hexDigit(c);
    }
    value = static_cast<uint8_t>(v);
    return true;
}

bool parseFlag(const std::string& text, uint8_t& value) {
    if (text != "0" && text != "1") return false;
    value = static_cast<uint8_t>(text[0] - '0');
    return true;
}

// A name part: no blanks, controls, separators of paths or wildcards.
bool nameCharacter(uint8_t c) { return c > 32 && c < 127 && !std::strchr("\\/:?*\"<>|", c); }

// Notes line up 30 characters after the start of the setting; a longer setting still gets one
// blank, so the two never run together.
void line(std::ostringstream& out, const std::string& setting, const std::string& note) {
    out << "  " << setting;
    if (!note.empty()) {
        int pad = 30 - static_cast<int>(setting.size());
        out << std::string(static_cast<size_t>(pad > 1 ? pad : 1), ' ') << note;
    }
    out << '\n';
}

// Why a table entry can never be typed, as the matcher walks the table: an
// earlier entry of the same keys, or one that begins it or that it begins,
// decides first; a typed character outside a sequence is dropped. Empty
// when the entry can be typed.
std::string neverMatched(const std::vector<KeyEntry>& entries, size_t i) {
    const std::string& keys = entries[i].keys;
    uint8_t first = static_cast<uint8_t>(keys[0]);
    if (first >= 32 && first != 127) return "it begins with a typed character";
    for (size_t j = 0; j < i; ++j) {
        const std::string& earlier = entries[j].keys;
        // Comparing only the shorter length catches equal keys and a prefix in either direction
        // with one test. An earlier entry of one key thus hides each later sequence that starts
        // with that key, and an earlier long sequence hides a later one that is its beginning.
        size_t n = std::min(earlier.size(), keys.size());
        if (earlier.compare(0, n, keys, 0, n) == 0) return keySequenceName(earlier) + " above decides first";
    }
    return std::string();
}

}  // namespace

// The low four bits choose the foreground, bits 4 to 6 the background and bit 7 blinking. For 9E
// that is 14, 1 and set: "blinking yellow on blue". With three bits, the background can only be
// one of the first eight names.
std::string attributeColours(uint8_t attr) {
    std::string s = std::string(ColourNames[attr & 0x0F]) + " on " + ColourNames[attr >> 4 & 0x07];
    return attr & 0x80 ? "blinking " + s : s;
}

// As the monochrome adapter shows it: black on light grey reverse, black
// on black nothing, foreground 1 on black underlined, bit 3 bright.
std::string attributeMonoLook(uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = attr >> 4 & 0x07;
    std::string look;
    // Masking with 7 leaves out the bright bit, so 78 is reverse just like 70, and 08 is invisible
    // just like 00. Brightness is added only in the last branch: 09 gives "bright underline" and
    // 0F gives "bright".
    if (bg == 7 && (fg & 7) == 0) look = "reverse";
    else if (bg == 0 && (fg & 7) == 0) look = "invisible";
    else {
        look = (bg == 0 && (fg & 7) == 1) ? "underline" : "normal";
        if (fg & 8) look = look == "normal" ? "bright" : "bright " + look;
    }
    // Blinking is not mentioned for an invisible attribute, as there is nothing to see blink.
    return attr & 0x80 && look != "invisible" ? "blinking " + look : look;
}

// Only reads the block. The names and value forms printed for the screen and main areas are those
// applySetting takes, apart from the reserved values, so a printed setting can be edited and given
// back.
std::string describeAreas(const uint8_t* areas) {
    const uint8_t* screen = areas + ScreenAreaStart;
    const uint8_t* main = areas + MainAreaStart;
    std::ostringstream out;

    std::vector<KeyEntry> entries;
    std::string error;
    readKeyTable(areas + KeyTableOffset, entries, error);
    // The count starts at 1 for the terminator, and each entry adds its key bytes plus two more. A
    // single entry of two keys therefore makes 1 + 2 + 2 = 5.
    size_t used = 1;
    std::string abortKey = "^U (nothing is bound to code 192)";
    bool abortFound = false;
    for (const KeyEntry& e : entries) {
        used += e.keys.size() + 2;
        // Only the first entry with the abort code counts, and only the first key of its sequence
        // is shown; later bindings of the same code do not change the line.
        if (e.code == AbortCommandCode && !abortFound) {
            abortFound = true;
            abortKey = keySequenceName(e.keys.substr(0, 1)) + " (the first key bound to code 192)";
        }
    }
    out << "Key table: " << entries.size() << " entries in " << used << " of " << KeyTableRoom
        << " bytes with the terminator; abort key " << abortKey << "\n";
    out << "  keys              bytes          code  command\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const KeyEntry& e = entries[i];
        std::string name = keySequenceName(e.keys);
        std::string bytes;
        for (char k : e.keys) bytes += (bytes.empty() ? "" : " ") + hex2(static_cast<uint8_t>(k));
        const CommandInfo* c = commandInfo(e.code);
        char row[200];
        // The widths are minimums that keep the columns aligned, and snprintf cuts an overlong row
        // instead of writing past the buffer. The command text is added to the stream separately,
        // so it is not subject to that limit.
        std::snprintf(row, sizeof row, "  %-17s %-13s %4d  ", name.c_str(), bytes.c_str(), e.code);
        out << row << (c ? std::string(c->name) + ": " + std::string(c->action) : std::string("no action"));
        std::string never = neverMatched(entries, i);
        if (!never.empty()) out << " [never matched: " << never << "]";
        out << "\n";
    }

    out << "\nColour attributes (colour terminals)\n";
    for (int i = 0; i < AttrCount; ++i) {
        uint8_t a = screen[ColourAttrsOffset + i];
        char note[120];
        std::snprintf(note, sizeof note, "%-30s %s", attributeColours(a).c_str(), attributeRole(i));
        line(out, "colour." + std::to_string(i) + "=" + hex2(a), note);
    }
    out << "\nMonochrome attributes (terminals without colours, or NO_COLOR set)\n";
    for (int i = 0; i < AttrCount; ++i) {
        uint8_t a = screen[MonoAttrsOffset + i];
        char note[160];
        std::snprintf(note, sizeof note, "%-30s %-18s %s", attributeColours(a).c_str(), attributeMonoLook(a).c_str(),
                      attributeRole(i));
        line(out, "mono." + std::to_string(i) + "=" + hex2(a), note);
    }

    out << "\nScreen area\n";
    uint8_t retrace = screen[NoRetraceWaitOffset];
    line(out, "no-retrace-wait=" + std::to_string(retrace),
         retrace ? "never wait for display retrace" : "wait for display retrace where the adapter needs it");
    line(out, "default-file-name=" + escaped(fieldString(screen + DefaultFileNameOffset)), "name of a window without a file");
    line(out, "line-break=" + lineBreakText(fieldString(screen + LineBreakOffset)), "line break of new texts and files");
    line(out, "extension-separator=" + escapedByte(screen[ExtensionSeparatorOffset]), "between a name and its extension");
    line(out, "blank=" + escapedByte(screen[BlankOffset]), "fill character of lines, rows and answers");
    line(out, "word-chars=" + wordCharsText(screen + WordCharsOffset), "characters that make up words");
    line(out, "word-delimiters=" + escaped(fieldString(screen + WordDelimitersOffset)), "end a whole word for find");

    out << "\nMain area\n";
    std::string ext = fieldString(main + DefaultExtensionOffset);
    line(out, "default-extension=" + escaped(ext), ext.empty() ? "none: names are taken as typed" : "given to names typed without one");
    line(out, "insert-mode=" + std::to_string(main[InsertModeOffset]),
         main[InsertModeOffset] ? "new windows start in insert mode" : "new windows start in overwrite mode");
    // The word is stored low byte first: the bytes 34 12 in hexadecimal print as 4660.
    line(out, "reserved-word=" + std::to_string(main[ReservedWordOffset] | main[ReservedWordOffset + 1] << 8), "reserved, not settable");
    line(out, "reserved-byte=" + std::to_string(main[ReservedByteOffset]), "reserved, not settable");
    return out.str();
}

// Overwrites InstallationSize bytes at once, so areas must have that much room and changes made
// there before are lost.
void resetAreas(uint8_t* areas) { std::memcpy(areas, DeliveredAreas, InstallationSize); }

// Returns true once the field is written. On false, error holds the reason and the block is as it
// was, because each branch finishes its checks before it stores anything.
bool applySetting(uint8_t* areas, const std::string& setting, std::string& error) {
    // Splitting at the first equals sign lets the value contain more of them: word-delimiters=,=
    // sets a comma and an equals sign.
    size_t eq = setting.find('=');
    if (eq == std::string::npos) {
        error = "\"" + setting + "\" is not NAME=VALUE";
        return false;
    }
    std::string name = setting.substr(0, eq);
    std::string value = setting.substr(eq + 1);
    uint8_t* screen = areas + ScreenAreaStart;
    uint8_t* main = areas + MainAreaStart;
    auto refuse = [&](const std::string& why) {
        // The reason passed in may be error itself, as with unescape and parseWordChars. That
        // works because the whole new text is built before it is assigned.
        error = name + "=" + value + ": " + why;
        return false;
    };

    // colour.N and mono.N, N from 0 to 15.
    for (const char* set : {"colour.", "color.", "mono."}) {
        size_t n = std::strlen(set);
        if (name.compare(0, n, set) != 0) continue;
        std::string index = name.substr(n);
        // With at most two characters, checking the first and the last covers them all, so stoi
        // can neither throw nor overflow. Index 07 is accepted as 7, while 16 passes here and is
        // refused by the range check below.
        bool digits = !index.empty() && index.size() <= 2 && std::isdigit(static_cast<unsigned char>(index[0])) &&
                      std::isdigit(static_cast<unsigned char>(index.back()));
        int i = digits ? std::stoi(index) : -1;
        if (i < 0 || i >= AttrCount) return refuse("the attribute number must be 0 to 15");
        uint8_t attr = 0;
        if (!parseHexByte(value, attr)) return refuse("an attribute is two hexadecimal digits, 00 to FF");
        // Both spellings of colour start with c, so the first letter is enough to tell the
        // monochrome table from the colour table.
        screen[(set[0] == 'm' ? MonoAttrsOffset : ColourAttrsOffset) + i] = attr;
        return true;
    }

    uint8_t flag = 0;
    std::string text;
    if (name == "no-retrace-wait" || name == "insert-mode") {
        if (!parseFlag(value, flag)) return refuse("the value must be 0 or 1");
        (name == "insert-mode" ? main[InsertModeOffset] : screen[NoRetraceWaitOffset]) = flag;
        return true;
    }
    if (name == "line-break") {
        if (value == "crlf") text = "\r\n";
        else if (value == "lf") text = "\n";
        else if (value == "cr") text = "\r";
        else return refuse("the line break must be crlf, lf or cr");
        putFieldString(screen + LineBreakOffset, text, LineBreakMax);
        return true;
    }
    if (name == "word-chars") {
        // Parsed into a local table first, since parseWordChars clears and fills its target before
        // it may find a backward range; the stored set must survive that.
        uint8_t bits[WordCharsSize];
        if (!parseWordChars(value, bits, error)) return refuse(error);
        std::memcpy(screen + WordCharsOffset, bits, WordCharsSize);
        return true;
    }
    if (name == "default-file-name" || name == "word-delimiters" || name == "default-extension" ||
        name == "extension-separator" || name == "blank") {
        // Lengths are checked below on the unescaped text, so \x20 counts as one character and can
        // be given for blank.
        if (!unescape(value, text, error)) return refuse(error);
    }
    if (name == "default-file-name") {
        if (text.empty() || static_cast<int>(text.size()) > DefaultFileNameMax)
            return refuse("the default file name takes 1 to " + std::to_string(DefaultFileNameMax) + " characters");
        for (char c : text)
            if (!nameCharacter(static_cast<uint8_t>(c)))
                return refuse("a file name may not hold blanks, control characters or any of \\ / : ? * \" < > |");
        putFieldString(screen + DefaultFileNameOffset, text, DefaultFileNameMax);
        return true;
    }
    if (name == "word-delimiters") {
        // An empty list is allowed here, unlike an empty default file name.
        if (static_cast<int>(text.size()) > WordDelimitersMax)
            return refuse("at most " + std::to_string(WordDelimitersMax) + " word delimiters fit");
        putFieldString(screen + WordDelimitersOffset, text, WordDelimitersMax);
        return true;
    }
    if (name == "extension-separator" || name == "blank") {
        if (text.size() != 1) return refuse("the value is one character");
        screen[name == "blank" ? BlankOffset : ExtensionSeparatorOffset] = static_cast<uint8_t>(text[0]);
        return true;
    }
    if (name == "default-extension") {
        // As the viewer's own command takes it: without its separator, upper case.
        if (!text.empty() && static_cast<uint8_t>(text[0]) == screen[ExtensionSeparatorOffset]) text.erase(0, 1);
        if (static_cast<int>(text.size()) > DefaultExtensionMax)
            return refuse("an extension has at most " + std::to_string(DefaultExtensionMax) + " characters");
        // Changes only the local text, so a refusal halfway through leaves the stored extension
        // alone. A separator further inside, as in a.b, is refused.
        for (char& c : text) {
            if (!nameCharacter(static_cast<uint8_t>(c)) || static_cast<uint8_t>(c) == screen[ExtensionSeparatorOffset])
                return refuse("an extension may not hold blanks, dots, wildcards, control characters or any of \\ / : \" < > |");
            c = upcaseAscii(c);
        }
        putFieldString(main + DefaultExtensionOffset, text, DefaultExtensionMax);
        return true;
    }
    // These names appear in the output of describeAreas, so they get their own answer instead of
    // being called unknown.
    if (name == "reserved-word" || name == "reserved-byte") return refuse("reserved values are not set");
    error = "unknown name \"" + name + "\" (see peruzinst --help)";
    return false;
}
