// The key decoder: any terminal bytes at any pace. The keys that come out
// are well formed PC keys; bytes of plain text (no Esc) come out as a model
// written here from the rules says; time passing before a sequence's
// deadline changes nothing; an escape sequence gives one key or none,
// never loose bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keydecode.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& in, const std::string& out) {
    std::fprintf(stderr, "key decoder fuzz: %s\n  in: ", what);
    for (unsigned char c : in) std::fprintf(stderr, "%02X ", c);
    std::fprintf(stderr, "\n  out:");
    for (unsigned char c : out) std::fprintf(stderr, " %02X", c);
    std::fputc('\n', stderr);
    std::abort();
}

// Scan codes an extended PC key can have on the keyboard: the cursor
// group and Ctrl with it, F1-F10 plain, with Shift, Ctrl and Alt, Alt with
// a letter, digit, '-' or '=', Shift-Tab and Ctrl-@.
bool knownScan(uint8_t s) {
    static const uint8_t cursor[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53,
                                     0x73, 0x74, 0x75, 0x76, 0x77, 0x84, 0x8D, 0x91, 0x92, 0x93};
    for (uint8_t c : cursor)
        if (c == s) return true;
    if (s >= 0x3B && s <= 0x44) return true;   // F1-F10
    if (s >= 0x54 && s <= 0x71) return true;   // Shift, Ctrl, Alt with F1-F10
    if ((s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) || (s >= 0x2C && s <= 0x32)) return true;  // Alt letters
    if (s >= 0x78 && s <= 0x83) return true;   // Alt digits, '-', '='
    return s == 0x0F || s == 0x03;
}

void checkWellFormed(const std::string& in, const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\0') continue;
        if (i + 1 >= out.size()) fault("a 0 byte without its scan code", in, out);
        if (!knownScan(static_cast<uint8_t>(out[i + 1]))) fault("a scan code no PC key has", in, out);
        ++i;
    }
}

// Plain text, one valid UTF-8 character after another and no Esc: ASCII
// as itself except NUL (Ctrl-@, 0 03) and Backspace (127 and ^H both PC
// 8); a character of the PC set's upper half as its byte; anything else
// dropped.
bool modelPlain(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == 0x1B) return false;
        if (c < 0x80) {
            if (c == 0) out += std::string("\0\x03", 2);
            else if (c == 0x7F || c == 0x08) out += '\x08';
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        int n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        if (n == 0 || i + n > in.size()) return false;
        char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (int k = 1; k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(in[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        static const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < shortest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        for (int b = 0x80; b < 0x100; ++b) {
            if (Cp437Glyphs[b] == cp) {
                out += static_cast<char>(b);
                break;
            }
        }
        i += n;
    }
    return true;
}

// Feeds the bytes `step` ms apart, with a look at the clock after each
// one when `look` is set (never past the deadline), then settles.
std::string decode(const std::string& in, int step, bool look, bool f11) {
    KeyDecoder d;
    d.shiftedFunctionKeysAsF11 = f11;
    std::string out;
    int64_t now = 1000;
    for (unsigned char c : in) {
        now += step;
        keyDecodeByte(d, c, now, out);
        if (look && keyDecodePending(d)) keyDecodeExpire(d, keyDecodeDeadline(d) - 1, out);
    }
    keyDecodeSettle(d, out);
    if (keyDecodePending(d)) fault("a sequence still pending after it was settled", in, out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int step = data[0] % 40;
    const bool f11 = (data[0] & 0x80) != 0;
    const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string out = decode(in, step, false, f11);
    checkWellFormed(in, out);
    if (decode(in, step, true, f11) != out) fault("a look at the clock before the deadline changed the keys", in, out);

    // A character's bytes come together from a terminal; bytes further
    // apart than the Esc time are not one character.
    std::string plain;
    if (step < EscTimeoutMs && modelPlain(in, plain) && out != plain)
        fault("plain text decoded otherwise than the model", in, plain);

    // The bytes as the parameters and final of one CSI and one SS3
    // sequence, arriving at once: one key or nothing.
    for (const char* intro : {"\x1b[", "\x1bO"}) {
        std::string seq = intro;
        for (size_t i = 0; i + 1 < in.size() && i < 12; ++i) seq += static_cast<char>(0x30 + static_cast<uint8_t>(in[i]) % 16);
        seq += static_cast<char>(0x40 + static_cast<uint8_t>(in.empty() ? 0 : in.back()) % 0x3F);
        std::string keys = decode(seq, 0, false, f11);
        checkWellFormed(seq, keys);
        bool oneKey = keys.empty() || (keys.size() == 2 && keys[0] == '\0') ||
                      (keys.size() == 1 && intro[1] == 'O' && std::string("0123456789\r*+-./").find(keys[0]) != std::string::npos);
        if (!oneKey) fault("an escape sequence gave loose bytes", seq, keys);
    }
    return 0;
}
