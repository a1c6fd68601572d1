// The PC console kept as plain memory: video memory, the BIOS cursor, the
// keyboard status byte, the BIOS video services acting on them, the CGA
// status port, and the console facility whose key, delay, flush and stop
// calls go to the backend that chose itself through consoleUseBackend.
#include "platform/console.h"

#include <algorithm>

#include "platform/backend.h"

uint16_t videoMemory[VideoRows * VideoColumns];
CursorRecord biosCursor;
uint8_t keyboardStatusByte = 0;
ConsoleState consoleState;

namespace {

constexpr uint16_t BlankCell = 0x0720;

// The console before a backend has started: no keys ever come.
bool noKey() { return false; }
uint8_t escapeKey() { return 27; }
void doNothing() {}
void noDelay(int) {}
constexpr ConsoleBackend NoBackend = {noKey, escapeKey, noKey, doNothing, noDelay, doNothing, doNothing};

const ConsoleBackend* backend = &NoBackend;

uint16_t& cell(int row, int col) { return videoMemory[row * VideoColumns + col]; }

// Clamps a BIOS rectangle to the screen; false when nothing of it is left.
bool clampRectangle(uint8_t top, uint8_t left, uint8_t& bottom, uint8_t& right) {
    int lastRow = std::clamp(consoleState.screenRows, 1, VideoRows) - 1;
    if (bottom > lastRow) bottom = static_cast<uint8_t>(lastRow);
    if (right > VideoColumns - 1) right = VideoColumns - 1;
    return top <= bottom && left <= right;
}

}  // namespace

void consoleUseBackend(const ConsoleBackend& chosen) { backend = &chosen; }

void consoleResetState(uint8_t videoMode, bool egaPresent, uint8_t keyboardStatus, int screenRows) {
    std::fill(std::begin(videoMemory), std::end(videoMemory), BlankCell);
    biosCursor = CursorRecord{};
    keyboardStatusByte = keyboardStatus;
    consoleState = ConsoleState{};
    consoleState.videoMode = videoMode;
    consoleState.egaPresent = egaPresent;
    consoleSetScreenRows(screenRows);
}

// ==== BIOS video ====

uint8_t biosGetVideoMode() { return consoleState.videoMode; }

// An EGA answers with its feature bits in CH and switch settings in CL
// (here: no feature bits, switches of an enhanced colour display).
uint16_t biosEgaInformation(uint16_t cx) { return consoleState.egaPresent ? 0x0009 : cx; }

// Bit 5 of the start line (shape 2000h) switches the cursor off.
void biosSetCursorShape(uint16_t shape) {
    biosCursor.shape = shape;
    biosCursor.visible = (shape & 0x2000) == 0;
}

void biosSetCursorPosition(uint8_t row, uint8_t col) {
    biosCursor.row = row;
    biosCursor.col = col;
}

void biosScrollUp(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
    if (!clampRectangle(top, left, bottom, right)) return;
    for (int row = top; row < bottom; ++row)
        for (int col = left; col <= right; ++col) cell(row, col) = cell(row + 1, col);
    for (int col = left; col <= right; ++col) cell(bottom, col) = static_cast<uint16_t>(attr << 8 | 0x20);
}

void biosScrollDown(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
    if (!clampRectangle(top, left, bottom, right)) return;
    for (int row = bottom; row > top; --row)
        for (int col = left; col <= right; ++col) cell(row, col) = cell(row - 1, col);
    for (int col = left; col <= right; ++col) cell(top, col) = static_cast<uint16_t>(attr << 8 | 0x20);
}

// Bits 0 (display enable off) and 3 (vertical retrace) rise and fall
// together on every read, so any retrace wait ends within two reads.
uint8_t readStatusPort() {
    consoleState.statusPortPhase ^= 0x09;
    return consoleState.statusPortPhase;
}

// ==== The console facility ====

// A graphics mode would be switched to 80-column colour text; the modes
// this host reports are text modes already. The attribute under the cursor
// is normal (07h): the host's screen is taken blank.
void consoleStart() {
    uint8_t mode = consoleState.videoMode;
    if (mode != 7 && mode > 3) consoleState.videoMode = 3;
    consoleState.textAttribute = 0x07;
}

uint8_t consoleTextAttribute() { return consoleState.textAttribute; }

bool consoleKeyAvailable() { return backend->keyAvailable(); }

uint8_t consoleReadKey() { return backend->readKey(); }

void consoleSetBreakCheck(bool on) { consoleState.breakCheck = on; }

void consoleDelay(int milliseconds) {
    if (milliseconds > 0) backend->delay(milliseconds);
}

void consoleClearScreen(uint8_t attr) {
    std::fill(std::begin(videoMemory), std::end(videoMemory), static_cast<uint16_t>(attr << 8 | 0x20));
    biosSetCursorPosition(0, 0);
}

bool consoleWaitForInput() { return backend->waitForInput(); }

void consoleAwaitKey() { backend->awaitKey(); }

void consoleFlush() { backend->flush(); }

void consoleStop() { backend->stop(); }

void consoleSetScreenRows(int rows) { consoleState.screenRows = std::clamp(rows, 1, VideoRows); }
