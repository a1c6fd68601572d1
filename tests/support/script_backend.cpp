// The scripted console of the tests: keys and idle marks from a queue the
// test fills, delays counted instead of slept, the screen read back from
// video memory. A program that waits for a key the script will never give
// ends the run with ScriptStarved instead of hanging.
#include <deque>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keydecode.h"
#include "platform/runtime.h"
#include "support/script_console.h"

namespace {

constexpr int IdleMark = -1;
constexpr int WaitMark = -2;  // keys behind it come once the program waits for one
// This many "no key" answers in a row, with no idle wait between them, mean
// the program waits for a key in a loop of its own.
constexpr long StarvedAfter = 1000000;

struct ScriptState {
    std::deque<int> items;  // key bytes 0..255, idle and wait marks
    long emptyAnswers = 0;  // "no key" answers since the last key or idle wait
    int delayTotal = 0;     // milliseconds asked of consoleDelay
    ScriptFeeder feeder = nullptr;
};

ScriptState script;

bool scriptKeyAvailable();
uint8_t scriptReadKey();
bool scriptWaitForInput();
void scriptAwaitKey();
void scriptDelay(int milliseconds);
void scriptDoesNothing() {}  // the script has no real screen to flush and no terminal to give back

constexpr ConsoleBackend ScriptBackend = {scriptKeyAvailable, scriptReadKey, scriptWaitForInput, scriptAwaitKey,
                                          scriptDelay,        scriptDoesNothing, scriptDoesNothing};

std::string trimmedRow(int row) {
    std::string text = screenRowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The program waits for a key: a feeder may type one now.
void feedWhenUsedUp() {
    if (script.items.empty() && script.feeder != nullptr) script.feeder();
}

[[noreturn]] void starve() {
    script.emptyAnswers = 0;
    std::string why = script.items.empty() ? "the script is used up" : "the script holds an idle mark";
    if (!script.items.empty() && script.items.front() == WaitMark) why = "the script holds a wait mark";
    throw ScriptStarved("the program waits for a key but " + why + "; message line: \"" + trimmedRow(1) + "\"");
}

}  // namespace

void scriptStart(const ScriptOptions& options) {
    consoleUseBackend(ScriptBackend);
    consoleResetState(options.videoMode, options.egaPresent, options.keyboardStatus, options.screenRows);
    script = ScriptState{};
    heapInit(options.arenaBytes);
    runtimeSetIoResult(0);
    runtimeTakeIoResult();
    exitProc = nullptr;
    dosReset();
}

void scriptKeys(const std::string& pcKeyBytes) {
    for (char c : pcKeyBytes) script.items.push_back(static_cast<uint8_t>(c));
}

// The bytes come all at once, so no Esc times out between them; an Esc
// left pending at their end counts as the Esc key.
void scriptTerminalBytes(const std::string& bytes) {
    KeyDecoder decoder;
    std::string keys;
    for (char c : bytes) keyDecodeByte(decoder, static_cast<uint8_t>(c), 0, keys);
    keyDecodeSettle(decoder, keys);
    scriptKeys(keys);
}

void scriptIdle() { script.items.push_back(IdleMark); }

void scriptWhenWaiting() { script.items.push_back(WaitMark); }

bool scriptUsedUp() { return script.items.empty(); }

void scriptSetFeeder(ScriptFeeder feeder) { script.feeder = feeder; }

int scriptDelayTotal() { return script.delayTotal; }

std::string screenRowText(int row) {
    std::string text(VideoColumns, ' ');
    if (row < 1 || row > VideoRows) return text;
    for (int col = 0; col < VideoColumns; ++col)
        text[col] = static_cast<char>(videoMemory[(row - 1) * VideoColumns + col] & 0xFF);
    return text;
}

uint8_t screenAttr(int row, int col) {
    if (row < 1 || row > VideoRows || col < 1 || col > VideoColumns) return 0;
    return static_cast<uint8_t>(videoMemory[(row - 1) * VideoColumns + col - 1] >> 8);
}

uint8_t screenChar(int row, int col) {
    if (row < 1 || row > VideoRows || col < 1 || col > VideoColumns) return 0;
    return static_cast<uint8_t>(videoMemory[(row - 1) * VideoColumns + col - 1] & 0xFF);
}

// ==== Backend calls ====

namespace {

bool scriptKeyAvailable() {
    if (!script.items.empty() && script.items.front() >= 0) {
        script.emptyAnswers = 0;
        return true;
    }
    if (++script.emptyAnswers >= StarvedAfter) starve();
    return false;
}

// The PC console would block here until a key comes; a script that has
// none to give can only end the run.
uint8_t scriptReadKey() {
    feedWhenUsedUp();
    if (script.items.empty() || script.items.front() < 0) starve();
    script.emptyAnswers = 0;
    int key = script.items.front();
    script.items.pop_front();
    return static_cast<uint8_t>(key);
}

// The main loop went idle: idle marks are passed, and so are wait marks (an
// idle program waits for its next key too).
bool scriptWaitForInput() {
    script.emptyAnswers = 0;
    while (!script.items.empty() && script.items.front() < 0) script.items.pop_front();
    return !script.items.empty();
}

// A wait loop of the program found no key: a wait mark is passed.
void scriptAwaitKey() {
    feedWhenUsedUp();
    if (!script.items.empty() && script.items.front() == WaitMark) {
        script.items.pop_front();
        script.emptyAnswers = 0;
        return;
    }
    scriptKeyAvailable();
}

void scriptDelay(int milliseconds) { script.delayTotal += milliseconds; }

}  // namespace
