// The line store: every text on show is a doubly linked list of lines, each
// with its own blank-padded buffer. A line stores no length: its length is
// its last non-blank column. No line is made or grown unless a reserve of
// heap stays free; running short shows "  Insufficient memory" and the
// program goes on.
#pragma once

#include <cstdint>
#include <string>

#include "state/message_ids.h"
#include "state/records.h"

// The line store's one call up: a line that cannot be made or grown shows
// message 41 or 35 through it. The shell connects it to the error display
// before start-up (connectLayers); left null, the failure is silent.
struct LineStoreHooks {
    void (*showError)(MessageId id) = nullptr;
};
extern LineStoreHooks lineStoreHooks;

TextPos makePos(LineDesc* line, int col);
// True when pos names this live line (pointer and identity both equal).
bool posOnLine(const TextPos& pos, const LineDesc* line);

// Column c of a line, a blank past its capacity.
uint8_t lineChar(const LineDesc* line, int col);

uint32_t allocSize(int columns);           // buffer size S by the capacity rule
bool hasRoom(uint32_t bytes);
LineDesc* newLine(int columns);            // null after message 41 or 35
// newLine whose first count columns are bytes (the rest blanks), as newLine
// followed by a copy would leave it; null after message 41 or 35.
LineDesc* newLineOf(int columns, const uint8_t* bytes, int count);
bool ensureCapacity(LineDesc* line, int columns);  // false after message 41 or 35
void freeLine(LineDesc* line);
void freeText(LineDesc* anyLine);          // clears block ends and markers on it first
int lineLength(const LineDesc* line);
void insertAfter(LineDesc* line, LineDesc* newOne);
LineDesc* splitLine(const TextPos& at);    // the new line, or null
// The next line's text goes onto line from column shift + 1 (over what
// stands there) and the next line is freed; markers and block ends on it
// move along. The line is grown only when it cannot hold them; when that
// fails (message 41 or 35) nothing changes. Nothing when there is no next line.
void joinNext(LineDesc* line, int shift);
LineDesc* firstLine(LineDesc* anyLine);
bool textHolds(const LineDesc* start, const TextPos& wanted);
bool textHolds(const LineDesc* start, const LineDesc* wanted);
void setLineFlag(LineDesc* line, uint16_t bit, bool on);
// The heap this line holds, its record and its buffer, as the heap counts
// blocks: every byte of the heap in use belongs to some line of a text.
uint64_t lineHeapBytes(const LineDesc* line);
uint64_t freeMemory();
