// ASCII case folding and the wildcard test.
#include "platform/ascii.h"

char upcaseAscii(char c) {
    // 'g' (103) gives 103 - 97 + 65 = 71, 'G'; bytes above 127 fail the range test whether char is
    // signed or not.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char lowcaseAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void upcaseString(std::string& s) {
    for (char& c : s) c = upcaseAscii(c);
}

std::string upcased(std::string s) {
    upcaseString(s);
    return s;
}

std::string lowcased(std::string s) {
    for (char& c : s) c = lowcaseAscii(c);
    return s;
}

void upcaseBytes(uint8_t* buffer, int count) {
    // Byte 0 is left alone, so a count of 3 changes bytes 1 to 3 and needs a buffer of at least 4.
    for (int p = 1; p <= count; ++p)
        if (buffer[p] >= 'a' && buffer[p] <= 'z') buffer[p] = static_cast<uint8_t>(buffer[p] - 'a' + 'A');
}

bool holdsWildcard(const std::string& name) {
    return name.find_first_of("?*") != std::string::npos;
}
