// The line store: every text on show is a doubly linked list of lines, each
// with its own blank-padded buffer. A line stores no length: its length is
// its last non-blank column. No line is made or grown unless a reserve of
// heap stays free; running short shows "  Insufficient memory" and the
// program goes on.
#pragma once

#include <cstdint>
#include <string>

constexpr uint16_t LineShowsMarker = 0x8000;
constexpr uint16_t LineInBlock = 0x4000;
constexpr int MaxColumn = 999;
constexpr int LineRecordBytes = 16;  // what a line record costs in the accounting

// One line. The record is kept at 32 bytes (texts of hundreds of megabytes
// hold millions of them): the serial, flags and capacity share one word.
struct LineDesc {
    LineDesc* next;            // following line; null on the last line
    LineDesc* prev;            // preceding line; null on the first line
    uint8_t* text;             // column c is text[c - 1], capacity bytes, blanks where no text
    uint64_t serial : 38;      // identity never handed out twice in a run
    uint64_t flags : 16;       // LineShowsMarker, LineInBlock
    uint64_t capacity : 10;    // columns held, 0 to 999 (0 only for an exactly sized empty line)
};

// A position in a text. The serial makes a position whose line was freed
// differ from any live line, even one that took the freed memory.
struct TextPos {
    LineDesc* line = nullptr;  // null: unset
    uint64_t serial = 0;
    int16_t col = 0;           // from 1
};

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
void joinNext(LineDesc* line, int shift);
// joinNext for a line already grown to hold shift + the next line's length:
// it is grown again only when it cannot hold them.
void joinNextGrown(LineDesc* line, int shift);
LineDesc* firstLine(LineDesc* anyLine);
bool textHolds(const LineDesc* start, const TextPos& wanted);
bool textHolds(const LineDesc* start, const LineDesc* wanted);
void setLineFlag(LineDesc* line, uint16_t bit, bool on);
uint64_t freeMemory();
std::string freeMemoryText();
