// The plain records that the global state holds and every layer passes
// around: lines and positions of the line store, window records, the screen
// state, the line index, and the sizes they are built with; and the one walk
// over the window ring that every loop over windows uses. Only data here
// otherwise: the operations on them belong to text/, windows/ and screen/.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "install/install.h"

// ==== Lines and positions ====

constexpr uint16_t LineShowsMarker = 0x8000;
constexpr uint16_t LineInBlock = 0x4000;
constexpr int MaxColumn = 999;
constexpr int LineRecordBytes = 16;  // what a line record costs in the accounting

// One line, in 16 bytes: texts of hundreds of megabytes hold millions of
// them. The links are heap links (platform/runtime.h); the line store's
// nextLine, prevLine, lineText and lineSerial read the record. The text's
// capacity bytes follow the record in the same block; a line grown after it
// was made has them apart, in a block that starts with the line's serial.
struct LineDesc {
    uint32_t nextLink;              // following line; 0 on the last line
    uint32_t prevLink;              // preceding line; 0 on the first line
    uint64_t serialOrText : 37;     // identity never handed out twice in a run; the text's link when textApart
    uint64_t textApart : 1;
    uint64_t flags : 16;            // LineShowsMarker, LineInBlock
    uint64_t capacity : 10;         // columns held, 0 to 999 (0 only for an exactly sized empty line)
};
static_assert(sizeof(LineDesc) == 16);

// A position in a text. The serial makes a position whose line was freed
// differ from any live line, even one that took the freed memory.
struct TextPos {
    LineDesc* line = nullptr;  // null: unset
    uint64_t serial = 0;
    int16_t col = 0;           // from 1
};

// ==== The line index ====

constexpr uint32_t IndexStep = 1024;  // lines from one mark to the next

// A line and where it stands: its number from 1 and the sum of the lengths
// of the lines above it.
struct LineMark {
    LineDesc* line = nullptr;
    uint32_t number = 0;
    int64_t charsBefore = 0;
};

struct TextIndex {
    LineDesc* first = nullptr;     // the text's first line, which names the text
    std::vector<LineMark> marks;   // marks[i] is line i * IndexStep + 1
    LineMark walked;               // the furthest line the walk has reached
    bool complete = false;         // walked is the last line
};

struct LineIndex {
    uint64_t edits = 0;            // the line-list change count the index was built at
    std::vector<TextIndex> texts;
    // Mark line -> text number (high 32 bits) and mark number (low 32 bits).
    std::unordered_map<const LineDesc*, uint64_t> marksByLine;
};

// ==== Windows ====

constexpr int WindowPoolSize = 7;
constexpr int MaxOpenWindows = 6;

// The line break of a text: the installed one, or the one its file was
// found to use when it was read.
enum class TextBreak : uint8_t { Installed, CrLf, Lf };

struct WindowDesc {
    WindowDesc* next = nullptr;   // the window below (the last one's is the first)
    WindowDesc* prev = nullptr;   // the window above (the first one's is the last)
    int16_t firstRow = 0;         // screen row of the status line
    int16_t lastRow = 0;          // last screen row
    int16_t firstTextRow = 0;     // firstRow + 1
    std::string fileName;         // a full name of at most 255 characters; "NONAME" when none
    uint8_t insertMode = 0;       // nonzero: insert-mode cursor shape and Insert toggle
    uint8_t reservedByte = 0;     // copied from the main area, never acted on
    int16_t cursorRow = 1;        // among the text rows, from 1
    int16_t cursorCol = 1;        // text column, from 1, at most 999
    uint32_t lineNumber = 1;      // number of curLine, from 1
    int64_t byteOffset = 0;       // file offset of the cursor, by the idle recount
    LineDesc* topLine = nullptr;  // first line shown
    LineDesc* curLine = nullptr;  // line holding the cursor
    uint16_t textId = 0;          // windows with equal ids share one line list
    int16_t leftCol = 1;          // first text column shown
    TextBreak lineBreak = TextBreak::Installed;  // the break of the text shown, the same in all its windows
};

// The windows of the ring once each, from start down and round to the one
// above it: `for (WindowDesc* w : windowsFrom(start))`. Nothing when start
// is null; a record not linked into a ring (next null) is the only one. A
// walk never takes more steps than the pool has records.
struct WindowWalk {
    struct Step {
        WindowDesc* at;
        WindowDesc* start;
        int taken;
        WindowDesc* operator*() const { return at; }
        Step& operator++() {
            at = at->next;
            if (at == start || ++taken >= WindowPoolSize) at = nullptr;
            return *this;
        }
        bool operator==(const Step& other) const { return at == other.at; }
    };
    WindowDesc* start;
    Step begin() const { return {start, start, 0}; }
    Step end() const { return {nullptr, start, 0}; }
};
inline WindowWalk windowsFrom(WindowDesc* start) { return WindowWalk{start}; }

// ==== The screen ====

enum : int { AttrText = 0, AttrBlock = 1, AttrStatus = 2, AttrMessage = 3 };

struct ScreenState {
    int16_t columns = 80;
    int16_t physicalRows = 25;       // 25 in peruz, 43 in peruz43
    int16_t messageRow = 1;
    int16_t windowAreaTop = 2;
    int16_t windowAreaRows = 24;
    uint8_t videoMode = 3;
    bool isColour = true;
    bool hasEga = false;
    bool waitForRetrace = false;     // every store waits for a retrace
    uint16_t videoSegment = 0xB800;  // kept as a number only
    AttrTable attrs{};               // the active set
    uint8_t controlAttr = 0;         // attrs[1], for control characters
    uint16_t normalCursor = 0x0607;
    uint16_t insertCursor = 0x0507;
    uint8_t charRow[82] = {};        // the row being composed, column 1 in cell 0
    uint8_t attrRow[82] = {};
};

constexpr int MessageWidth = 80;     // columns of the message line

// ==== Files ====

constexpr int TransferBufferSize = 4096;
