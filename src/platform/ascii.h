// ASCII case as DOS makes it, shared by the DOS layer, file names, find, the
// key table and the installer: only a to z change, whatever the host's
// locale, so the PC's accented letters and every other byte stay as they
// are. Also the two wildcards of a DOS name. Header only, so that the
// installer, which links nothing of the program, can use it too.
#pragma once

#include <cstdint>
#include <string>

// c made upper case (a to z only); c made lower case (A to Z only).
constexpr char upcaseAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowcaseAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// s with a to z made upper case, in place.
inline void upcaseString(std::string& s) {
    for (char& c : s) c = upcaseAscii(c);
}

// A copy of s with a to z made upper case; with A to Z made lower case.
inline std::string upcased(std::string s) {
    upcaseString(s);
    return s;
}
inline std::string lowcased(std::string s) {
    for (char& c : s) c = lowcaseAscii(c);
    return s;
}

// Positions 1 to count of buffer made upper case; nothing when count < 1.
inline void upcaseBytes(uint8_t* buffer, int count) {
    for (int p = 1; p <= count; ++p) buffer[p] = static_cast<uint8_t>(upcaseAscii(static_cast<char>(buffer[p])));
}

// True when name holds '?' or '*'.
inline bool holdsWildcard(const std::string& name) { return name.find_first_of("?*") != std::string::npos; }
