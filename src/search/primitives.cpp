// Forward and backward pattern search over byte buffers addressed from
// position 1.
#include "search/primitives.h"

#include <cstring>

// ==== Pattern search ====

int findForward(const uint8_t* buffer, int first, int last, const std::string& pattern) {
    const int len = static_cast<int>(pattern.size());
    if (len == 0 || last - first + 1 < len) return 0;
    const uint8_t* pat = reinterpret_cast<const uint8_t*>(pattern.data());
    const uint8_t lead = pat[0];
    // With last 10 and a pattern of 3 this is 8; the check above keeps it at or after first, so
    // the scan length stays positive.
    const int lastStart = last - len + 1;
    int p = first;
    while (p <= lastStart) {
        const void* hit = std::memchr(buffer + p, lead, static_cast<size_t>(lastStart - p + 1));
        if (hit == nullptr) return 0;
        p = static_cast<int>(static_cast<const uint8_t*>(hit) - buffer);
        // The lead byte already matched; a one-byte pattern compares nothing more and is found
        // here.
        if (std::memcmp(buffer + p + 1, pat + 1, static_cast<size_t>(len - 1)) == 0) return p;
        // One step only, since matches may overlap a failed try: "aab" in "aaab" is found at 2.
        ++p;
    }
    return 0;
}

int findBackward(const uint8_t* buffer, int last, const std::string& pattern) {
    const int len = static_cast<int>(pattern.size());
    if (len == 0 || last < len) return 0;
    const uint8_t* pat = reinterpret_cast<const uint8_t*>(pattern.data());
    const uint8_t tail = pat[len - 1];
    // e is where a match would end; stopping at len keeps start at 1 or above.
    for (int e = last; e >= len; --e) {
        if (buffer[e] != tail) continue;
        int start = e - len + 1;
        if (std::memcmp(buffer + start, pat, static_cast<size_t>(len - 1)) == 0) return start;
    }
    return 0;
}
