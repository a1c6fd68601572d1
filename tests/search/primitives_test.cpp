// Text primitives: case folding and the forward and backward searches at
// the edges of their ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "search/primitives.h"

namespace {

// A buffer addressed from 1: position p holds s[p - 1].
std::vector<uint8_t> positions(const std::string& s) {
    std::vector<uint8_t> b(s.size() + 2, 0);
    std::memcpy(b.data() + 1, s.data(), s.size());
    return b;
}

TEST(CaseFolding, AsciiLettersOnly) {
    std::string s = "abz AZ 09 {`} \x84\xe1";
    upcaseString(s);
    EXPECT_EQ(s, "ABZ AZ 09 {`} \x84\xe1");

    std::vector<uint8_t> b = positions("xyz");
    b[0] = 'q';
    upcaseBytes(b.data(), 2);
    EXPECT_EQ(b[0], 'q');  // position 0 is not part of the buffer
    EXPECT_EQ(b[1], 'X');
    EXPECT_EQ(b[2], 'Y');
    EXPECT_EQ(b[3], 'z');
    upcaseBytes(b.data(), 0);
    EXPECT_EQ(b[3], 'z');

    EXPECT_EQ(upcased("Notes-2024.txt"), "NOTES-2024.TXT");
    EXPECT_EQ(lowcased("NOTES-2024.TXT \x8e"), "notes-2024.txt \x8e");
    EXPECT_EQ(upcaseAscii('\xe1'), '\xe1');
}

TEST(CaseFolding, WildcardsAreQuestionMarkAndStar) {
    EXPECT_TRUE(holdsWildcard("*.TXT"));
    EXPECT_TRUE(holdsWildcard("A?C"));
    EXPECT_FALSE(holdsWildcard("C:\\NOTES.TXT"));
    EXPECT_FALSE(holdsWildcard(""));
}

TEST(PatternSearch, Forward) {
    struct Case {
        const char* text;
        int first, last;
        const char* pattern;
        int found;
    } cases[] = {
        {"abcabc", 1, 6, "bc", 2},
        {"abcabc", 3, 6, "bc", 5},
        {"abcabc", 1, 6, "", 0},
        {"abcabc", 1, 6, "abcabcx", 0},  // longer than the range
        {"abcabc", 1, 4, "bc", 2},
        {"abcabc", 3, 5, "bc", 0},       // would end one past the last position
        {"abcabc", 3, 6, "abc", 4},
        {"abcabc", 1, 6, "c", 3},
        {"abcabc", 6, 6, "c", 6},
        {"abcabc", 7, 6, "c", 0},        // an empty range
        {"aaab", 1, 4, "aab", 2},        // a false start before the match
        {"ab\r\r\n", 1, 5, "\r\n", 4},
        {"xyz", 1, 3, "xyz", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.first << ".." << c.last << " " << c.pattern);
        std::vector<uint8_t> b = positions(c.text);
        EXPECT_EQ(findForward(b.data(), c.first, c.last, c.pattern), c.found);
    }
}

TEST(PatternSearch, Backward) {
    struct Case {
        const char* text;
        int last;
        const char* pattern;
        int found;
    } cases[] = {
        {"abcabc", 6, "bc", 5},
        {"abcabc", 5, "bc", 2},   // a match must end at or before last
        {"abcabc", 6, "", 0},
        {"abcabc", 2, "abc", 0},  // last = L - 1
        {"abcabc", 3, "abc", 1},  // at positions 1 .. L with last = L
        {"abcabc", 6, "a", 4},
        {"abcabc", 1, "a", 1},
        {"abcabc", 0, "a", 0},
        {"baaa", 4, "baa", 1},
        {"abcabc", 6, "abd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " ..." << c.last << " " << c.pattern);
        std::vector<uint8_t> b = positions(c.text);
        EXPECT_EQ(findBackward(b.data(), c.last, c.pattern), c.found);
    }
}

TEST(PatternSearch, ByteValuesAndFullBuffer) {
    // Every byte value is matched as itself, NUL and FFh included, and the
    // last position of a 4096-byte fill is reachable.
    std::vector<uint8_t> b(4097, 'x');
    b[4095] = '\r';
    b[4096] = '\n';
    b[100] = 0;
    b[101] = 0xFF;
    EXPECT_EQ(findForward(b.data(), 1, 4096, "\r\n"), 4095);
    EXPECT_EQ(findForward(b.data(), 1, 4095, "\r\n"), 0);
    EXPECT_EQ(findForward(b.data(), 1, 4096, std::string("\0\xff", 2)), 100);
    EXPECT_EQ(findBackward(b.data(), 4096, std::string("\0\xff", 2)), 100);
    EXPECT_EQ(findBackward(b.data(), 4096, "\n"), 4096);
}

}  // namespace
