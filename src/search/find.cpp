// Find and find-next. Find asks for a search text and option letters, then
// searches the current window's text line by line from the cursor: each line
// is copied once into the transfer buffer, followed by the text's line
// break (or as many blanks on the last line) so that a word at a line's end
// meets a delimiter and a text ending in the line break finds line ends.
// Find-next runs find again without asking.
#include "search/find.h"

#include <algorithm>
#include <cstring>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "navigation/navigation.h"
#include "platform/ascii.h"
#include "prompts/messages.h"
#include "prompts/prompt.h"
#include "screen/screen.h"
#include "search/primitives.h"
#include "state/global_state.h"
#include "text/block.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

constexpr int OptionsFieldWidth = 10;
constexpr int OptionsLength = 6;

// What stays the same from one line to the next during a search.
struct LineSearch {
    std::string pattern;          // folded to upper case under U
    std::string lineBreak;        // appended to every line but the last
    uint8_t blank = ' ';          // stands in for the line break on the last line
    bool delimiter[256] = {};     // the characters that end a word, for W
};

// Sets the five option flags from the letters given, in either case.
// N is accepted for find and does nothing; other characters are ignored.
void parseOptions(const std::string& letters) {
    GlobalState& g = globalState;
    g.optIgnoreCase = g.optBackward = g.optWholeWord = g.optGlobal = g.optInBlock = false;
    for (char c : letters) {
        switch (c) {
            case 'U': case 'u': g.optIgnoreCase = true; break;
            case 'B': case 'b': g.optBackward = true; break;
            case 'W': case 'w': g.optWholeWord = true; break;
            case 'G': case 'g': g.optGlobal = true; break;
            case 'L': case 'l': g.optInBlock = true; break;
            default: break;
        }
    }
}

// Lets the user edit a copy of answer after the prompt text on the message
// line; the copy is kept unless the edit was aborted.
void askFor(const std::string& prompt, int width, int maxLen, bool visible, std::string& answer) {
    GlobalState& g = globalState;
    if (visible) showMessage(prompt);
    std::string edit = answer;
    EditField field;
    field.colOffset = static_cast<int>(prompt.size());
    field.row = 1;
    field.width = width;
    field.maxLen = maxLen;
    field.visible = visible;
    editLine(edit, field);
    if (!g.abortRequested) answer = edit;
}

// Builds the image of line in the transfer buffer: its characters, then the
// line break when another line follows, blanks otherwise. Folds it under U.
// length is the line's length; the result is the searched length.
int loadLineImage(const LineDesc* line, int length, const LineSearch& s, bool fold) {
    uint8_t* buf = globalState.transferBuffer;
    if (length > 0) std::memcpy(buf + 1, lineText(line), static_cast<size_t>(length));
    const int breakLength = static_cast<int>(s.lineBreak.size());
    if (nextLine(line) != nullptr)
        std::memcpy(buf + 1 + length, s.lineBreak.data(), static_cast<size_t>(breakLength));
    else
        std::memset(buf + 1 + length, s.blank, static_cast<size_t>(breakLength));
    const int n = length + breakLength;
    if (fold) upcaseBytes(buf, n);
    return n;
}

// The first match on the line image of length n from col in the search
// direction, whole words only under W; 0 when there is none.
int searchLine(int n, int col, const LineSearch& s) {
    const GlobalState& g = globalState;
    const uint8_t* buf = g.transferBuffer;
    const int len = static_cast<int>(s.pattern.size());
    for (;;) {
        int f = g.optBackward ? findBackward(buf, col, s.pattern) : findForward(buf, col, n, s.pattern);
        if (f == 0 || !g.optWholeWord) return f;
        bool startsWord = f == 1 || s.delimiter[buf[f - 1]];
        bool endsWord = f + len > n || s.delimiter[buf[f + len]];
        if (startsWord && endsWord) return f;
        if (g.optBackward) {
            col = f + len - 2;
            if (col < len) return 0;
        } else {
            col = f + 1;
            if (col + len > n) return 0;
        }
    }
}

}  // namespace

int searchStartColumn(int cursorCol) {
    return globalState.optBackward ? cursorCol - 1 : cursorCol;
}

// Line by line in the direction of B, polling the keyboard once a line so
// that the abort key stops a search through a long text. Under L the search
// stops after the line of the block's far end, and a match counts only when
// it starts inside the block (its end column included).
LineDesc* searchText(int& col, const std::string& text, LineDesc* line) {
    GlobalState& g = globalState;
    if (text.empty()) return nullptr;
    LineSearch s;
    s.pattern = text;
    if (g.optIgnoreCase) upcaseString(s.pattern);
    s.lineBreak = lineBreakBytes(g.currentWindow->lineBreak);
    s.blank = installedBlank();
    if (g.optWholeWord)
        for (char c : installedWordDelimiters()) s.delimiter[static_cast<uint8_t>(c)] = true;

    const TextPos& farEnd = g.optBackward ? g.blockBegin : g.blockEnd;
    // Starting on the far end's line already counts as having reached it:
    // nothing beyond it could be accepted anyway.
    bool boundaryDone = g.optInBlock && line != nullptr && posOnLine(farEnd, line);
    const int breakLength = static_cast<int>(s.lineBreak.size());
    int found = 0;
    while (line != nullptr) {
        pollForAbort();
        if (g.abortRequested) return nullptr;
        const int n = lineLength(line) + breakLength;
        if (g.optBackward && col > n) col = n;
        if (col >= 1 && col <= n) found = searchLine(loadLineImage(line, n - breakLength, s, g.optIgnoreCase), col, s);
        if (found != 0) break;
        if (g.optInBlock && boundaryDone) return nullptr;
        if (g.optBackward) {
            line = prevLine(line);
            if (line != nullptr) col = lineLength(line) + breakLength;
        } else {
            line = nextLine(line);
            col = 1;
        }
        if (g.optInBlock && line != nullptr && posOnLine(farEnd, line)) boundaryDone = true;
    }
    if (line == nullptr) return nullptr;
    if (g.optInBlock && !inBlock(line, found, false)) return nullptr;
    col = found;
    return line;
}

// The prompts show only when find asks and no replayed keys are pending;
// otherwise the edits run unseen. The options prompt comes only after a
// search text was accepted, which makes find-next active even when the
// options are then given up with Esc.
void findCommand() {
    GlobalState& g = globalState;
    g.abortArmed = true;
    const bool visible = g.searchAsk && g.pushedKeys == 0;

    if (g.searchAsk) {
        std::string prompt = messageText(MsgSearchFor);
        int width = MessageWidth - static_cast<int>(prompt.size());
        askFor(prompt, width, width, visible, g.searchString);
    }
    if (g.abortRequested || g.searchString.empty()) {
        if (visible) placeCursor();
        return;
    }
    g.lastSearchKind = 0;

    if (g.searchAsk) askFor(messageText(MsgOptions), OptionsFieldWidth, OptionsLength, visible, g.searchOptions);
    if (!g.abortRequested) parseOptions(g.searchOptions);
    if (visible) placeCursor();
    if (g.abortRequested) return;

    if (g.optInBlock) {
        if (blockUndefined()) {
            showError(MsgNoBlock);
            return;
        }
        jumpTo(g.optBackward ? g.blockEnd : g.blockBegin);
        if (g.commandFailed) return;
    } else if (g.optGlobal) {
        if (g.optBackward) endOfText(); else goTextTop();
    }

    showMessage(messageText(MsgSearching));
    WindowDesc* w = g.currentWindow;
    if (w == nullptr) return;
    int col = searchStartColumn(w->cursorCol);
    LineDesc* line = searchText(col, g.searchString, w->curLine);
    if (line != nullptr) {
        const int len = static_cast<int>(g.searchString.size());
        // A match ending in the line break of a full-length line would put
        // the cursor past the last column a text can have.
        const int target = std::min(g.optBackward ? col : col + len, MaxColumn);
        jumpTo(makePos(line, target));
        if (!g.commandFailed) showMatch(col, col + len - 1, attr(AttrStatus), true);
    } else if (!g.abortRequested) {
        showError(MsgNotFound);
    }
}

void findNextCommand() {
    GlobalState& g = globalState;
    g.searchAsk = false;
    if (g.lastSearchKind == 0) findCommand();
    g.searchAsk = true;
}
