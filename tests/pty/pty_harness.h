// A pseudo-terminal harness for end-to-end tests: it starts a real program
// in a pty of a given size, types bytes into it, feeds everything the
// program writes into a terminal emulator (libvterm) and answers questions
// about the emulated screen, the child's fate and the terminal's modes.
// Every wait has a timeout; the child is killed when the harness goes.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

std::string describeRgb(const Rgb& c);

// The colour of one cell as the emulator would draw it (reverse video
// already applied), and whether it was the terminal's default colour.
struct CellColours {
    Rgb fg;
    Rgb bg;
    bool defaultFg = false;
    bool defaultBg = false;
    bool reverse = false;
};

struct PtyOptions {
    int rows = 25;
    int cols = 80;
    // Set in the child's environment (an empty value unsets the name).
    // TERM is xterm-256color unless given here; LINES, COLUMNS and NO_COLOR
    // are removed unless given here.
    std::vector<std::pair<std::string, std::string>> env;
    std::string workDir;  // empty: the harness's own working directory
};

struct PtySession {
    PtySession();
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts argv[0] (a path) with the arguments in a new pty. False when the
    // pty or the fork failed; an exec failure shows as exit status 127.
    bool start(const std::vector<std::string>& argv, const PtyOptions& options = PtyOptions{});

    // Writes bytes to the program's keyboard, then reads what it answered
    // within a short moment.
    void type(const std::string& bytes);
    // Writes bytes to the program's keyboard and reads nothing back, as a
    // terminal that stopped reading; false when they did not all fit.
    bool typeWithoutReading(const std::string& bytes);
    // Reads whatever the program writes for up to ms milliseconds.
    void pump(int ms);
    // Gives the terminal a new size; the program gets SIGWINCH.
    void resize(int newRows, int newCols);

    // Waits, reading output, until the condition holds; false on timeout.
    bool waitForText(const std::string& text, int timeoutMs = 5000);               // anywhere on the screen
    bool waitForTextAt(int row, int col, const std::string& text, int timeoutMs = 5000);
    bool waitQuiet(int quietMs, int timeoutMs = 5000);                             // no output for quietMs
    bool waitExit(int timeoutMs = 5000);

    // The emulated screen, rows and columns from 1.
    std::string rowText(int row) const;                  // UTF-8, blanks for empty cells
    std::u32string rowCodePoints(int row) const;
    std::string textAt(int row, int col, int length) const;
    std::string screenText() const;                      // every row, one per line
    CellColours colours(int row, int col) const;
    // The PC colour (0 to 15) nearest to the cell's drawn colour; -1 when the
    // cell uses the terminal's default colour.
    int pcForeground(int row, int col) const;
    int pcBackground(int row, int col) const;
    std::pair<int, int> cursor() const;                  // row, column from 1
    bool altScreenActive() const;                        // the emulator's alternate-screen state

    // The raw output so far, and whether its last alternate-screen switch
    // (1049, 1047 or 47) turned the alternate screen off.
    const std::string& output() const { return rawOutput; }
    bool sawAltScreenOn() const;
    bool altScreenLeftInOutput() const;

    // The child.
    bool exited();                   // reaps the child when it has ended
    // Waits for the child to end without reading its output; false on timeout.
    bool waitExitWithoutReading(int timeoutMs);
    // The child sleeps in a write to the terminal (from /proc); false when
    // it does not, or when the host does not tell.
    bool blockedInWrite() const;
    bool exitedNormally() const { return hasExited && WIFEXITED(waitStatus); }
    int exitCode() const { return hasExited && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
    int termSignal() const { return hasExited && WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0; }
    void sendSignal(int sig);
    pid_t pid() const { return childPid; }

    // The pty's terminal modes as they are now (also after the child ended)
    // and as they were before the child started.
    termios terminalModes() const;
    termios initialModes() const { return startModes; }

    // Everything the screen shows, for failure messages.
    std::string dump() const;

    // Internals reached from the emulator's callbacks.
    void emulatorOutput(const char* bytes, size_t length);
    void applyOsc(const std::string& command);
    void setAltScreen(bool on) { altScreen = on; }

private:
    void feed(const char* bytes, size_t length);
    bool readSome(int timeoutMs);      // true when bytes arrived
    void killChild();

    int master = -1;
    int slave = -1;                    // kept open so the modes stay readable after the child ends
    pid_t childPid = -1;
    bool hasExited = false;
    int waitStatus = 0;
    termios startModes{};
    std::string rawOutput;
    int rows = 25;
    int cols = 80;
    bool altScreen = false;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    Rgb basePalette[256];
    bool paletteSet[256] = {};
};

// The PC colour order: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8 dark grey, 9 to 15 their bright forms.
const char* pcColourName(int pc);

// Paths of the programs under test and of the source folder.
std::string peruzBinary();
std::string peruz43Binary();
std::string peruzinstBinary();
std::string sourceDir();

// Runs a shell command without a terminal; its standard output (and standard
// error when the command redirects it) and exit status.
struct CommandResult {
    std::string output;
    int exitCode = -1;
};
CommandResult runCommand(const std::string& shellCommand);
std::string shellQuote(const std::string& s);
