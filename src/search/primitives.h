// String and buffer routines shared by the rest: ASCII case folding and
// forward and backward pattern search over byte buffers. (File names are
// handled in files/names.h.)
//
// Buffers are addressed by positions from 1: position p is buffer[p].
#pragma once

#include <cstdint>
#include <string>

bool isEmpty(const std::string& s);
void clearString(std::string& s);
void upcaseString(std::string& s);
void upcaseBytes(uint8_t* buffer, int count);   // positions 1 .. count
int findForward(const uint8_t* buffer, int first, int last, const std::string& pattern);
int findBackward(const uint8_t* buffer, int last, const std::string& pattern);
