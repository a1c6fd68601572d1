// The prompt line and its line editor, number input and yes/no questions,
// all on the message line.
#pragma once

#include <cstdint>
#include <string>

struct EditField {
    int colOffset = 0;   // screen column just before the first character
    int row = 1;
    int width = 0;       // on redraw the field is blanked up to colOffset + width - 2
    int maxLen = 0;      // longest answer accepted
    bool visible = true; // false: no screen output at all
    int shown = 0;       // columns of the answer shown; a longer answer scrolls sideways (0: no scrolling)
};

// Asks on the message line with the answer offered for editing, in a field
// of at most maxWidth columns; abortRequested set when the user gives up.
// longest is the longest answer accepted (0: the field's width less 2); an
// answer longer than the field scrolls it sideways. While replayed keys
// remain, the edit runs without drawing anything.
void promptLine(const std::string& text, int maxWidth, std::string& answer, int longest = 0);
// Edits the answer in the field until Enter or Esc. The first key decides
// about the default: a typed character replaces it, an editing key keeps it.
// Esc (or an abort) empties the answer and sets abortRequested.
void editLine(std::string& answer, const EditField& field);
// An answer to the number prompt: the value converted in 32 bits, and
// whether it was written with a "+" or a "-" (counted from the default).
struct NumberAnswer {
    int32_t value = 0;
    bool plus = false;
    bool minus = false;
};
// The number prompt: the default offered, then the answer read with its
// first "+" and first "-" taken out and converted in 32 bits. False for no
// answer (Esc, empty) and for something that is not a number, after
// message 36.
bool askNumberAnswer(const std::string& text, const std::string& offered, NumberAnswer& answer);
// Asks for a number, the current value offered. "+n" counts on from the
// current value and "-n" (or "n-") back; 0 for no answer, message 36 and 0
// for something that is not a number. Values wrap to 16 bits.
int16_t askNumber(const std::string& text, int16_t current);
// Waits for y or n (and their control keys) or Esc; Esc also ends the
// command. True only for yes.
bool askYesNo(const std::string& text);
