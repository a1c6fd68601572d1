// The scripted console used by the tests: keys come from a script, the screen
// is the video memory array, nothing touches the terminal.
//
// A script holds key bytes, idle marks and wait marks. At an idle mark no
// key is offered until the program goes idle (the main loop calls
// consoleWaitForInput); at a wait mark, until the program waits for a key
// (a prompt, a question or an error display found none, or it went idle),
// as a user types the answer once the question shows. When
// the script is used up and the main loop goes idle, consoleWaitForInput
// returns false and the main loop returns. When the program keeps asking for
// a key with the script used up (a prompt, an error waiting for Esc), the run
// ends with ScriptStarved, which names what was on the message line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct ScriptOptions {
    uint8_t videoMode = 3;          // 3 colour, 7 monochrome
    bool egaPresent = true;         // the answer to the EGA information call
    uint8_t keyboardStatus = 0;     // 0040h:0017h at start
    uint64_t arenaBytes = 64u << 20;  // size of the run-time's heap arena
    int screenRows = 25;
};

struct ScriptStarved : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Selects the script backend and resets the console, the run-time (heap
// arena, I/O result, exit chain) and the DOS layer's state to their starts.
void scriptStart(const ScriptOptions& options = ScriptOptions{});
void scriptKeys(const std::string& pcKeyBytes);        // bytes as the PC console gives them
void scriptTerminalBytes(const std::string& bytes);    // raw terminal bytes, decoded as the terminal backend decodes them
void scriptIdle();                                     // an idle mark
void scriptWhenWaiting();                              // a wait mark
bool scriptUsedUp();
// A feeder for long random runs: called when the program waits for a key
// (a prompt, a question, an error display) and the script is used up; it
// adds the keys a user would type now with scriptKeys. When it adds none
// the run starves as without it. Null removes it; scriptStart does too.
using ScriptFeeder = void (*)();
void scriptSetFeeder(ScriptFeeder feeder);
int scriptDelayTotal();                                // milliseconds of consoleDelay so far

// Screen inspection, rows and columns from 1.
std::string screenRowText(int row);                    // the 80 characters of a row
uint8_t screenAttr(int row, int col);
uint8_t screenChar(int row, int col);
