// The PC console as the program sees it: text-mode video memory, the BIOS
// video and keyboard services, the keyboard status byte, the CGA status port
// and the run-time's console facility (keys, delay, clear screen).
//
// Everything here acts on plain memory of this layer. Which backend turns it
// into a real screen (the terminal) or a test double (the script) is chosen
// once at start; the rest of the program never knows.
#pragma once

#include <cstdint>
#include <string>

constexpr int VideoRows = 43;     // the largest screen any build drives
constexpr int VideoColumns = 80;

// Video memory: attribute * 256 + character, row after row from (1,1).
extern uint16_t videoMemory[VideoRows * VideoColumns];

// The one hardware cursor, as the BIOS keeps it (row and column from 0).
struct CursorRecord {
    int row = 0;
    int col = 0;
    uint16_t shape = 0x0607;  // high byte first scan line, low byte last
    bool visible = true;
};
extern CursorRecord biosCursor;

// Keyboard status byte at 0040h:0017h; bit 7 is Insert.
extern uint8_t keyboardStatusByte;

// BIOS video, interrupt 10h.
uint8_t biosGetVideoMode();                          // 0Fh: 3 colour, 7 monochrome
uint16_t biosEgaInformation(uint16_t cx);            // 12h, BL=10h: CX back; unchanged when no EGA
void biosSetCursorShape(uint16_t shape);             // 01h
void biosSetCursorPosition(uint8_t row, uint8_t col);  // 02h, page 0 (DH, DL from 0)
// 06h / 07h: scroll the rectangle (rows and columns from 0, inclusive) by one
// line; the opened line is filled with blanks in attr.
void biosScrollUp(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
void biosScrollDown(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);

// CGA status port 3DAh. The bits alternate on every read so that a wait for
// a retrace always ends.
uint8_t readStatusPort();

// The run-time's console facility.
void consoleStart();                    // video mode check, text attribute under the cursor
uint8_t consoleTextAttribute();         // what consoleStart took (07h on this host)
bool consoleKeyAvailable();             // a key byte can be read now
uint8_t consoleReadKey();               // next key byte; extended keys as 0 and the scan code
void consoleSetBreakCheck(bool on);     // the facility's own Ctrl-Break check
void consoleDelay(int milliseconds);   // waits; the script counts the time instead
void consoleClearScreen(uint8_t attr);  // whole screen blank in attr, cursor top left
// Called by the main loop when an idle pass left nothing to do: sleeps until
// input (or a resize) arrives. Returns false when no input can ever come
// again (the end of a test script, a terminal that hung up).
bool consoleWaitForInput();
// Called by a loop of the program's own that waits for a key and found
// none (a prompt, a question, the error display): the terminal sleeps until
// input may have come, instead of spinning. Under the script it is one
// more "no key" answer, so a starved run still ends.
void consoleAwaitKey();
void consoleFlush();                    // bring the real screen up to date now
void consoleStop();                     // give the terminal back (exit, signals)

// The number of screen rows the running build drives (25 or 43, kept
// within the video memory); the terminal backend shows that many rows.
void consoleSetScreenRows(int rows);

// Backends. The programs use the terminal; the tests use the script
// (tests/support/script_console.h), which only they link.
// startTerminalBackend() takes the terminal (raw keys, the library's screen,
// handlers that give it back on signals) and makes it the backend. When it
// cannot, it gives back what it took, prints why on standard error
// ("peruz: needs a terminal" when standard input or output is no terminal;
// an unknown terminal type, one that cannot show the screen, no resize
// pipe, no memory) and returns false.
bool startTerminalBackend();
