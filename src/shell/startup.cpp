// The spine of the program: start-up in its fixed order, the exit handler
// that gives DOS its Ctrl-Break checking back, the command line typed in as
// keystrokes, the main loop that alternates between one key and one idle
// pass, the end of the run, and the program's entry on the terminal.
#include "shell/startup.h"

#include <string>

#include "files/files.h"
#include "install/install.h"
#include "keyboard/keyboard.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "shell/dispatch.h"
#include "state/global_state.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

constexpr CommandCode OpenFileCommand = 46;
constexpr int MaxCommandLineParams = 3;
constexpr size_t MaxKeystrokes = 255;
constexpr char CarriageReturn = 13;

// The name the first window was opened with from the command line (empty:
// the start-up window's own), for the report when that open fails.
std::string firstOpenName;

// DOS's Ctrl-Break checking as found at start-up, and the exit handler that
// was head of the chain before ours.
uint8_t savedBreakState = 1;
ExitProc previousExitProc = nullptr;

// Runs in the run-time's exit chain, also when the run-time ends the
// program with an error of its own.
void restoreBreakState() {
    exitProc = previousExitProc;
    dosSetBreakState(savedBreakState);
}

// A parameter that cannot stand as a typed name cancels the whole list: a
// wildcard, and also a control byte or DEL, which would be replayed as an
// editing key or a command instead of as part of the name, and a blank,
// which would end the typed name early and so name another file.
bool cancelsList(const std::string& param) {
    if (holdsWildcard(param)) return true;
    for (char ch : param) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c < 32 || c == 127 || c == installedBlank()) return true;
    }
    return false;
}

// The message of the report at exit: the error's text without the blanks
// around it.
std::string reportText(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "cannot be opened";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The abort key caught by the main loop itself, between two commands: that
// happens only while the command line is replayed, and its notice has
// already discarded the rest of the replay. No command runs for the request
// to stop, so it goes, with the error flag and any sequence the replay had
// begun; left standing, it would cut short the next command the user types.
void dropAbortBetweenCommands() {
    GlobalState& g = globalState;
    g.abortRequested = false;
    g.commandFailed = false;
    g.pendingCount = 0;
    g.repaintAll = true;
    g.cursorPending = true;
}

void printUsage(int screenRows) {
    const char* name = screenRows == 43 ? "peruz43" : "peruz";
    runtimeWriteOutput(std::string("Usage: ") + name + " [OPTION] [--] [FILE]...\n");
    runtimeWriteOutput(
        "A read-only viewer for plain text files, in up to six windows.\n"
        "The first three files named open in windows of their own.\n"
        "\n"
        "Keys:\n"
        "  Cursor      arrows, or ^S ^D ^E ^X; Ctrl-Left Ctrl-Right or ^A ^F by word\n"
        "  Scroll      PgUp PgDn or ^R ^C by page; ^W ^Z by line\n"
        "  Line        Home End or ^Q^S ^Q^D\n"
        "  Text        Ctrl-PgUp Ctrl-PgDn or ^Q^R ^Q^C to its top and its end\n"
        "  Window      Ctrl-Home Ctrl-End or ^Q^E ^Q^X to its top and bottom row\n"
        "  Go to       ^J^L line, ^J^C column, ^Q^P back to the previous position\n"
        "  Find        ^Q^F find (options U B W G L), ^L find again\n"
        "  Block       ^K^B (F7) begin, ^K^K (F8) end, ^K^H hide or show, ^K^T word,\n"
        "              ^Q^B ^Q^K jump to its ends, ^K^W write it to a file\n"
        "  Markers     ^K0 .. ^K9 set, ^Q0 .. ^Q9 jump, ^K^M show or hide\n"
        "  Windows     ^O^A (Shift-F3) open a file, ^O^P (Shift-F6) window above,\n"
        "              ^K^N write the window's text, ^K^Q close the window\n"
        "  Other       ^J^D drive or directory, ^J^E default extension,\n"
        "              ^J^V version, ^J^R free memory\n"
        "  Abort       ^U while a prompt, a find or a write runs\n"
        "\n"
        "A second key may be typed with or without Ctrl: ^K Q is ^K^Q.\n"
        "Closing the last window with ^K^Q ends the program.\n"
        "\n"
        "Options:\n"
        "  -h, --help  show this text\n"
        "  --version   show the version\n"
        "  --          every parameter after it is a file name\n");
}

}  // namespace

void connectLayers() {
    keyboardHooks.runCommand = dispatchCommand;
    keyboardHooks.echoKeys = showMessage;
    keyboardHooks.clearEcho = clearMessageLine;
    keyboardHooks.showError = showError;
    lineStoreHooks.showError = showError;
    windowHooks.showError = showError;
    windowHooks.showWorking = showWorking;
}

void startUp() {
    GlobalState& g = globalState;
    connectLayers();

    // 2. The console facility: video mode check, attribute for the exit.
    consoleStart();

    // 3. Our exit handler heads the chain; DOS Ctrl-Break checking goes off.
    // A second start-up in one process (the tests) must neither chain the
    // handler to itself nor take the state it switched off as the one to
    // give back.
    if (exitProc != restoreBreakState) {
        previousExitProc = exitProc;
        exitProc = restoreBreakState;
        savedBreakState = dosGetBreakState();
    }
    dosSetBreakState(0);

    // 4. Start values: the record's defaults give them; here the pool of
    // window records goes on the free list one by one.
    g.freeWindows = nullptr;
    for (WindowDesc& w : g.windowPool) {
        w.next = g.freeWindows;
        g.freeWindows = &w;
    }
    for (TextPos& m : g.markers) m = TextPos{};
    g.blockBegin = TextPos{};
    g.blockEnd = TextPos{};
    g.reservedWord = installedReservedWord();

    // 5. The screen.
    initScreen();

    // 6. Text identities.
    g.nextTextId = 0;

    // 7. Key table, pending sequence and abort key.
    initCommandKeys();

    // 8. Critical errors.
    installCriticalErrorHandler();

    // 9. Key input: no Ctrl-Break check of the console's own, an empty ring,
    // and the line editor in insert mode.
    consoleSetBreakCheck(false);
    g.typeaheadIn = 0;
    g.typeaheadOut = 0;
    g.editInsert = true;

    // 10. Line buffers get the capacity rule.
    g.exactCapacity = false;

    // 11. No search yet.
    g.searchString.clear();
    g.searchOptions.clear();

    // 12. The parameters stay with the run-time; typeCommandLine reads them.

    // 13. The first window over the whole window area, uncounted.
    clearMessageLine();
    WindowDesc* w = createWindow(g.screen.windowAreaTop, g.screen.windowAreaRows, 1, 1,
                                 installedDefaultFileName());
    if (w == nullptr) runtimeFatal("out of memory");
    w->next = w;
    w->prev = w;
    g.currentWindow = w;
    g.firstWindow = w;
    g.previousPos = makePos(w->topLine, 1);

    // 14. The command line as keystrokes.
    typeCommandLine();
}

void typeCommandLine() {
    std::string k = sequenceFor(OpenFileCommand);
    std::string cr(1, CarriageReturn);
    std::string s;
    firstOpenName.clear();
    int count = paramCount();
    if (count == 0) {
        s = k + cr;
    } else if (!k.empty()) {
        for (int i = 1; i <= count && i <= MaxCommandLineParams; ++i) {
            std::string param = paramStr(i);
            if (cancelsList(param)) {
                s = k + cr;
                firstOpenName.clear();
                break;
            }
            std::string keys = k + param + cr;
            if (s.size() + keys.size() > MaxKeystrokes) break;
            s += keys;
            if (i == 1) firstOpenName = param;
        }
        if (s.empty()) s = k + cr;
    }
    pushKeys(s);
}

void runMainLoop() {
    GlobalState& g = globalState;
    g.quitRequested = false;
    while (!g.quitRequested) {
        bool keyInRing = pollKeyboard();
        if (g.abortRequested) dropAbortBetweenCommands();
        if (keyInRing) {
            handleKey();
            continue;
        }
        if (idleUpdate() && !consoleWaitForInput()) return;
    }
}

void shutDown() {
    consoleClearScreen(consoleTextAttribute());
    biosSetCursorPosition(0, 0);
    runtimeRunExitChain();
}

int programMain(int argc, char** argv, int screenRows) {
    const char* program = screenRows == 43 ? "peruz43" : "peruz";
    std::vector<std::string> names;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string p = argv[i];
        if (options && p == "--") {
            options = false;
        } else if (options && (p == "--help" || p == "-h")) {
            printUsage(screenRows);
            return 0;
        } else if (options && p == "--version") {
            runtimeWriteOutput("peruz 4.00A\n");
            return 0;
        } else if (options && !p.empty() && p[0] == '-') {
            runtimeWriteError("peruz: unknown option " + p + "\nTry '" + program + " --help'.\n");
            return 2;
        } else {
            names.push_back(p);
        }
    }

    heapInit(0);
    runtimeSetParameters(names);
    consoleSetScreenRows(screenRows);
    setBuildScreenRows(screenRows);
    if (!startTerminalBackend()) return 1;
    startUp();
    runMainLoop();
    shutDown();
    consoleStop();
    GlobalState& g = globalState;
    if (g.exitCode != 0) {
        std::string name = firstOpenName.empty() ? installedDefaultFileName() : firstOpenName;
        runtimeWriteError("peruz: " + name + ": " + reportText(g.lastErrorText) + "\n");
    }
    return g.exitCode;
}
