// ASCII case as DOS makes it, shared by the DOS layer, file names and find:
// only a to z change, whatever the host's locale, so the PC's accented
// letters and every other byte stay as they are. Also the two wildcards of
// a DOS name.
#pragma once

#include <cstdint>
#include <string>

// c made upper case (a to z only).
char upcaseAscii(char c);
// c made lower case (A to Z only).
char lowcaseAscii(char c);
// s with a to z made upper case, in place.
void upcaseString(std::string& s);
// A copy of s with a to z made upper case; with A to Z made lower case.
std::string upcased(std::string s);
std::string lowcased(std::string s);
// Positions 1 to count of buffer made upper case; nothing when count < 1.
void upcaseBytes(uint8_t* buffer, int count);
// True when name holds '?' or '*'.
bool holdsWildcard(const std::string& name);
