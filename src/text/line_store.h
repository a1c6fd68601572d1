// The line store: every text on show is a doubly linked list of lines, each
// with its own blank-padded buffer. A line stores no length: its length is
// its last non-blank column. No line is made or grown unless a reserve of
// heap stays free; running short shows "  Insufficient memory" and the
// program goes on.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/runtime.h"
#include "state/message_ids.h"
#include "state/records.h"

// The line store's one call up: a line that cannot be made or grown shows
// message 41 or 35 through it. The shell connects it to the error display
// before start-up (connectLayers); left null, the failure is silent.
struct LineStoreHooks {
    void (*showError)(MessageId id) = nullptr;
};
extern LineStoreHooks lineStoreHooks;

// ==== Reading a line record ====

// The following and the preceding line; null at the ends of the text.
inline LineDesc* nextLine(const LineDesc* line) { return static_cast<LineDesc*>(heapAtLink(line->nextLink)); }
inline LineDesc* prevLine(const LineDesc* line) { return static_cast<LineDesc*>(heapAtLink(line->prevLink)); }
inline void setNextLine(LineDesc* line, const LineDesc* next) { line->nextLink = heapLinkOf(next); }
inline void setPrevLine(LineDesc* line, const LineDesc* prev) { line->prevLink = heapLinkOf(prev); }

// The block a grown line's text lives in: its serial in the first 8
// bytes, then the text.
constexpr uint32_t ApartHeadBytes = 8;
inline uint8_t* apartBlock(const LineDesc* line) {
    return static_cast<uint8_t*>(heapAtLink(static_cast<uint32_t>(line->serialOrText)));
}

// The line's buffer: column c is lineText(line)[c - 1], for c from 1 to the
// capacity; blanks where no text stands.
extern uint8_t lineNoText[1];
inline uint8_t* lineText(const LineDesc* line) {
    if (line->textApart) return apartBlock(line) + ApartHeadBytes;
    if (line->capacity == 0) return lineNoText;
#if PERUZ_EXACT_HEAP
    return static_cast<uint8_t*>(heapAtLink(heapLinkOf(line) + sizeof(LineDesc) / 8));
#else
    return reinterpret_cast<uint8_t*>(const_cast<LineDesc*>(line) + 1);
#endif
}
// The identity of a live line, never handed out twice in a run.
inline uint64_t lineSerial(const LineDesc* line) {
    if (!line->textApart) return line->serialOrText;
    uint64_t serial;
    std::memcpy(&serial, apartBlock(line), sizeof serial);
    return serial;
}

// ==== Positions ====

// A position at column col of line, with the line's identity; unset for a
// null line.
TextPos makePos(LineDesc* line, int col);
// True when pos names this live line (pointer and identity both equal).
bool posOnLine(const TextPos& pos, const LineDesc* line);

// Column c of a line, a blank past its capacity.
uint8_t lineChar(const LineDesc* line, int col);

// The bytes a buffer of columns costs by the capacity rule: the next
// multiple of 8 above columns, or columns + 1 under exactCapacity.
uint32_t allocSize(int columns);
// True when bytes can be taken from the heap and still leave memoryReserve
// free (or a freed block holds them).
bool hasRoom(uint32_t bytes);
// A new unlinked line of at least columns blank columns. Null after message
// 41 (more than 999 columns) or 35 (no room above the reserve).
LineDesc* newLine(int columns);
// newLine whose first count columns are bytes (the rest blanks), as newLine
// followed by a copy would leave it; null after message 41 or 35.
LineDesc* newLineOf(int columns, const uint8_t* bytes, int count);
// Grows line so that it holds more than columns columns, its text kept and
// blanks after it. False, the line unchanged, after message 41 or 35.
bool ensureCapacity(LineDesc* line, int columns);
// Frees one line (not unlinked here); a previous position on it is dropped.
void freeLine(LineDesc* line);
// Frees the whole text anyLine belongs to. Block ends on it are unset (the
// block hidden) and so are markers on it.
void freeText(LineDesc* anyLine);
// The last non-blank column of line, 0 for a blank line.
int lineLength(const LineDesc* line);
// Links newOne into line's text right after line.
void insertAfter(LineDesc* line, LineDesc* newOne);
// Splits at.line before column at.col: the text from there on goes to a new
// line linked after it, with the shown markers that stood there. The new
// line, or null (nothing changed) after message 41 or 35.
LineDesc* splitLine(const TextPos& at);
// The next line's text goes onto line from column shift + 1 (over what
// stands there) and the next line is freed; markers and block ends on it
// move along. The line is grown only when it cannot hold them; when that
// fails (message 41 or 35) nothing changes. Nothing when there is no next line.
void joinNext(LineDesc* line, int shift);
// The first line of anyLine's text.
LineDesc* firstLine(LineDesc* anyLine);
// True when wanted (a live line, or a position on one) lies in the same text
// as start; false for a null line or a position whose line was freed.
bool textHolds(const LineDesc* start, const TextPos& wanted);
bool textHolds(const LineDesc* start, const LineDesc* wanted);
// Turns a display flag of line on or off; a change requests a repaint.
void setLineFlag(LineDesc* line, uint16_t bit, bool on);
// The heap this line holds, its record and its buffer, as the heap counts
// blocks: every byte of the heap in use belongs to some line of a text.
uint64_t lineHeapBytes(const LineDesc* line);
// The bytes of heap still free: the fresh room above the high-water mark
// and every freed block.
uint64_t freeMemory();
