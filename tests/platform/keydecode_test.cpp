// Terminal bytes to PC key bytes: the sequences of the common terminals, the
// control bytes that change meaning, UTF-8 characters, unknown and broken
// sequences, and the 25 ms rule for a lone Esc.
#include <gtest/gtest.h>

#include <string>

#include "platform/keydecode.h"

namespace {

// Feeds bytes to a KeyDecoder and compares the key bytes it appends to an output string. The time
// is a number the tests pass in, so nothing sleeps and timeouts are exact. A table checks the
// translation with the clock standing at 0, later tests move the clock between bytes, and the last
// one checks the glyph table without a decoder. Expected extended keys are a zero byte followed by
// a code, so ext(0x48) is the two bytes 00 48.
std::string ext(unsigned scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// All bytes at one moment, then whatever is still pending settled.
std::string decodeAll(const std::string& bytes) {
    KeyDecoder d;
    std::string out;
    // The time stays 0 for every byte, so no timeout can split a sequence here; only the bytes
    // themselves or the settling below end one.
    for (char c : bytes) keyDecodeByte(d, static_cast<uint8_t>(c), 0, out);
    // Without this, input that could still grow would yield nothing: a lone Esc, or Esc O, which
    // is Alt-O only once no SS3 letter can follow.
    keyDecodeSettle(d, out);
    return out;
}

struct DecodeCase {
    const char* name;
    // Both sides are std::string because zero bytes occur in them: Ctrl-Space arrives as 00, and
    // extended keys begin with 00. A plain literal would end at that byte, hence std::string(1,
    // '\0') in its row.
    std::string bytes;
    std::string keys;
};

TEST(KeyDecode, TableOfSequences) {
    // In "\x1B[1;5A" the 5 after the semicolon means Ctrl, 2 means Shift and 3 Alt, so it gives
    // ext(0x8D) where a plain Up gives ext(0x48). Literals are split, as in "\x1B" "1", because a
    // hex escape swallows every hex digit after it. Letters after dropped input show that decoding
    // resumes at the right byte. E0 80 A9 is an overlong form of ")", which must not come out as
    // that character.
    const DecodeCase cases[] = {
        {"plain text", "aZ9 ~", "aZ9 ~"},
        {"Enter stays 13", "\r", "\r"},
        {"lone LF stays 10", "\n", "\n"},
        {"Ctrl-C, Ctrl-Z, Ctrl-\\ as bytes", "\x03\x1A\x1C", "\x03\x1A\x1C"},
        {"terminal Backspace is PC 8", "\x7F", "\x08"},
        {"terminal ^H is PC 8 as well", "\x08", "\x08"},
        {"Ctrl-Space is extended 3", std::string(1, '\0'), ext(0x03)},
        {"CSI arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", ext(0x48) + ext(0x50) + ext(0x4D) + ext(0x4B)},
        {"SS3 arrows", "\x1BOA\x1BOB\x1BOC\x1BOD", ext(0x48) + ext(0x50) + ext(0x4D) + ext(0x4B)},
        {"Home End letter forms", "\x1B[H\x1B[F\x1BOH\x1BOF", ext(0x47) + ext(0x4F) + ext(0x47) + ext(0x4F)},
        {"Home End tilde forms", "\x1B[1~\x1B[4~\x1B[7~\x1B[8~", ext(0x47) + ext(0x4F) + ext(0x47) + ext(0x4F)},
        {"Ins Del PgUp PgDn", "\x1B[2~\x1B[3~\x1B[5~\x1B[6~", ext(0x52) + ext(0x53) + ext(0x49) + ext(0x51)},
        {"Ctrl arrows", "\x1B[1;5A\x1B[1;5B\x1B[1;5C\x1B[1;5D", ext(0x8D) + ext(0x91) + ext(0x74) + ext(0x73)},
        {"Ctrl Home End", "\x1B[1;5H\x1B[1;5F", ext(0x77) + ext(0x75)},
        {"Ctrl PgUp PgDn Ins Del", "\x1B[5;5~\x1B[6;5~\x1B[2;5~\x1B[3;5~", ext(0x84) + ext(0x76) + ext(0x92) + ext(0x93)},
        {"Shift arrow is the plain arrow", "\x1B[1;2A", ext(0x48)},
        {"Alt arrow has no PC key", "\x1B[1;3A", ""},
        {"rxvt Ctrl and Shift arrows", "\x1BOa\x1B[d", ext(0x8D) + ext(0x4B)},
        {"rxvt Ctrl-Home", "\x1B[7^", ext(0x77)},
        {"old xterm modifier in SS3", "\x1BO5C", ext(0x74)},
        {"F1-F4 SS3", "\x1BOP\x1BOQ\x1BOR\x1BOS", ext(0x3B) + ext(0x3C) + ext(0x3D) + ext(0x3E)},
        {"F1 F5 F6 F10 tilde", "\x1B[11~\x1B[15~\x1B[17~\x1B[21~", ext(0x3B) + ext(0x3F) + ext(0x40) + ext(0x44)},
        {"Linux console F1 F5", "\x1B[[A\x1B[[E", ext(0x3B) + ext(0x3F)},
        {"Shift-F1 Shift-F10", "\x1B[1;2P\x1B[21;2~", ext(0x54) + ext(0x5D)},
        {"rxvt Shift-F3 Shift-F10", "\x1B[25~\x1B[34~", ext(0x56) + ext(0x5D)},
        {"Ctrl-F1 Ctrl-F10", "\x1B[1;5P\x1B[21;5~", ext(0x5E) + ext(0x67)},
        {"rxvt Ctrl-F2", "\x1B[12^", ext(0x5F)},
        {"Alt-F1", "\x1B[1;3P", ext(0x68)},
        {"F11 F12 have no PC key", "\x1B[23~\x1B[24~", ""},
        {"Alt letters and digits", "\x1Bx\x1BQ\x1B" "1\x1B" "0\x1Bm", ext(0x2D) + ext(0x10) + ext(0x78) + ext(0x81) + ext(0x32)},
        {"Alt-O alone at the end", "\x1BO", ext(0x18)},
        {"Alt-O before a key", "\x1BO\x1B[A", ext(0x18) + ext(0x48)},
        {"Shift-Tab", "\x1B[Z", ext(0x0F)},
        {"lone Esc at the end", "\x1B", "\x1B"},
        {"Esc Esc", "\x1B\x1B", "\x1B\x1B"},
        {"Esc before a sequence", "\x1B\x1B[B", "\x1B" + ext(0x50)},
        {"Alt with punctuation dropped", "\x1B.a", "a"},
        {"unknown CSI dropped whole", "\x1B[99~a\x1B[?1;2cb\x1B[1;5Xc", "abc"},
        {"mouse report dropped whole", "\x1B[<0;10;20Md", "d"},
        {"CSI broken by a control byte", "\x1B[1\rz", "\rz"},
        {"overlong CSI dropped", "\x1B[" + std::string(100, '1') + "~q", "q"},
        {"UTF-8 in the PC set", "\xC3\xA9\xE2\x94\x82\xC2\xA0", "\x82\xB3\xFF"},
        {"UTF-8 outside the PC set dropped", "\xE2\x82\xAC" "a\xF0\x9F\x98\x80" "b", "ab"},
        {"control glyphs are not keys", "\xE2\x98\xBA\xE2\x8C\x82", ""},
        {"broken UTF-8 dropped", "\xC3" "a\xA9" "b\xFF" "c", "abc"},
        {"overlong UTF-8 dropped", "\xE0\x80\xA9z", "z"},
        {"Alt with a non-ASCII character dropped", "\x1B\xC3\xA9x", "x"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.bytes), c.keys);
    }
}

TEST(KeyDecode, LoneEscWaitsForTheTimeout) {
    KeyDecoder d;
    std::string out;
    keyDecodeByte(d, 0x1B, 1000, out);
    EXPECT_TRUE(keyDecodePending(d));
    // The deadline is a point in time, not a duration: with 25 ms it is 1025. The two calls below
    // show that the limit is inclusive: nothing at 1024, the Esc at 1025.
    EXPECT_EQ(keyDecodeDeadline(d), 1000 + EscTimeoutMs);
    keyDecodeExpire(d, 1000 + EscTimeoutMs - 1, out);
    EXPECT_EQ(out, "");
    keyDecodeExpire(d, 1000 + EscTimeoutMs, out);
    EXPECT_EQ(out, "\x1B");
    EXPECT_FALSE(keyDecodePending(d));
}

// The wait restarts with each byte. The whole sequence takes 60 ms, so a limit counted from the
// Esc alone would break it up.
TEST(KeyDecode, SequenceBytesWithinTheTimeoutStayOneKey) {
    KeyDecoder d;
    std::string out;
    keyDecodeByte(d, 0x1B, 0, out);
    keyDecodeByte(d, '[', 20, out);
    keyDecodeByte(d, '1', 40, out);  // each byte within 25 ms of the one before
    keyDecodeByte(d, '~', 60, out);
    EXPECT_EQ(out, ext(0x47));
}

TEST(KeyDecode, ByteAfterTheTimeoutFollowsAnEsc) {
    KeyDecoder d;
    std::string out;
    keyDecodeByte(d, 0x1B, 0, out);
    // Nothing calls keyDecodeExpire in between, so keyDecodeByte must itself notice the 30 ms gap
    // and emit the Esc first. Within the limit the same two bytes would be Alt-X, ext(0x2D).
    keyDecodeByte(d, 'x', 30, out);
    EXPECT_EQ(out, "\x1Bx");

    // A sequence cut off by the timeout is dropped; what follows is fresh.
    out.clear();
    keyDecodeByte(d, 0x1B, 100, out);
    keyDecodeByte(d, '[', 101, out);
    // It comes 99 ms after the '['. In time it would have completed an Up arrow, ext(0x48); now it
    // is a plain letter, and the stale Esc is not emitted either.
    keyDecodeByte(d, 'A', 200, out);
    EXPECT_EQ(out, "A");
}

// Bytes read late, after the program was busy, still complete the sequence
// that was pending when it last looked.
TEST(KeyDecode, HeldSequenceIsNotSplitByTimeNobodyRead) {
    KeyDecoder d;
    std::string out;
    keyDecodeByte(d, 0x1B, 0, out);
    // The hold moves the wait forward to 100. Without it the '[' would come 100 ms after the Esc,
    // past the limit, and the output would be Esc, '[' and 'A' as separate keys.
    keyDecodeHold(d, 100);
    keyDecodeByte(d, '[', 100, out);
    keyDecodeByte(d, 'A', 100, out);
    EXPECT_EQ(out, ext(0x48));
    // Held or not, a lone Esc still times out when nothing follows.
    keyDecodeByte(d, 0x1B, 200, out);
    keyDecodeHold(d, 210);
    // A full timeout is counted from the hold at 210, not from the Esc at 200.
    keyDecodeExpire(d, 210 + EscTimeoutMs, out);
    // The output was not cleared, so the arrow from the first half still stands before the Esc.
    EXPECT_EQ(out, ext(0x48) + "\x1B");
}

TEST(KeyDecode, ShiftedFunctionKeysAsF11OnTheLinuxConsole) {
    KeyDecoder d;
    // Set before any byte is fed. With it 23~ and 24~ become Shift-F1 and Shift-F2; without it
    // they are F11 and F12, which give no key.
    d.shiftedFunctionKeysAsF11 = true;
    std::string out;
    // No settling is needed, since the final '~' or '^' completes each sequence.
    for (char c : std::string("\x1B[23~\x1B[24~\x1B[25~\x1B[23^")) keyDecodeByte(d, static_cast<uint8_t>(c), 0, out);
    EXPECT_EQ(out, ext(0x54) + ext(0x55) + ext(0x56) + ext(0x5E));  // Ctrl wins over Shift
}

TEST(KeyDecode, CodePageTableHasTheKnownGlyphs) {
    EXPECT_EQ(Cp437Glyphs[0x01], U'\u263A');
    EXPECT_EQ(Cp437Glyphs[0x18], U'\u2191');
    EXPECT_EQ(Cp437Glyphs[0x7F], U'\u2302');
    EXPECT_EQ(Cp437Glyphs[0xB3], U'\u2502');
    EXPECT_EQ(Cp437Glyphs[0xC9], U'\u2554');
    EXPECT_EQ(Cp437Glyphs[0xE1], U'\u00DF');
    EXPECT_EQ(Cp437Glyphs[0xFE], U'\u25A0');
    // The loop stops before 0x7F, whose entry is the glyph U+2302 checked above rather than the
    // character of the same number.
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(Cp437Glyphs[b], static_cast<char32_t>(b));
    // Every upper-half byte has a glyph of its own.
    for (int a = 0x80; a < 0x100; ++a)
        for (int b = a + 1; b < 0x100; ++b) ASSERT_NE(Cp437Glyphs[a], Cp437Glyphs[b]) << a << " " << b;
}

}  // namespace
