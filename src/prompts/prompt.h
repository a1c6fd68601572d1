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
// answer longer than the field scrolls it sideways.
void promptLine(const std::string& text, int maxWidth, std::string& answer, int longest = 0);
void editLine(std::string& answer, const EditField& field);
// An answer to the number prompt: the value converted in 32 bits, and
// whether it was written with a "+" or a "-" (counted from the default).
struct NumberAnswer {
    int32_t value = 0;
    bool plus = false;
    bool minus = false;
};
bool askNumberAnswer(const std::string& text, const std::string& offered, NumberAnswer& answer);
int16_t askNumber(const std::string& text, int16_t current);
bool askYesNo(const std::string& text);
