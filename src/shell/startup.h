// Start-up in its fixed order, the main loop and the end of the program.
#pragma once

#include <string>
#include <vector>

// Connects the hooks through which lower layers call up: the matcher's
// commands go to the dispatcher, and the keyboard, the line store and the
// window commands show their messages on the message line. Called first by
// startUp; a test that starts no program calls it itself.
void connectLayers();

// Start-up steps 2 to 14, in their fixed order, each relying on the ones
// before it: the exit handler, the start values, the screen, the keys, the
// critical-error handler, the first window and the command line typed in.
// The run-time and the console backend are the caller's (the program's
// entry or a test).
void startUp();
// One key per turn while keys wait, otherwise one idle pass. When a pass
// leaves nothing to do the console may sleep until input comes; when no
// input can come any more (a hung-up terminal, the end of a test script)
// the loop ends as if the user had left.
void runMainLoop();
// The end: the screen cleared in the attribute the console found at start,
// the cursor top left, then the exit chain.
void shutDown();
// Each of the first three parameters becomes the open-file command, the
// name and Enter, pushed in front of the typeahead. Without parameters, or
// when a parameter cancels the list, the open-file command runs once with
// an empty answer, and so it does when not even the first name fits. A
// name whose keys do not fit whole into the 255 bytes is dropped with the
// names after it: a name cut short would leave its prompt waiting, unseen,
// for the rest.
void typeCommandLine();
// Options come before "--"; every parameter after it, and every one that
// does not start with "-", is a name. An unknown option is refused before
// the screen is taken, with exit code 2. When the first name could not be
// opened the program ends with exit code 1 and says why once the terminal
// is back.
int programMain(int argc, char** argv, int screenRows);
