// Where lines stand in their texts, answered without walking from the first
// line: every text walked once gets marks at every IndexStep-th line (its
// number and the characters above it) and, once the walk reached the end,
// its last line and line count. A question about a line walks back only to
// the nearest mark. Any change to any line list (a line linked, unlinked,
// split or freed) drops every index; the next questions and the idle walk
// rebuild them.
#pragma once

#include <cstdint>

#include "state/records.h"

// Called by every operation that changes a line list or a line's length:
// all indexes become stale.
void noteLineEdit();

// Where a line stands in its text.
struct LinePlace {
    LineDesc* first = nullptr;   // the text's first line
    uint32_t number = 0;         // from 1
    int64_t charsBefore = 0;     // the characters of the lines above it
};
// Where line stands. Walks back to the nearest mark or to the first line;
// when giveUp is given it is asked every fourth line, and a true answer
// abandons the walk (the result is then false and place untouched).
bool placeLine(LineDesc* line, LinePlace& place, bool (*giveUp)() = nullptr);

// Line n of anyLine's text, the last line when the text is shorter, the
// first when n is below 1; number gets the line's number.
LineDesc* lineNumbered(LineDesc* anyLine, int64_t n, uint32_t& number);

// The last line of anyLine's text and where it stands.
LineMark lastLineOf(LineDesc* anyLine);

// Takes the walk of anyLine's text on towards its last line; false when
// giveUp answered true first (the walk goes on from there next time).
bool indexText(LineDesc* anyLine, bool (*giveUp)());
