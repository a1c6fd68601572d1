// Windows: the ring in screen order, the identity that lets several windows
// show one text, the operations that keep every view valid when the text
// under it changes, and the commands that split, close and switch windows.
// (The records are in state/records.h; opening a file is the files'.)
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
// A new window over rows firstRow .. firstRow + rows - 1 with a text of one
// blank line and the installed line break, taken from the pool but not
// linked into the ring. Null (the pool unchanged) when the line cannot be
// made; message 35 has been shown.
WindowDesc* createWindow(int firstRow, int rows, int cursorRow, int cursorCol, const std::string& name);
// The next text identity; ids run 0 .. 32766 and then wrap to 0.
uint16_t takeTextId();
// Window n counted from 1 at the top; 0 and 1 both give the top window and
// numbers past the ring's size wrap around.
WindowDesc* windowByNumber(int n);
// The number of the current window, from 1 at the top.
int currentWindowNumber();
// Window n (as windowByNumber) becomes the current window.
void selectWindow(int n);
// The first window, from the current one round the ring, whose text holds
// the position's live line; null when none does (a stale position lies in
// no window).
WindowDesc* windowHoldingLine(const TextPos& pos);
// True when another window of the ring shows w's text.
bool textShared(const WindowDesc* w);
// Frees w's text unless another window shows it.
void dropText(WindowDesc* w);
// Unlinks w from the ring and puts the record back at the head of the pool.
// The caller has moved firstWindow and currentWindow off it already.
void retireWindow(WindowDesc* w);
// Every window showing the current window's text takes the name.
void renameText(const std::string& name);
// The bytes of a line break: CR LF, LF, or those of the installation area.
std::string lineBreakBytes(TextBreak kind);
// Gives w and every other window of its text the line break kind.
void setTextLineBreak(WindowDesc* w, TextBreak kind);
// The line break of the text that holds pos: the break every window
// shares, else that of the window whose text holds the line; the installed
// break when no window does.
TextBreak textBreakAt(const TextPos& pos);
// Puts the cursor line on a text row of w, scrolling the view down as far as
// needed.
void fitCursorRow(WindowDesc* w);
// fitCursorRow for every window.
void fitAllWindows();
// After w lost rows: scrolls the view down until the cursor row fits again.
// The cursor keeps its line.
void clipToHeight(WindowDesc* w);
// Moves every window's view off line removed, which is about to leave its
// text; removed always has a preceding line. Line numbers are left to the
// idle recount.
void repairViews(LineDesc* removed);
// Splits the current line at the cursor, which stays where it was. The next
// full repaint runs to its end.
void splitKeepCursor();
// Joins the line after the cursor line onto it at the cursor column. Block
// ends and views on the following line move onto the cursor line first. If
// the cursor line cannot grow (message 41 or 35), nothing changes.
void joinAtCursor();
// Line n of the current window's text becomes its top and cursor line; past
// the end the last line, below 1 the first.
void goLine(int64_t n);
// Keeps the cursor column within the cursor line's capacity.
void clampColumn();
// The cursor goes to column col of the current window (not checked).
void setColumn(int col);
// The text rows of w: lastRow - firstTextRow + 1.
int textRows(const WindowDesc* w);

// Window commands.
// Command 41: closes the current window; the cursor goes to the window above (from the
// top window, to the bottom one). Closing the last window ends the program.
// Nothing is written.
void closeCurrentWindow();
// Command 153: the window above (from the top one, the bottom one) becomes
// current.
void previousWindow();
// Command 10: the cursor to line 1, column 1, which becomes the top line.
void goTextTop();
// Command 14: the cursor to the window's top row, on the top line.
void goWindowTop();
// Command 15: the cursor goes to the window's last text row, or to the text's
// last line when the text ends higher up.
void goWindowBottom();
// The number of the window to split: the current one when it has six rows
// or more, else the first such window from the top, else the current one
// (whose split then fails).
int chooseWindowToSplit();
// Gives the lower half (rounded down) of window n to a new window named
// "NONAME", linked right after it. Message 22 when window n has five rows or
// fewer; commandFailed is set on every failure.
void splitWindow(int n);
// Removes window n. The window below takes its rows when it was the top one,
// otherwise the window above does; the one that grows keeps its view. The
// text is freed unless another window shows it.
void closeWindow(int n);
