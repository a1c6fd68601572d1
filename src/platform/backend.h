// What the console shares with its backends: the state of the console
// itself (video mode, EGA answer, screen rows) and the table of functions
// through which a backend answers the console facility's key, wait, delay,
// flush and stop calls. The terminal backend is in terminal_backend.cpp;
// the scripted one of the tests is built with the tests alone.
#pragma once

#include <cstdint>

struct ConsoleState {
    uint8_t videoMode = 3;        // what biosGetVideoMode answers
    bool egaPresent = true;       // what the EGA information call answers
    int screenRows = 25;          // rows the running build drives
    uint8_t textAttribute = 0x07; // taken by consoleStart
    bool breakCheck = true;       // the console facility's own Ctrl-Break check
    uint8_t statusPortPhase = 0;  // toggled by every read of port 3DAh
};
extern ConsoleState consoleState;

// A backend's answers to the console facility, one function for each call
// of console.h that reaches past video memory.
struct ConsoleBackend {
    bool (*keyAvailable)();            // consoleKeyAvailable
    uint8_t (*readKey)();              // consoleReadKey
    bool (*waitForInput)();            // consoleWaitForInput
    void (*awaitKey)();                // consoleAwaitKey
    void (*delay)(int milliseconds);   // consoleDelay, never asked for 0 or less
    void (*flush)();                   // consoleFlush
    void (*stop)();                    // consoleStop
};

// Makes backend the one every console call goes to from now on; a backend
// chooses itself once, when it starts. Before any has, the console has no
// keys: no key is available, a read gives Esc (27), a wait returns false,
// and delay, flush and stop do nothing.
void consoleUseBackend(const ConsoleBackend& backend);

// Blank video memory (0720h), the cursor at the top left in the normal
// colour shape, the given keyboard status byte, video mode, EGA answer and
// screen rows. The backend in use stays.
void consoleResetState(uint8_t videoMode, bool egaPresent, uint8_t keyboardStatus, int screenRows);
