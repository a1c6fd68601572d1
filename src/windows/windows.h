// Windows: the records, the ring in screen order, the identity that lets
// several windows show one text, the operations that keep every view valid
// when the text under it changes, and the commands that open, close and
// switch windows.
#pragma once

#include <cstdint>
#include <string>

#include "text/line_store.h"

constexpr int WindowPoolSize = 7;

// The line break of a text: the installed one, or the one its file was
// found to use when it was read.
enum class TextBreak : uint8_t { Installed, CrLf, Lf };
constexpr int MaxOpenWindows = 6;

struct WindowDesc {
    WindowDesc* next = nullptr;   // the window below (the last one's is the first)
    WindowDesc* prev = nullptr;   // the window above (the first one's is the last)
    int16_t firstRow = 0;         // screen row of the status line
    int16_t lastRow = 0;          // last screen row
    int16_t firstTextRow = 0;     // firstRow + 1
    std::string fileName;         // a full name of at most 255 characters; "NONAME" when none
    uint8_t insertMode = 0;       // nonzero: insert-mode cursor shape and Insert toggle
    uint8_t reservedByte = 0;     // copied from the main area, never acted on
    int16_t cursorRow = 1;        // among the text rows, from 1
    int16_t cursorCol = 1;        // text column, from 1, at most 999
    uint32_t lineNumber = 1;      // number of curLine, from 1
    int64_t byteOffset = 0;       // file offset of the cursor, by the idle recount
    LineDesc* topLine = nullptr;  // first line shown
    LineDesc* curLine = nullptr;  // line holding the cursor
    uint16_t textId = 0;          // windows with equal ids share one line list
    int16_t leftCol = 1;          // first text column shown
    TextBreak lineBreak = TextBreak::Installed;  // the break of the text shown, the same in all its windows
};

// ==== Walking the ring ====

// The windows of the ring once each, from start down and round to the one
// above it: `for (WindowDesc* w : windowsFrom(start))`. Nothing when start
// is null; a record not linked into a ring (next null) is the only one. A
// walk never takes more steps than the pool has records.
struct WindowWalk {
    struct Step {
        WindowDesc* at;
        WindowDesc* start;
        int taken;
        WindowDesc* operator*() const { return at; }
        Step& operator++() {
            at = at->next;
            if (at == start || ++taken >= WindowPoolSize) at = nullptr;
            return *this;
        }
        bool operator==(const Step& other) const { return at == other.at; }
    };
    WindowDesc* start;
    Step begin() const { return {start, start, 0}; }
    Step end() const { return {nullptr, start, 0}; }
};
inline WindowWalk windowsFrom(WindowDesc* start) { return WindowWalk{start}; }
// Every window of the ring from the top one.
WindowWalk allWindows();

// Records and the ring.
WindowDesc* createWindow(int firstRow, int rows, int cursorRow, int cursorCol, const std::string& name);
uint16_t takeTextId();
WindowDesc* windowByNumber(int n);
int currentWindowNumber();
void selectWindow(int n);
WindowDesc* windowHoldingLine(const TextPos& pos);
bool textShared(const WindowDesc* w);
void dropText(WindowDesc* w);
void retireWindow(WindowDesc* w);
void renameText(const std::string& name);
// The bytes of a line break: CR LF, LF, or those of the installation area.
std::string lineBreakBytes(TextBreak kind);
// Gives w and every other window of its text the line break kind.
void setTextLineBreak(WindowDesc* w, TextBreak kind);
// The line break of the text that holds pos: the break every window
// shares, else that of the window whose text holds the line; the installed
// break when no window does.
TextBreak textBreakAt(const TextPos& pos);
void fitCursorRow(WindowDesc* w);
void fitAllWindows();
void clipToHeight(WindowDesc* w);
void repairViews(LineDesc* removed);
void splitKeepCursor();
void joinAtCursor();
void goLine(int64_t n);
void clampColumn();
void setColumn(int col);
int textRows(const WindowDesc* w);   // lastRow - firstTextRow + 1

// Window commands.
void openWindow();            // 46
void closeCurrentWindow();    // 41
void previousWindow();        // 153
void goTextTop();             // 10
void goWindowTop();           // 14
void goWindowBottom();        // 15
int chooseWindowToSplit();
void splitWindow(int n);
void closeWindow(int n);
