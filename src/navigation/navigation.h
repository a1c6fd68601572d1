// Navigation: cursor motion through the current window's text (by
// character, word, line, screen row and page, to the ends of a line and of
// the text), go to a line or column, jumps to stored positions, markers, and
// the free-memory and version lines.
#pragma once

#include <string>

#include "text/line_store.h"

// Commands 0 and 1: the cursor one column left (not past column 1) or
// right (not past column 999); the line's length does not matter.
void cursorLeft();
void cursorRight();
// Command 2: to the first character of the word the cursor is in, or of the
// nearest word to its left on the line (column 1 when there is none). From
// column 1 it goes to the end of the previous line.
void wordLeft();
// Command 3: to the start of the next word on the line; from inside the last
// word to the line end; from between words with none following, to column 1 of
// the next line.
void wordRight();
// Command 4: one line up, scrolling when the cursor is on the first row;
// lastLineScroll tells the scroll the move caused (+1 or 0).
void lineUp();
// Command 5: one line down, scrolling when the cursor is on the last row;
// lastLineScroll tells the scroll the move caused (-1 or 0).
void lineDown();
// Command 6: the text moves down one row; the cursor keeps its line unless it
// would leave the window at the bottom.
void scrollUp();
// Command 7: the text moves up one row; the cursor keeps its line unless it
// would leave the window at the top.
void scrollDown();
// Command 8: the view moves down by one row less than the window holds, the
// cursor with it; it stops once the last line is the top line.
void pageDown();
// Command 9: the view moves up by one row less than the window holds with the
// cursor keeping its row; once the first line is on top, the rest of the count
// moves the cursor up instead.
void pageUp();
// Command 11: the cursor to the end of the text's last line, as line-down
// moves would take it there.
void endOfText();
// Command 12: the cursor to column 1.
void lineStart();
// Command 13: just right of the line's last character, at most MaxColumn.
void lineEnd();
// The cursor to the end of the line above; nothing on the first line.
void previousLineEnd();
// The cursor goes count lines down to line (which lies count lines below the
// cursor line), ending as count line-down moves would: the same line, row,
// view, line number and lastLineScroll.
void moveDownTo(LineDesc* line, uint32_t count);

// Go-to, jumps and information lines.
// Command 18: asks for a line number, the exact number of the cursor line offered; that
// line becomes the window's top line with the cursor on it. 0 or no answer
// changes nothing.
void goToLine();
// Command 19: asks for a column, the cursor's offered; 1 to 999 moves the
// cursor there, any other answer changes nothing.
void goToColumn();
// Moves the cursor to a stored position in whichever window shows its line,
// preferring the current one. A line on the window's screen is reached
// without scrolling, one below it is brought onto the bottom row, one above
// it becomes the top line. Message 29 for an unset position, 30 when no open
// window shows the line (its text may have been freed since).
void jumpTo(const TextPos& pos);
// Commands 21, 54 and 55: jumpTo the position before the last move, the
// block's begin, the block's end.
void jumpToPrevious();
void jumpToBlockBegin();
void jumpToBlockEnd();
// Sets marker n at the cursor, or removes it when it already stands there.
// Every set marker is shown afterwards. Message 28 for a number outside 0 to 9.
void setMarker(int n);
// jumpTo marker n; message 28 for a number outside 0 to 9.
void jumpToMarker(int n);
// Command 104: the version on the message line until Esc, other keys swallowed;
// the line is blanked afterwards.
void showVersion();
// Command 105: the free heap in bytes on the message line until Esc; other keys
// are swallowed. The line stays on the screen until it is next repainted.
void showFreeMemory();
// " N RAM bytes free " with N = freeMemory(), cut to 80 characters.
std::string freeMemoryText();

// The marker commands as plain actions: 62 + N sets marker N, 72 + N jumps to it.
template <int N> void setMarkerCommand() { setMarker(N); }
template <int N> void jumpToMarkerCommand() { jumpToMarker(N); }
