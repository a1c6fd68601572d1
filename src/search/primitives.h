// Pattern search over byte buffers, forward and backward, as find uses it.
// (Case folding is in platform/ascii.h, file names in files/names.h.)
//
// Buffers are addressed by positions from 1: position p is buffer[p].
#pragma once

#include <cstdint>
#include <string>

int findForward(const uint8_t* buffer, int first, int last, const std::string& pattern);
int findBackward(const uint8_t* buffer, int last, const std::string& pattern);
