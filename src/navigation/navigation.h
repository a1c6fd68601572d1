// Navigation: cursor motion through the current window's text (by
// character, word, line, screen row and page, to the ends of a line and of
// the text), go to a line or column, jumps to stored positions, markers, and
// the free-memory and version lines.
#pragma once

#include <string>

#include "text/line_store.h"

void cursorLeft();       // 0
void cursorRight();      // 1
void wordLeft();         // 2
void wordRight();        // 3
void lineUp();           // 4, with lastLineScroll
void lineDown();         // 5, with lastLineScroll
void scrollUp();         // 6
void scrollDown();       // 7
void pageDown();         // 8
void pageUp();           // 9
void endOfText();        // 11
void lineStart();        // 12
void lineEnd();          // 13
void previousLineEnd();
// The cursor goes count lines down to line (which lies count lines below the
// cursor line), ending as count line-down moves would: the same line, row,
// view, line number and lastLineScroll.
void moveDownTo(LineDesc* line, uint32_t count);

// Go-to, jumps and information lines.
void goToLine();                  // 18
void goToColumn();                // 19
void jumpTo(const TextPos& pos);  // message 29 when unset, 30 when no window shows it
void jumpToPrevious();            // 21
void jumpToBlockBegin();          // 54
void jumpToBlockEnd();            // 55
void setMarker(int n);            // message 28 outside 0 to 9
void jumpToMarker(int n);
void showVersion();               // 104
void showFreeMemory();            // 105
// " N RAM bytes free " with N = freeMemory(), cut to 80 characters.
std::string freeMemoryText();

// The marker commands as plain actions: 62 + N sets marker N, 72 + N jumps to it.
template <int N> void setMarkerCommand() { setMarker(N); }
template <int N> void jumpToMarkerCommand() { jumpToMarker(N); }
