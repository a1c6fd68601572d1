// The prompt line and its line editor, number input and yes/no questions.
// Every prompt asks on the message line; the editor has fixed editing keys
// of its own (control keys, and extended keys translated to them).
#include "prompts/prompt.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "install/install.h"
#include "keyboard/keyboard.h"
#include "prompts/messages.h"
#include "screen/screen.h"
#include "state/global_state.h"

namespace {

constexpr int NumberFieldWidth = 30;
enum : uint8_t {
    KeyWordLeft = 1,     // ^A
    KeyHome = 2,         // ^B
    KeyRight = 4,        // ^D
    KeyEnd = 5,          // ^E
    KeyWordRight = 6,    // ^F
    KeyDelete = 7,       // ^G
    KeyBackspace = 8,    // ^H
    KeyEnter = 13,
    KeyNo = 14,          // ^N
    KeyLiteral = 16,     // ^P
    KeyRestore = 18,     // ^R
    KeyLeft = 19,        // ^S
    KeyInsert = 22,      // ^V
    KeyClear = 24,       // ^X
    KeyDeleteToEnd = 25, // ^Y
    KeyYes = 25,         // ^Y at a question
    KeyEsc = 27,
    KeyRubout = 127,
};

// Extended keys by scan code, and the editing key each becomes; a scan code
// not in the list becomes 0, which the editor ignores.
const char ExtendedScans[] = "sMtSGOKRwu";
const uint8_t ExtendedKeys[] = {0x00, 0x01, 0x04, 0x06, 0x07, 0x02, 0x05, 0x13, 0x16, 0x18, 0x19};

uint8_t translateScan(uint8_t scan) {
    for (int i = 0; ExtendedScans[i] != '\0'; ++i)
        if (static_cast<uint8_t>(ExtendedScans[i]) == scan) return ExtendedKeys[i + 1];
    return ExtendedKeys[0];
}

// The next editing key; nothing meaningful when an abort was requested.
uint8_t readEditKey() {
    GlobalState& g = globalState;
    uint8_t key = waitKey();
    if (g.abortRequested || key != 0) return key;
    uint8_t scan = waitKey();
    if (g.abortRequested) return 0;
    return translateScan(scan);
}

// One edit in progress. Positions count from 1: character i is buf[i - 1].
struct Edit {
    std::string buf;
    int pos = 1;
    int first = 1;   // the first position shown (from 1; above 1 only in a field that scrolls)
    EditField field;
};

int length(const Edit& ed) {
    return static_cast<int>(ed.buf.size());
}

bool blankAt(const Edit& ed, int i) {
    return static_cast<uint8_t>(ed.buf[static_cast<size_t>(i - 1)]) == installedBlank();
}

// The screen column of position i of the answer.
int columnOf(const Edit& ed, int i) {
    return ed.field.colOffset + i - ed.first + 1;
}

// Writes the shown characters from k on, control characters 64 higher in
// the control attribute, then blanks up to the last column of the field.
void redrawScrolled(const Edit& ed, int k) {
    GlobalState& g = globalState;
    const EditField& f = ed.field;
    const uint8_t textAttr = attr(AttrMessage);
    const int last = std::min(length(ed), ed.first + f.shown - 1);
    for (int i = std::max(k, ed.first); i <= last; ++i) {
        uint8_t ch = static_cast<uint8_t>(ed.buf[static_cast<size_t>(i - 1)]);
        if (ch < 32)
            writeString(std::string(1, static_cast<char>(ch + 64)), f.row, columnOf(ed, i), g.screen.controlAttr);
        else
            writeString(std::string(1, static_cast<char>(ch)), f.row, columnOf(ed, i), textAttr);
    }
    const int from = columnOf(ed, std::max(last, ed.first - 1) + 1);
    const int lastCol = std::min<int>(f.colOffset + f.shown, g.screen.columns);
    if (from <= lastCol)
        writeString(std::string(static_cast<size_t>(lastCol - from + 1), static_cast<char>(installedBlank())), f.row, from,
                    textAttr);
}

// Writes characters k to the end, control characters shown 64 higher in
// the control attribute, then blanks up to the field's last column.
void redrawFrom(const Edit& ed, int k) {
    GlobalState& g = globalState;
    const EditField& f = ed.field;
    if (!f.visible) return;
    if (f.shown > 0) {
        redrawScrolled(ed, k);
        return;
    }
    // The blanks after the characters go to the field's end, or as far as
    // the longest answer reaches where that is further (find's field holds
    // answers longer than its blanked width), never past the screen.
    const int lastCol = std::min<int>(f.colOffset + std::max(f.width - 2, f.maxLen), g.screen.columns);
    const uint8_t textAttr = attr(AttrMessage);
    const int len = length(ed);
    for (int i = std::max(k, 1); i <= len && f.colOffset + i <= g.screen.columns; ++i) {
        uint8_t ch = static_cast<uint8_t>(ed.buf[static_cast<size_t>(i - 1)]);
        if (ch < 32)
            writeString(std::string(1, static_cast<char>(ch + 64)), f.row, f.colOffset + i, g.screen.controlAttr);
        else
            writeString(std::string(1, static_cast<char>(ch)), f.row, f.colOffset + i, textAttr);
    }
    int from = f.colOffset + len + 1;
    if (from <= lastCol)
        writeString(std::string(static_cast<size_t>(lastCol - from + 1), static_cast<char>(installedBlank())), f.row, from,
                    textAttr);
}

// In a field that scrolls, moves the shown part so that the cursor stays in
// view (on the column after the last shown character only at the end of
// the answer) and no column stays empty while characters are hidden on the
// left; redrawn when it moved.
void keepInView(Edit& ed) {
    const int shown = ed.field.shown;
    if (shown <= 0) return;
    const int len = length(ed);
    const int reach = ed.pos <= len ? shown - 1 : shown;
    int first = std::min(ed.first, ed.pos);
    first = std::max(first, ed.pos - reach);
    first = std::max(1, std::min(first, len + 1 - shown));
    if (first == ed.first) return;
    ed.first = first;
    redrawFrom(ed, 1);
}

void clearField(Edit& ed) {
    ed.buf.clear();
    ed.pos = 1;
    ed.first = 1;
    redrawFrom(ed, 1);
    if (ed.field.visible) setCursorPosition(ed.field.colOffset + 1, ed.field.row);
}

void typeChar(Edit& ed, uint8_t ch) {
    GlobalState& g = globalState;
    const int len = length(ed);
    const char c = static_cast<char>(ch);
    const size_t at = static_cast<size_t>(ed.pos - 1);
    if (len < ed.field.maxLen) {
        if (g.editInsert)
            ed.buf.insert(at, 1, c);
        else if (ed.pos <= len)
            ed.buf[at] = c;
        else
            ed.buf.push_back(c);
    } else if (!g.editInsert && ed.pos <= len) {
        ed.buf[at] = c;  // a full field still takes overtyping
    } else {
        return;
    }
    redrawFrom(ed, ed.pos);
    ed.pos++;
}

void wordLeft(Edit& ed) {
    if (ed.pos <= 1) return;
    const int len = length(ed);
    ed.pos--;
    while (ed.pos >= 1 && (ed.pos > len || blankAt(ed, ed.pos))) ed.pos--;
    while (ed.pos >= 1 && !blankAt(ed, ed.pos)) ed.pos--;
    ed.pos++;
}

void wordRight(Edit& ed) {
    const int len = length(ed);
    if (ed.pos > len) return;
    ed.pos++;
    while (ed.pos <= len && !blankAt(ed, ed.pos)) ed.pos++;
    while (ed.pos <= len && blankAt(ed, ed.pos)) ed.pos++;
}

// Decimal digits, or "$" and hexadecimal digits, after blanks and an
// optional sign; false for anything else or a value beyond 32 bits signed.
bool convertInteger(const std::string& s, int32_t& value) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// ==== Prompt line ====

void promptLine(const std::string& text, int maxWidth, std::string& answer, int longest) {
    GlobalState& g = globalState;
    if (g.abortRequested) return;
    g.abortArmed = true;
    const bool visible = g.pushedKeys == 0;
    if (visible) showMessage(text);
    const int textLen = static_cast<int>(std::min<size_t>(text.size(), MessageWidth));
    const int w = std::min(maxWidth, g.screen.columns - textLen);
    EditField field;
    field.colOffset = textLen + 1;
    field.row = 1;
    field.width = w;
    field.maxLen = longest > 0 ? longest : w - 2;
    field.shown = field.maxLen > w - 2 ? w - 2 : 0;
    field.visible = visible;
    editLine(answer, field);
    if (visible) {
        placeCursor();
        showMessage(std::string());
    }
}

// ==== Line editor ====

void editLine(std::string& answer, const EditField& field) {
    GlobalState& g = globalState;
    const size_t maxLen = static_cast<size_t>(std::max(field.maxLen, 0));
    Edit ed;
    ed.field = field;
    ed.buf = answer.substr(0, maxLen);
    ed.pos = length(ed) + 1;
    keepInView(ed);
    redrawFrom(ed, 1);
    bool first = true;
    bool done = false;
    while (!done) {
        keepInView(ed);
        if (field.visible) {
            setCursorPosition(columnOf(ed, ed.pos), field.row);
            applyCursorShape(g.editInsert);
        }
        uint8_t key = readEditKey();
        if (g.abortRequested) key = KeyEsc;
        if (first) {
            if (key == KeyLiteral || key > 26) clearField(ed);
            first = false;
        }
        const int len = length(ed);
        switch (key) {
        case 0:
            break;
        case KeyEnter:
            done = true;
            break;
        case KeyEsc:
            clearField(ed);
            done = true;
            g.abortRequested = true;
            break;
        case KeyHome:
            ed.pos = 1;
            break;
        case KeyEnd:
            ed.pos = len + 1;
            break;
        case KeyDeleteToEnd:
            if (ed.pos <= len) ed.buf.erase(static_cast<size_t>(ed.pos - 1));
            redrawFrom(ed, 1);
            break;
        case KeyClear:
            clearField(ed);
            break;
        case KeyRestore:
            ed.buf = answer.substr(0, maxLen);
            ed.pos = length(ed) + 1;
            ed.first = 1;
            keepInView(ed);
            redrawFrom(ed, 1);
            break;
        case KeyLeft:
            if (ed.pos > 1) ed.pos--;
            break;
        case KeyRight:
            if (ed.pos <= len) ed.pos++;
            break;
        case KeyWordLeft:
            wordLeft(ed);
            break;
        case KeyWordRight:
            wordRight(ed);
            break;
        case KeyDelete:
            if (ed.pos <= len) {
                ed.buf.erase(static_cast<size_t>(ed.pos - 1), 1);
                redrawFrom(ed, ed.pos);
            }
            break;
        case KeyBackspace:
        case KeyRubout:
            if (ed.pos > 1) {
                ed.pos--;
                ed.buf.erase(static_cast<size_t>(ed.pos - 1), 1);
                redrawFrom(ed, ed.pos);
            }
            break;
        case KeyLiteral: {
            uint8_t next = readEditKey();
            // An abort here is seen as Esc at the next key.
            if (!g.abortRequested) typeChar(ed, next & 0x1F);
            break;
        }
        case KeyInsert:
            g.editInsert = !g.editInsert;
            break;
        default:
            if (key > 26) typeChar(ed, key);
            break;
        }
    }
    answer = ed.buf;
}

// ==== Numbers and questions ====

bool askNumberAnswer(const std::string& text, const std::string& offered, NumberAnswer& out) {
    GlobalState& g = globalState;
    std::string answer = offered;
    promptLine(text, NumberFieldWidth, answer);
    if (g.abortRequested || answer.empty()) return false;
    size_t at = answer.find('+');
    out.plus = at != std::string::npos;
    if (out.plus) answer.erase(at, 1);
    at = answer.find('-');
    out.minus = at != std::string::npos;
    if (out.minus) answer.erase(at, 1);
    if (!convertInteger(answer, out.value)) {
        showError(MsgInvalidInteger);
        return false;
    }
    return true;
}

int16_t askNumber(const std::string& text, int16_t current) {
    NumberAnswer a;
    if (!askNumberAnswer(text, std::to_string(current), a)) return 0;
    const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a.value) & 0xFFFF));
    if (v <= 0) return v;
    if (a.plus) return static_cast<int16_t>(static_cast<uint16_t>(current + v));
    if (a.minus) return static_cast<int16_t>(static_cast<uint16_t>(current - v));
    return v;
}

bool askYesNo(const std::string& text) {
    GlobalState& g = globalState;
    g.abortArmed = true;
    const std::string keys{static_cast<char>(KeyNo), static_cast<char>(KeyYes), static_cast<char>(KeyEsc)};
    uint8_t key = askKey(text, keys);
    if (g.abortRequested) return false;
    if (key == KeyEsc) {
        g.abortRequested = true;
        return false;
    }
    return key == KeyYes;
}
