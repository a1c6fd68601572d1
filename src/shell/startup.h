// Start-up in its fixed order, the main loop and the end of the program.
#pragma once

#include <string>
#include <vector>

// Connects the hooks through which lower layers call up: the matcher's
// commands go to the dispatcher, and the keyboard, the line store and the
// window commands show their messages on the message line. Called first by
// startUp; a test that starts no program calls it itself.
void connectLayers();

// Steps 1 to 14 of the start-up: the run-time and console must already be
// set up by the caller (the program's entry or a test).
void startUp();
void runMainLoop();
void shutDown();        // step 16 and the exit chain
// The command line turned into keystrokes pushed in front of the typeahead.
void typeCommandLine();
// The whole program on the terminal: parameters, --help, --version, the
// screen, the run; the exit code.
int programMain(int argc, char** argv, int screenRows);
