// Command dispatch: the table of actions by command code, and the
// bookkeeping every command shares before and after its action (the pending
// sequence and the message line forgotten, the abort and error flags reset,
// the previous position noted, the display step). Codes without an action
// pass through the bookkeeping alone.
#include "shell/dispatch.h"

#include <array>

#include "files/files.h"
#include "keyboard/keyboard.h"
#include "navigation/navigation.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "search/find.h"
#include "state/global_state.h"
#include "text/block.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

using Action = void (*)();

// Line moves leave the scroll they caused for the display step to show.
void lineUpCommand() {
    lineUp();
    globalState.pendingScroll = static_cast<int16_t>(globalState.pendingScroll + globalState.lastLineScroll);
}

void lineDownCommand() {
    lineDown();
    globalState.pendingScroll = static_cast<int16_t>(globalState.pendingScroll + globalState.lastLineScroll);
}

void markBlockBegin() { setBlockMark(BlockBeginEnd); }
void markBlockEnd() { setBlockMark(BlockEndEnd); }

struct Binding {
    CommandCode code;
    Action action;
};

constexpr Binding Bindings[] = {
    {0, cursorLeft},
    {1, cursorRight},
    {2, wordLeft},
    {3, wordRight},
    {4, lineUpCommand},
    {5, lineDownCommand},
    {6, scrollUp},
    {7, scrollDown},
    {8, pageDown},
    {9, pageUp},
    {10, goTextTop},
    {11, endOfText},
    {12, lineStart},
    {13, lineEnd},
    {14, goWindowTop},
    {15, goWindowBottom},
    {18, goToLine},
    {19, goToColumn},
    {21, jumpToPrevious},
    {34, findCommand},
    {37, findNextCommand},
    {41, closeCurrentWindow},
    {44, writeBlockCommand},
    {46, openWindow},
    {52, markBlockBegin},
    {53, markBlockEnd},
    {54, jumpToBlockBegin},
    {55, jumpToBlockEnd},
    {59, toggleBlock},
    {60, markWord},
    {61, toggleMarkers},
    {62, setMarkerCommand<0>}, {63, setMarkerCommand<1>}, {64, setMarkerCommand<2>}, {65, setMarkerCommand<3>},
    {66, setMarkerCommand<4>}, {67, setMarkerCommand<5>}, {68, setMarkerCommand<6>}, {69, setMarkerCommand<7>},
    {70, setMarkerCommand<8>}, {71, setMarkerCommand<9>},
    {72, jumpToMarkerCommand<0>}, {73, jumpToMarkerCommand<1>}, {74, jumpToMarkerCommand<2>},
    {75, jumpToMarkerCommand<3>}, {76, jumpToMarkerCommand<4>}, {77, jumpToMarkerCommand<5>},
    {78, jumpToMarkerCommand<6>}, {79, jumpToMarkerCommand<7>}, {80, jumpToMarkerCommand<8>},
    {81, jumpToMarkerCommand<9>},
    {104, showVersion},
    {105, showFreeMemory},
    {127, changeDirectoryCommand},
    {135, defaultExtensionCommand},
    {151, writeWindowCommand},
    {153, previousWindow},
};

constexpr std::array<Action, 256> buildActions() {
    std::array<Action, 256> a{};
    for (const Binding& b : Bindings) a[b.code] = b.action;
    return a;
}

constexpr std::array<Action, 256> Actions = buildActions();

}  // namespace

// The position before the command is kept in GlobalState, where the line
// store takes its identity away should the command free its line (closing
// the window it was in): the previous position it then becomes names no line.
void dispatchCommand(CommandCode code) {
    GlobalState& g = globalState;
    g.pendingCount = 0;
    clearMessageLine();
    g.repaintAll = true;
    g.cursorPending = true;
    g.commandStartPos = TextPos{};
    if (WindowDesc* w = g.currentWindow) {
        if (w->curLine != nullptr) g.commandStartPos = makePos(w->curLine, w->cursorCol);
        g.commandStartPos.col = w->cursorCol;
    }

    if (Action action = Actions[code]) action();
    const TextPos before = g.commandStartPos;

    clearMessageLine();
    g.abortRequested = false;
    g.commandFailed = false;
    g.abortArmed = false;
    if (g.windowCount <= 0) return;
    if (WindowDesc* w = g.currentWindow) {
        bool sameLine = before.line ? posOnLine(before, w->curLine) : w->curLine == nullptr;
        if (!sameLine || w->cursorCol != before.col) g.previousPos = before;
    }
    displayStep();
}
