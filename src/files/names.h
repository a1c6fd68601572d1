// File names: what a user types turned into a full DOS path (upper case,
// leading blanks dropped, cut at the first blank, drive and directory
// filled in), the extension of a name, and the default extension. Names keep every part at its full length; a full name holds at
// most MaxFileName characters, and a longer one is refused, never cut.
#pragma once

#include <cstdint>
#include <string>

// The longest full name the program holds.
constexpr int MaxFileName = 255;

// True when the last '.' of the name is followed by no '\'; dot is the
// position of that '.' counted from 1, or 0 when there is none.
bool findExtension(const std::string& name, int& dot);
// Gives a name without an extension "." and ext. False, and the name left
// as it was, when the result would be longer than MaxFileName.
bool addDefaultExtension(const std::string& ext, std::string& name);
// The current directory of drive d (0 current, 1 = A) as "X:\PATH", or
// "X:\" when DOS reports an error for the drive.
std::string currentDirectoryOf(uint8_t drive);
// The name with drive and directory filled in from the current ones. The
// result is never cut; it may be longer than MaxFileName.
std::string fullPath(const std::string& name);
// Upper case, leading blanks dropped, cut at the first blank, '/' taken as
// '\', made a full path. False, and the name left as it was, when the full
// form would be longer than MaxFileName.
bool normalizeFileName(std::string& name);
