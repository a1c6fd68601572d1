// Find and find-next: ask for a search text and option letters, search the
// current window's text line by line from the cursor, and move to and
// highlight the match.
#pragma once

#include <string>

struct LineDesc;

// Command 34: asks for the text and the options (U ignore case, B backward,
// W whole word, G from the start or end of the text, L within the block),
// then moves to the next occurrence and shows it highlighted until a key
// comes. Nothing found shows "  Not found"; Esc at a prompt ends quietly.
void findCommand();

// Command 37: the last find again, asking nothing. Does nothing before the
// first find whose text was accepted.
void findNextCommand();

// Searches for text (not empty) from column col of line on, in the direction
// of the options, never wrapping. The line of the match, its first column in
// col; null when there is none or an abort was requested.
LineDesc* searchText(int& col, const std::string& text, LineDesc* line);

// The first column to try from the cursor: the cursor column forwards, the
// one before it backwards.
int searchStartColumn(int cursorCol);
