// Windows: the records, the ring in screen order, the identity that lets
// several windows show one text, the operations that keep every view valid
// when the text under it changes, and the commands that open, close and
// switch windows.
#pragma once

#include <cstdint>
#include <string>

#include "state/message_ids.h"
#include "text/line_store.h"

// The window commands' calls into the layers above, connected by the shell
// before start-up (connectLayers). A hook left null is not called.
struct WindowHooks {
    void (*showError)(MessageId id) = nullptr;  // a window too small to split: message 22
    void (*showWorking)() = nullptr;            // the notice while a window closes
};
extern WindowHooks windowHooks;

// Every window of the ring from the top one (windowsFrom is in state/).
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
void closeCurrentWindow();    // 41
void previousWindow();        // 153
void goTextTop();             // 10
void goWindowTop();           // 14
void goWindowBottom();        // 15
int chooseWindowToSplit();
void splitWindow(int n);
void closeWindow(int n);
