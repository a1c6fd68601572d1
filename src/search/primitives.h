// String and buffer routines shared by the rest: ASCII case folding, forward
// and backward pattern search over byte buffers, and the file-name handling
// that turns what a user types into a full DOS path (upper case, 8.3 form,
// drive and directory filled in).
//
// Buffers are addressed by positions from 1: position p is buffer[p].
#pragma once

#include <cstdint>
#include <string>

constexpr int MaxFileName = 64;

bool isEmpty(const std::string& s);
void clearString(std::string& s);
void upcaseString(std::string& s);
void upcaseBytes(uint8_t* buffer, int count);   // positions 1 .. count
int findForward(const uint8_t* buffer, int first, int last, const std::string& pattern);
int findBackward(const uint8_t* buffer, int last, const std::string& pattern);
std::string baseName(const std::string& name);
bool findExtension(const std::string& name, int& dot);
void addDefaultExtension(const std::string& ext, std::string& name);
// The current directory of drive d (0 current, 1 = A) as "X:\PATH", or
// "X:\" when DOS reports an error for the drive.
std::string currentDirectoryOf(uint8_t drive);
std::string fullPath(const std::string& name);
void normalizeFileName(std::string& name);
