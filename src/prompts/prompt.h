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
};

void promptLine(const std::string& text, int maxWidth, std::string& answer);
void editLine(std::string& answer, const EditField& field);
int16_t askNumber(const std::string& text, int16_t current);
bool askYesNo(const std::string& text);
