// The line store: lines as a doubly linked list of blank-padded buffers in
// the run-time's heap arena, the memory check that keeps a reserve of heap
// free, the growth, split and join of lines (with the markers and block ends
// that ride on them), the freeing of whole texts, and the questions other
// parts ask of lines.
#include "text/line_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "install/install.h"
#include "platform/runtime.h"
#include "state/global_state.h"
#include "text/line_index.h"

LineStoreHooks lineStoreHooks;

namespace {

void reportLineError(MessageId id) {
    if (lineStoreHooks.showError) lineStoreHooks.showError(id);
}

// The next serial, cut to the record's field: 2^37 lines are more than a
// run ever makes. 0 names no line, so it is never handed out.
uint64_t takeSerial() {
    GlobalState& g = globalState;
    constexpr uint64_t Mask = (uint64_t{1} << 37) - 1;
    uint64_t serial = g.nextLineSerial++ & Mask;
    if (serial == 0) serial = g.nextLineSerial++ & Mask;
    return serial;
}

// The heap block a line's text takes on its own: the text after the record,
// or the block apart with the serial at its head; none (null) for an exactly
// sized empty line, which is a record alone.
struct TextBlock {
    void* start = nullptr;
    uint64_t bytes = 0;
};
TextBlock textBlockOf(const LineDesc* line) {
    const uint32_t capacity = static_cast<uint32_t>(line->capacity);
    if (line->textApart) return {apartBlock(line), ApartHeadBytes + capacity};
    if (capacity == 0) return {};
    return {lineText(line), capacity};
}

// Gives line a buffer apart from its record of capacity columns, its
// serial at the buffer's head; the old buffer is the caller's. Null when the
// heap has no block for it.
uint8_t* giveApartText(LineDesc* line, uint64_t serial, uint32_t capacity) {
    uint8_t* block = static_cast<uint8_t*>(heapAlloc(ApartHeadBytes + capacity));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &serial, sizeof serial);
    line->serialOrText = heapLinkOf(block);
    line->textApart = 1;
    return block + ApartHeadBytes;
}

// Clears a position so that it names no line; the column is left alone.
void unsetLine(TextPos& pos) {
    pos.line = nullptr;
    pos.serial = 0;
}

// The previous position is the one kept position that may outlive its
// line, and so is the cursor position a command started from, which
// becomes the previous position when the command ends. When that line
// goes, the position keeps its address but loses its identity: it then
// matches no live line, also one made later at the same address, and its
// line is never read again.
void forgetPreviousPos(const LineDesc* line) {
    for (TextPos* pos : {&globalState.previousPos, &globalState.commandStartPos})
        if (pos->line == line && pos->serial == lineSerial(line)) pos->serial = 0;
}

}  // namespace

// ==== Positions ====

uint8_t lineNoText[1] = {0x20};

TextPos makePos(LineDesc* line, int col) {
    TextPos pos;
    pos.line = line;
    pos.serial = line ? lineSerial(line) : 0;
    pos.col = static_cast<int16_t>(col);
    return pos;
}

bool posOnLine(const TextPos& pos, const LineDesc* line) {
    // The pointer is compared first: pos.line may be stale and is never read.
    return line != nullptr && pos.line == line && pos.serial == lineSerial(line);
}

uint8_t lineChar(const LineDesc* line, int col) {
    if (col >= 1 && col <= static_cast<int>(line->capacity)) return lineText(line)[col - 1];
    return installedBlank();
}

// ==== Memory policy ====

uint32_t allocSize(int columns) {
    GlobalState& g = globalState;
    if (columns < 0) columns = 0;
    uint32_t n = static_cast<uint32_t>(columns);
    if (g.exactCapacity) return n + 1;
    return (n / 8 + 1) * 8;
}

bool hasRoom(uint32_t bytes) {
    GlobalState& g = globalState;
    HeapFigures f = heapFigures();
    int64_t reserveBytes = (static_cast<int64_t>(g.memoryReserve) / 16 + 1) * 16;
    int64_t limit = std::min(static_cast<int64_t>(f.top) - reserveBytes,
                             static_cast<int64_t>(f.freeRecordsLow & ~uint64_t{15}));
    int64_t fresh = limit - static_cast<int64_t>(f.highWater);
    if (fresh > 0 && static_cast<int64_t>(bytes) < fresh) return true;
    return bytes < f.largestFree;
}

uint64_t lineHeapBytes(const LineDesc* line) {
    TextBlock text = textBlockOf(line);
    return heapBlockSize(sizeof(LineDesc)) + (text.start ? heapBlockSize(text.bytes) : 0);
}

uint64_t freeMemory() {
    HeapFigures f = heapFigures();
    uint64_t fresh = f.freeRecordsLow > f.highWater ? f.freeRecordsLow - f.highWater : 0;
    return fresh + f.freeTotal;
}


// ==== Making, growing and freeing lines ====

LineDesc* newLine(int columns) {
    return newLineOf(columns, nullptr, 0);
}

LineDesc* newLineOf(int columns, const uint8_t* bytes, int count) {
    if (columns > MaxColumn) {
        reportLineError(MsgLineTooLong);
        return nullptr;
    }
    uint32_t size = allocSize(columns);
    if (!hasRoom(size + LineRecordBytes)) {
        reportLineError(MsgInsufficientMemory);
        return nullptr;
    }
    uint32_t capacity = size - 1;  // the first byte of the accounting holds no text and is not stored
    // Record and text are asked for as one block, the text right after the
    // record: one allocation instead of two for every line read. The heap
    // keeps no headers, so they are still given back one by one. An
    // exactly sized empty line is a record alone.
    void* record = nullptr;
    uint8_t* buffer = nullptr;
    uint64_t serial = takeSerial();
    if (capacity == 0) {
        record = heapAlloc(sizeof(LineDesc));
    } else {
        void* text = nullptr;
        if (heapAllocJoined(sizeof(LineDesc), capacity, record, text)) buffer = static_cast<uint8_t*>(text);
    }
    LineDesc* line = nullptr;
    if (record != nullptr) {
        line = new (record) LineDesc{};
        line->serialOrText = serial;
    } else if (capacity != 0 && (record = heapAlloc(sizeof(LineDesc))) != nullptr) {
        // No block for both: the two apart, where the arena is fragmented.
        line = new (record) LineDesc{};
        buffer = giveApartText(line, serial, capacity);
        if (buffer == nullptr) {
            heapFree(record, sizeof(LineDesc));
            line = nullptr;
        }
    }
    if (line == nullptr) {
        // The arena can be too fragmented for the blocks even when the test passed.
        reportLineError(MsgInsufficientMemory);
        return nullptr;
    }
    line->capacity = capacity;
    if (capacity == 0) return line;
    uint32_t copied = count > 0 ? std::min(static_cast<uint32_t>(count), capacity) : 0;
    if (copied != 0) std::memcpy(buffer, bytes, copied);
    const uint8_t blank = installedBlank();
    if (capacity - copied <= 8) {
        for (uint32_t i = copied; i < capacity; ++i) buffer[i] = blank;  // the reader's one spare column
    } else {
        std::memset(buffer + copied, blank, capacity - copied);
    }
    return line;
}

bool ensureCapacity(LineDesc* line, int columns) {
    int old = static_cast<int>(line->capacity);
    if (old > columns) return true;
    if (columns > MaxColumn) {
        reportLineError(MsgLineTooLong);
        return false;
    }
    uint32_t size = allocSize(columns);
    if (!hasRoom(size)) {
        reportLineError(MsgInsufficientMemory);
        return false;
    }
    uint32_t capacity = size - 1;
    // The grown text goes apart from the record, which stays where it is:
    // positions and the windows hold the record's address.
    const TextBlock oldBlock = textBlockOf(line);
    const uint8_t* oldText = lineText(line);
    uint8_t* buffer = giveApartText(line, lineSerial(line), capacity);
    if (buffer == nullptr) {
        reportLineError(MsgInsufficientMemory);
        return false;
    }
    if (old != 0) std::memcpy(buffer, oldText, static_cast<size_t>(old));
    if (capacity > static_cast<uint32_t>(old))
        std::memset(buffer + old, installedBlank(), capacity - static_cast<uint32_t>(old));
    if (oldBlock.start != nullptr) heapFree(oldBlock.start, oldBlock.bytes);
    line->capacity = capacity;
    return true;
}

void freeLine(LineDesc* line) {
    // The record goes back before the text that follows it in the arena:
    // a text freed in order then grows one freed block instead of making and
    // merging a new one per line. The text is found while the record lives.
    noteLineEdit();
    forgetPreviousPos(line);
    const TextBlock text = textBlockOf(line);
    heapFree(line, sizeof(LineDesc));
    if (text.start != nullptr) heapFree(text.start, text.bytes);
}

void freeText(LineDesc* anyLine) {
    GlobalState& g = globalState;
    if (anyLine == nullptr) return;
    LineDesc* q = firstLine(anyLine);
    while (q != nullptr) {
        LineDesc* next = nextLine(q);
        if (posOnLine(g.blockBegin, q) || posOnLine(g.blockEnd, q)) {
            unsetLine(g.blockBegin);
            unsetLine(g.blockEnd);
            g.blockHidden = true;
        }
        for (TextPos& m : g.markers)
            if (m.line == q) unsetLine(m);
        freeLine(q);
        q = next;
    }
}

// ==== Questions about lines ====

int lineLength(const LineDesc* line) {
    const uint8_t blank = installedBlank();
    int c = static_cast<int>(line->capacity);
    const uint8_t* text = lineText(line);
    while (c > 0 && text[c - 1] == blank) --c;
    return c;
}

LineDesc* firstLine(LineDesc* anyLine) {
    LinePlace place;
    placeLine(anyLine, place);
    return place.first;
}

// Two lines share a text when they lead back to the same first line, which
// the line index answers from the nearest mark.
bool textHolds(const LineDesc* start, const TextPos& wanted) {
    // The serial tells a position on a freed line from whatever now lives
    // at its address: such a position is held by no text. The positions the
    // program keeps never name freed lines (see forgetPreviousPos), so only
    // a copy kept by hand can get here with one.
    if (wanted.line == nullptr || wanted.serial == 0 || wanted.serial != lineSerial(wanted.line)) return false;
    return textHolds(start, wanted.line);
}

bool textHolds(const LineDesc* start, const LineDesc* wanted) {
    if (wanted == nullptr || start == nullptr) return false;
    return firstLine(const_cast<LineDesc*>(start)) == firstLine(const_cast<LineDesc*>(wanted));
}

void setLineFlag(LineDesc* line, uint16_t bit, bool on) {
    GlobalState& g = globalState;
    bool isOn = (line->flags & bit) != 0;
    if (isOn == on) return;
    if (on)
        line->flags = line->flags | bit;
    else
        line->flags = line->flags & static_cast<uint16_t>(~bit);
    if (!on && bit == LineInBlock) g.blockMarked = false;
    g.repaintAll = true;
}

// ==== Linking, splitting and joining ====

void insertAfter(LineDesc* line, LineDesc* newOne) {
    noteLineEdit();
    LineDesc* after = nextLine(line);
    setPrevLine(newOne, line);
    setNextLine(newOne, after);
    setNextLine(line, newOne);
    if (after != nullptr) setPrevLine(after, newOne);
}

LineDesc* splitLine(const TextPos& at) {
    GlobalState& g = globalState;
    LineDesc* l = at.line;
    if (l == nullptr) return nullptr;
    int c = std::max<int>(at.col, 1);
    int n = lineLength(l);
    int a = (c - 1 > n) ? 0 : n - c + 1;
    LineDesc* nl = newLine(a);
    if (nl == nullptr) return nullptr;
    insertAfter(l, nl);
    if (a > 0) {
        std::memcpy(lineText(nl), lineText(l) + (c - 1), static_cast<size_t>(a));
        std::memset(lineText(l) + (c - 1), installedBlank(), static_cast<size_t>(a));
    }

    // Markers follow their text only while they are displayed.
    if (l->flags & LineShowsMarker) {
        bool stays = false;
        for (TextPos& m : g.markers) {
            if (!posOnLine(m, l)) continue;
            if (m.col >= c) {
                m = makePos(nl, m.col - c + 1);
                setLineFlag(nl, LineShowsMarker, true);
            } else {
                stays = true;
            }
        }
        if (!stays) setLineFlag(l, LineShowsMarker, false);
    }

    bool beginMoved = false;
    bool endStayed = false;
    if (posOnLine(g.blockBegin, l) && c <= g.blockBegin.col) {
        g.blockBegin = makePos(nl, g.blockBegin.col - c + 1);
        beginMoved = true;
    }
    if (posOnLine(g.blockEnd, l)) {
        if (c < g.blockEnd.col)
            g.blockEnd = makePos(nl, g.blockEnd.col - c + 1);
        else
            endStayed = true;
    }
    if (!g.blockHidden && (l->flags & LineInBlock)) {
        setLineFlag(nl, LineInBlock, true);
        if (beginMoved) setLineFlag(l, LineInBlock, false);
        if (endStayed) setLineFlag(nl, LineInBlock, false);
    }
    return nl;
}

namespace {

// Appends the line after line at column k + 1 and frees it; line holds at
// least k + m columns, m being the length of the line appended.
void appendNext(LineDesc* line, int k, int m) {
    GlobalState& g = globalState;
    LineDesc* nl = nextLine(line);
    bool moved = false;
    for (TextPos& mk : g.markers) {
        if (posOnLine(mk, nl)) {
            mk = makePos(line, mk.col + k);
            moved = true;
        }
    }
    if (moved && !g.markersHidden) setLineFlag(line, LineShowsMarker, true);
    // The caller moves the block ends off the joined line first; should one
    // still be there, it follows the text so that it never names a freed line.
    if (posOnLine(g.blockBegin, nl)) g.blockBegin = makePos(line, g.blockBegin.col + k);
    if (posOnLine(g.blockEnd, nl)) g.blockEnd = makePos(line, g.blockEnd.col + k);

    if (m > 0) std::memcpy(lineText(line) + k, lineText(nl), static_cast<size_t>(m));
    noteLineEdit();
    LineDesc* after = nextLine(nl);
    setNextLine(line, after);
    if (after != nullptr) setPrevLine(after, line);
    freeLine(nl);
}

}  // namespace

void joinNext(LineDesc* line, int shift) {
    LineDesc* nl = nextLine(line);
    if (nl == nullptr) return;
    int k = std::max(shift, 0);
    int m = lineLength(nl);
    if (static_cast<int>(line->capacity) < k + m && !ensureCapacity(line, k + m)) return;
    appendNext(line, k, m);
}
