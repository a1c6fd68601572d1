// Test support: a fresh program on the scripted console, temporary folders,
// and a few ways to look at the screen and the windows.
#pragma once

#include <string>
#include <vector>

#include "state/global_state.h"
#include "support/script_console.h"

// Everything back to program start: the global state by value, the scripted
// console, the run-time, the DOS layer and the installation areas (as built).
// The screen is set up (initScreen) but no window exists.
void resetProgram(const ScriptOptions& options = ScriptOptions{});

// resetProgram, the parameters, then start-up steps 1 to 14 (no main loop).
void startSession(const std::vector<std::string>& params = {}, const ScriptOptions& options = ScriptOptions{});

// Keys into the script, then the main loop until it goes idle with the
// script used up.
void runKeys(const std::string& keys);

// A temporary folder, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Writes a file (bytes as given) and returns its host path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
};

// A new text of the given lines made with the line store (each line's
// capacity by the rule in force); the lines in order.
std::vector<LineDesc*> makeText(const std::vector<std::string>& lines);

// A line's characters up to its length, and every line of a text from its
// first line.
std::string lineString(const LineDesc* line);
std::vector<std::string> textLines(LineDesc* anyLine);

// A text in memory for the current window: lines as given, the window's
// view reset to the first line, cursor at row 1, column 1.
void loadText(const std::vector<std::string>& lines);

// Ctrl-key helpers for scripts.
inline std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1F)); }
inline std::string ext(unsigned char scan) { return std::string(1, '\0') + static_cast<char>(scan); }
