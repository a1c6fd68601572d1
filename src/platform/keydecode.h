// Terminal input to PC console keys: the bytes a terminal sends for a key
// (escape sequences, UTF-8 characters, control bytes) become the bytes the
// PC console gives for the same key. Pure: the caller feeds bytes with the
// time they arrived and collects the key bytes, so the 25 ms rule for a
// lone Esc can be tested without a terminal.
#pragma once

#include <cstdint>
#include <string>

// A lone Esc counts as the Esc key once this long passed with no further
// byte of a sequence.
constexpr int64_t EscTimeoutMs = 25;

// The glyph of each byte of the PC character set (code page 437), as shown.
extern const char32_t Cp437Glyphs[256];

enum class DecodeState : uint8_t { Ground, Esc, Csi, CsiBracket, Ss3, Utf8 };

struct KeyDecoder {
    DecodeState state = DecodeState::Ground;
    char params[16] = {};       // parameter and intermediate bytes of a sequence
    int paramLength = 0;
    bool paramOverflow = false; // the sequence is too long to be one we know
    char32_t codePoint = 0;     // UTF-8 character being collected
    int utf8Remaining = 0;
    int utf8Length = 0;
    bool utf8Discard = false;   // Alt with a non-ASCII character: dropped
    int64_t lastByteMs = 0;     // when the last byte of the pending sequence came
    // The Linux console and rxvt send Shift-F1 and Shift-F2 as the codes
    // of F11 and F12 (their Shift-F3 to Shift-F10 are F13 to F20).
    bool shiftedFunctionKeysAsF11 = false;
};

// Decodes one byte that arrived at nowMs, appending whole keys to out. A
// pending sequence older than EscTimeoutMs is settled first.
void keyDecodeByte(KeyDecoder& d, uint8_t byte, int64_t nowMs, std::string& out);
// Settles a pending sequence when EscTimeoutMs passed since its last byte:
// a lone Esc becomes 27, Esc O becomes Alt-O, anything else is dropped.
void keyDecodeExpire(KeyDecoder& d, int64_t nowMs, std::string& out);
// Bytes that were read at nowMs may have waited since before the last look
// found none: a pending sequence stays open for them, so that time nobody
// was reading cannot split a key's sequence in two.
void keyDecodeHold(KeyDecoder& d, int64_t nowMs);
// Settles a pending sequence now, whatever the time.
void keyDecodeSettle(KeyDecoder& d, std::string& out);
// True while bytes of an unfinished sequence wait.
bool keyDecodePending(const KeyDecoder& d);
// When a pending sequence is settled by keyDecodeExpire.
int64_t keyDecodeDeadline(const KeyDecoder& d);
