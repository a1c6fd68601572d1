// Decoding of terminal input into PC console keys: control bytes, UTF-8
// characters of the PC character set, and the escape sequences of the
// common terminals (xterm and its kin, rxvt, the Linux console) for the
// cursor keys, Ins, Del and F1-F10 with Shift, Ctrl and Alt.
#include "platform/keydecode.h"

#include <cstring>

#include "platform/ascii.h"

const char32_t Cp437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

// PC scan codes of the keys a sequence can stand for.
enum class Key : uint8_t { None, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 };

struct ScanPair {
    uint8_t plain;
    uint8_t ctrl;
};

ScanPair scanOf(Key key) {
    switch (key) {
    case Key::Up: return {0x48, 0x8D};
    case Key::Down: return {0x50, 0x91};
    case Key::Left: return {0x4B, 0x73};
    case Key::Right: return {0x4D, 0x74};
    case Key::Home: return {0x47, 0x77};
    case Key::End: return {0x4F, 0x75};
    case Key::PgUp: return {0x49, 0x84};
    case Key::PgDn: return {0x51, 0x76};
    case Key::Ins: return {0x52, 0x92};
    case Key::Del: return {0x53, 0x93};
    default: return {0, 0};
    }
}

// Modifier bits as the terminals send them: parameter value - 1.
constexpr int ModShift = 1;
constexpr int ModAlt = 2;
constexpr int ModCtrl = 4;
constexpr int ModMeta = 8;

void putExtended(std::string& out, uint8_t scan) {
    out.push_back('\0');
    out.push_back(static_cast<char>(scan));
}

// A cursor-group key: Ctrl gives the PC's Ctrl code, Shift changes nothing
// (as on the PC's grey keys), Alt and Meta have no PC code and drop it.
void putCursorKey(std::string& out, Key key, int mods) {
    if (mods & (ModAlt | ModMeta)) return;
    ScanPair scan = scanOf(key);
    putExtended(out, (mods & ModCtrl) ? scan.ctrl : scan.plain);
}

// F1..F10 with Alt, Ctrl or Shift, in that order of precedence.
void putFunctionKey(std::string& out, int number, int mods) {
    if (number < 1 || number > 10 || (mods & ModMeta)) return;
    int base = (mods & ModAlt) ? 0x68 : (mods & ModCtrl) ? 0x5E : (mods & ModShift) ? 0x54 : 0x3B;
    putExtended(out, static_cast<uint8_t>(base + number - 1));
}

// The Alt scan codes of letters, digits, '-' and '='; 0 when none.
uint8_t altScan(uint8_t c) {
    static const char letters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    c = static_cast<uint8_t>(lowcaseAscii(static_cast<char>(c)));
    if (c >= 'a' && c <= 'z') {
        for (int i = 0; i < static_cast<int>(sizeof letters) - 1; ++i)
            if (letters[i] == static_cast<char>(c)) return static_cast<uint8_t>(0x10 + i);
        return 0;
    }
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + c - '1');
    if (c == '0') return 0x81;
    if (c == '-') return 0x82;
    if (c == '=') return 0x83;
    return 0;
}

// Splits "n;m" into its numbers; false for any other parameter form
// (private markers, sub-parameters, intermediates, more than two numbers).
bool parseParams(const KeyDecoder& d, int& first, int& second) {
    first = -1;
    second = -1;
    int* current = &first;
    for (int i = 0; i < d.paramLength; ++i) {
        char c = d.params[i];
        if (c >= '0' && c <= '9') {
            if (*current < 0) *current = 0;
            if (*current < 1000) *current = *current * 10 + (c - '0');
        } else if (c == ';' && current == &first) {
            current = &second;
        } else {
            return false;
        }
    }
    return true;
}

int modsOf(int param) { return param >= 2 ? param - 1 : 0; }

Key letterKey(char final) {
    switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    default: return Key::None;
    }
}

// CSI n ~ (and rxvt's $ ^ @ finals for Shift, Ctrl, Ctrl-Shift).
void decodeTilde(const KeyDecoder& d, std::string& out, int number, int mods) {
    switch (number) {
    case 1: case 7: putCursorKey(out, Key::Home, mods); return;
    case 2: putCursorKey(out, Key::Ins, mods); return;
    case 3: putCursorKey(out, Key::Del, mods); return;
    case 4: case 8: putCursorKey(out, Key::End, mods); return;
    case 5: putCursorKey(out, Key::PgUp, mods); return;
    case 6: putCursorKey(out, Key::PgDn, mods); return;
    default: break;
    }
    // F1-F5 are 11-15, F6-F10 17-21; rxvt and the Linux console send
    // Shift-F3..F10 as 25, 26, 28, 29, 31-34.
    static const int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int i = 0; i < 10; ++i)
        if (fkeys[i] == number) return putFunctionKey(out, i + 1, mods);
    static const int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (shifted[i] == number) return putFunctionKey(out, i + 3, mods | ModShift);
    // F11 and F12 have no PC key, except where they are Shift-F1 and Shift-F2.
    if (d.shiftedFunctionKeysAsF11 && (number == 23 || number == 24))
        putFunctionKey(out, number - 22, mods | ModShift);
}

void decodeCsi(const KeyDecoder& d, char final, std::string& out) {
    int first = 0;
    int second = 0;
    if (d.paramOverflow || !parseParams(d, first, second)) return;
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        int mods = modsOf(second);
        if (final == '$') mods |= ModShift;
        if (final == '^') mods |= ModCtrl;
        if (final == '@') mods |= ModCtrl | ModShift;
        decodeTilde(d, out, first, mods);
        return;
    }
    if (first > 1) return;  // a count before a letter final is no key
    int mods = modsOf(second);
    Key key = letterKey(final);
    if (key != Key::None) return putCursorKey(out, key, mods);
    if (final >= 'P' && final <= 'S') return putFunctionKey(out, final - 'P' + 1, mods);
    if (final >= 'a' && final <= 'd' && d.paramLength == 0)  // rxvt Shift-arrows
        return putCursorKey(out, letterKey(upcaseAscii(static_cast<char>(final))), 0);
    if (final == 'Z' && d.paramLength == 0) putExtended(out, 0x0F);  // Shift-Tab
}

void decodeSs3(const KeyDecoder& d, char final, std::string& out) {
    int first = 0;
    int second = 0;
    if (d.paramOverflow || !parseParams(d, first, second)) return;
    // Some terminals send the modifier alone: ESC O 5 A.
    int mods = modsOf(second >= 0 ? second : first);
    Key key = letterKey(final);
    if (key != Key::None) return putCursorKey(out, key, mods);
    if (final >= 'P' && final <= 'S') return putFunctionKey(out, final - 'P' + 1, mods);
    if (d.paramLength != 0) return;
    if (final >= 'a' && final <= 'd')  // rxvt Ctrl-arrows
        return putCursorKey(out, letterKey(upcaseAscii(static_cast<char>(final))), ModCtrl);
    // The keypad in application mode.
    if (final >= 'p' && final <= 'y') return out.push_back(static_cast<char>('0' + final - 'p'));
    switch (final) {
    case 'M': out.push_back('\r'); return;
    case 'j': out.push_back('*'); return;
    case 'k': out.push_back('+'); return;
    case 'm': out.push_back('-'); return;
    case 'n': out.push_back('.'); return;
    case 'o': out.push_back('/'); return;
    default: return;
    }
}

// The PC character of a Unicode character typed; 0 when the PC character
// set has none. Only the upper half counts: the glyphs of the control
// codes stand for keys of their own on the PC (^A, Ctrl-Backspace).
uint8_t pcCharOf(char32_t cp) {
    for (int b = 0x80; b < 0x100; ++b)
        if (Cp437Glyphs[b] == cp) return static_cast<uint8_t>(b);
    return 0;
}

void startParams(KeyDecoder& d, DecodeState state) {
    d.state = state;
    d.paramLength = 0;
    d.paramOverflow = false;
}

void addParam(KeyDecoder& d, uint8_t byte) {
    if (d.paramLength < static_cast<int>(sizeof d.params)) d.params[d.paramLength++] = static_cast<char>(byte);
    else d.paramOverflow = true;
}

void startUtf8(KeyDecoder& d, uint8_t byte, bool discard) {
    d.state = DecodeState::Utf8;
    d.utf8Discard = discard;
    if (byte >= 0xC2 && byte <= 0xDF) {
        d.codePoint = byte & 0x1F;
        d.utf8Length = 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.codePoint = byte & 0x0F;
        d.utf8Length = 3;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.codePoint = byte & 0x07;
        d.utf8Length = 4;
    } else {
        d.state = DecodeState::Ground;  // a stray or invalid byte
        return;
    }
    d.utf8Remaining = d.utf8Length - 1;
}

void decodeGround(KeyDecoder& d, uint8_t byte, std::string& out) {
    if (byte == 0x1B) {
        d.state = DecodeState::Esc;
    } else if (byte == 0x00) {
        putExtended(out, 0x03);  // Ctrl-@ (Ctrl-Space): the PC's extended code 3
    } else if (byte == 0x7F) {
        // The terminal's Backspace; its ^H (byte 8) stays 8, as on the PC,
        // where Backspace and Ctrl-H give the same byte.
        out.push_back('\x08');
    } else if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
    } else {
        startUtf8(d, byte, false);
    }
}

}  // namespace

bool keyDecodePending(const KeyDecoder& d) { return d.state != DecodeState::Ground; }

int64_t keyDecodeDeadline(const KeyDecoder& d) { return d.lastByteMs + EscTimeoutMs; }

void keyDecodeHold(KeyDecoder& d, int64_t nowMs) {
    if (keyDecodePending(d) && nowMs > d.lastByteMs) d.lastByteMs = nowMs;
}

void keyDecodeSettle(KeyDecoder& d, std::string& out) {
    if (d.state == DecodeState::Esc) out.push_back('\x1B');
    if (d.state == DecodeState::Ss3 && d.paramLength == 0) putExtended(out, altScan('o'));
    d.state = DecodeState::Ground;
}

void keyDecodeExpire(KeyDecoder& d, int64_t nowMs, std::string& out) {
    if (keyDecodePending(d) && nowMs >= keyDecodeDeadline(d)) keyDecodeSettle(d, out);
}

void keyDecodeByte(KeyDecoder& d, uint8_t byte, int64_t nowMs, std::string& out) {
    keyDecodeExpire(d, nowMs, out);
    d.lastByteMs = nowMs;
    switch (d.state) {
    case DecodeState::Ground:
        decodeGround(d, byte, out);
        return;
    case DecodeState::Esc:
        if (byte == '[') {
            startParams(d, DecodeState::Csi);
        } else if (byte == 'O') {
            startParams(d, DecodeState::Ss3);
        } else if (byte == 0x1B) {
            out.push_back('\x1B');  // Esc Esc: the first is a key, the second may start a sequence
        } else if (uint8_t scan = altScan(byte); scan != 0) {
            putExtended(out, scan);
            d.state = DecodeState::Ground;
        } else if (byte >= 0x80) {
            startUtf8(d, byte, true);  // Alt with a non-ASCII character
        } else {
            d.state = DecodeState::Ground;  // Alt with anything else: no PC key
        }
        return;
    case DecodeState::Csi:
        if (byte == '[' && d.paramLength == 0) {
            d.state = DecodeState::CsiBracket;
        } else if (byte >= 0x20 && byte <= 0x3F) {
            addParam(d, byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            d.state = DecodeState::Ground;
            decodeCsi(d, static_cast<char>(byte), out);
        } else {
            d.state = DecodeState::Ground;  // broken off: dropped, the byte starts afresh
            decodeGround(d, byte, out);
        }
        return;
    case DecodeState::CsiBracket:  // the Linux console's F1-F5: ESC [ [ A..E
        d.state = DecodeState::Ground;
        if (byte >= 'A' && byte <= 'E') putFunctionKey(out, byte - 'A' + 1, 0);
        else if (byte < 0x20 || byte > 0x7E) decodeGround(d, byte, out);
        return;
    case DecodeState::Ss3:
        if (byte >= 0x30 && byte <= 0x3F) {
            addParam(d, byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            d.state = DecodeState::Ground;
            decodeSs3(d, static_cast<char>(byte), out);
        } else {
            if (d.paramLength == 0) putExtended(out, altScan('o'));  // it was Alt-O
            d.state = DecodeState::Ground;
            decodeGround(d, byte, out);
        }
        return;
    case DecodeState::Utf8:
        if (byte < 0x80 || byte > 0xBF) {
            d.state = DecodeState::Ground;  // cut short: dropped
            decodeGround(d, byte, out);
            return;
        }
        d.codePoint = d.codePoint << 6 | (byte & 0x3F);
        if (--d.utf8Remaining > 0) return;
        d.state = DecodeState::Ground;
        {
            static const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
            bool valid = d.codePoint >= shortest[d.utf8Length] && d.codePoint <= 0x10FFFF &&
                         (d.codePoint < 0xD800 || d.codePoint > 0xDFFF);
            uint8_t pc = valid && !d.utf8Discard ? pcCharOf(d.codePoint) : 0;
            if (pc != 0) out.push_back(static_cast<char>(pc));
        }
        return;
    }
}
