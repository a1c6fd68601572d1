// Cursor motion through the current window's text: by character, word, line,
// screen row and page, and to the ends of a line and of the text.
#pragma once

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
