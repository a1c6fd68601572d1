// Go to a line or column typed at the prompt, jumps to stored positions (the
// previous cursor position, the block's ends, the ten markers), setting and
// removing markers, and the free-memory and version lines that wait on the
// message line for Esc.
#include <cstdint>
#include <string>

#include "keyboard/keyboard.h"
#include "navigation/navigation.h"
#include "prompts/messages.h"
#include "prompts/prompt.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "text/block.h"
#include "text/line_index.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

constexpr const char* VersionText = "4.00A";
constexpr uint8_t KeyEsc = 27;

// The number prompt for line numbers. It answers as askNumber does (0 for
// no answer, message 36 and 0 for something that is not a number, "+n" and
// "-n" counted from the current line), but keeps the whole 32-bit value:
// askNumber's 16 bits could not reach a line beyond 32767, nor offer such a
// line as the default.
int64_t askLineNumber(const std::string& text, uint32_t current) {
    NumberAnswer a;
    if (!askNumberAnswer(text, std::to_string(current), a)) return 0;
    if (a.value <= 0) return a.value;
    if (a.plus) return int64_t{current} + a.value;
    if (a.minus) return int64_t{current} - a.value;
    return a.value;
}

}  // namespace

// ==== Go to a line or column ====

void goToColumn() {
    WindowDesc* w = globalState.currentWindow;
    const int16_t n = askNumber(messageText(MsgGoToColumn), w->cursorCol);
    if (n >= 1 && n <= MaxColumn) setColumn(n);
}

void goToLine() {
    GlobalState& g = globalState;
    // The recount must finish, so the default offered is exact.
    g.paintInterruptible = false;
    recountAllPositions();
    g.paintInterruptible = true;
    const int64_t n = askLineNumber(messageText(MsgGoToLine), g.currentWindow->lineNumber);
    if (n != 0) goLine(n);
}

// ==== Jumps ====

void jumpTo(const TextPos& target) {
    GlobalState& g = globalState;
    const TextPos pos = target;  // the moves below must not see the stored position change
    if (pos.line == nullptr) {
        showError(MsgMarkerNotSet);
        return;
    }
    WindowDesc* w = windowHoldingLine(pos);
    if (w == nullptr) {
        showError(MsgMarkerNotViewable);
        return;
    }
    // From here on pos.line is known to be a live line of w's text.
    g.currentWindow = w;
    while (prevLine(w->curLine) != nullptr && w->curLine != w->topLine && w->curLine != pos.line) lineUp();
    if (w->curLine != pos.line) {
        // Where the line lies from here, by the line index: a line below is
        // reached as the line-down moves would reach it; for a line above,
        // those moves would run to the end of the text, which step 6 then
        // leaves again, so only their scroll report is kept.
        LinePlace here;
        LinePlace there;
        placeLine(w->curLine, here);
        placeLine(pos.line, there);
        if (there.number > here.number) {
            moveDownTo(pos.line, there.number - here.number);
        } else {
            const LineMark last = lastLineOf(w->curLine);
            const uint32_t toEnd = last.number - here.number;
            const int rowsBelow = textRows(w) - w->cursorRow;
            if (toEnd > 0) g.lastLineScroll = static_cast<int16_t>(static_cast<int64_t>(toEnd) > rowsBelow ? -1 : 0);
            w->topLine = pos.line;
            w->curLine = pos.line;
            w->cursorRow = 1;
            w->lineNumber = there.number;
        }
    }
    w->cursorCol = pos.col;
}

void jumpToPrevious() { jumpTo(globalState.previousPos); }
void jumpToBlockBegin() { jumpTo(globalState.blockBegin); }
void jumpToBlockEnd() { jumpTo(globalState.blockEnd); }

void jumpToMarker(int n) {
    if (n < 0 || n > 9) {
        showError(MsgInvalidMarker);
        return;
    }
    jumpTo(globalState.markers[n]);
}

// ==== Markers ====

void setMarker(int n) {
    GlobalState& g = globalState;
    if (n < 0 || n > 9) {
        showError(MsgInvalidMarker);
        return;
    }
    TextPos& m = g.markers[n];
    if (m.line != nullptr) setLineFlag(m.line, LineShowsMarker, false);
    WindowDesc* w = g.currentWindow;
    if (posOnLine(m, w->curLine) && m.col == w->cursorCol)
        m = TextPos{};
    else
        m = makePos(w->curLine, w->cursorCol);
    // Showing the markers from hidden rebuilds the flags of every marker line.
    g.markersHidden = true;
    toggleMarkers();
}

// ==== Information lines ====

std::string freeMemoryText() {
    std::string s(1, ' ');
    s += std::to_string(freeMemory());
    s += messageText(MsgRamBytesFree);
    if (s.size() > 80) s.resize(80);
    return s;
}

void showFreeMemory() {
    askKey(freeMemoryText() + "-" + messageText(MsgPressEsc), std::string(1, static_cast<char>(KeyEsc)));
}

void showVersion() {
    GlobalState& g = globalState;
    showMessage(messageText(MsgVersion) + VersionText + "-" + messageText(MsgPressEsc));
    while (waitKey() != KeyEsc && !g.abortRequested) {
    }
    showMessage("");
}
