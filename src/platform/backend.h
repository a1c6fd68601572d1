// What the console shares with its two backends: the state of the console
// itself (video mode, EGA answer, screen rows) and the functions of the
// terminal and the script backend that console.cpp dispatches to.
#pragma once

#include <cstdint>

enum class ConsoleBackendKind { None, Terminal, Script };

struct ConsoleState {
    ConsoleBackendKind backend = ConsoleBackendKind::None;
    uint8_t videoMode = 3;        // what biosGetVideoMode answers
    bool egaPresent = true;       // what the EGA information call answers
    int screenRows = 25;          // rows the running build drives
    uint8_t textAttribute = 0x07; // taken by consoleStart
    bool breakCheck = true;       // the console facility's own Ctrl-Break check
    uint8_t statusPortPhase = 0;  // toggled by every read of port 3DAh
};
extern ConsoleState consoleState;

// Blank video memory (0720h), the cursor at the top left in the normal
// colour shape, the given keyboard status byte, video mode, EGA answer and
// screen rows. Selects no backend.
void consoleResetState(uint8_t videoMode, bool egaPresent, uint8_t keyboardStatus, int screenRows);

// Terminal backend (terminal_backend.cpp).
bool terminalKeyAvailable();
uint8_t terminalReadKey();
bool terminalWaitForInput();
void terminalAwaitKey();
void terminalDelay(int milliseconds);
void terminalFlush();
void terminalStop();

// Script backend (script_backend.cpp).
bool scriptKeyAvailable();
uint8_t scriptReadKey();
bool scriptWaitForInput();
void scriptAwaitKey();
void scriptDelay(int milliseconds);
