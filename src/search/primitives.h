// Pattern search over byte buffers, forward and backward, as find uses it.
// (Case folding is in platform/ascii.h, file names in files/names.h.)
//
// Buffers are addressed by positions from 1: position p is buffer[p].
#pragma once

#include <cstdint>
#include <string>

// The first position p from first on where pattern stands wholly within
// positions first to last; 0 when it does not (or pattern is empty).
int findForward(const uint8_t* buffer, int first, int last, const std::string& pattern);
// The position where the last occurrence of pattern that ends at or before
// last begins; 0 when there is none (or pattern is empty).
int findBackward(const uint8_t* buffer, int last, const std::string& pattern);
