// The message table: every text the program shows on the message line, by
// number. It is one constant block of records (16-bit little-endian id,
// length byte, text in the PC character set) ended by a 16-bit 0, built at
// compile time from the list below. Texts are shown exactly as stored,
// leading blanks and "!" included.
#include <array>
#include <cstddef>
#include <string_view>

#include "prompts/messages.h"

namespace {

struct MessageSource {
    MessageId id;
    std::string_view text;
};

constexpr MessageSource Messages[] = {
    {2, " File not found"},
    {3, " Path not found"},
    {5, " File access denied"},
    {21, "  Typeahead buffer overflow"},
    {22, "  Window size too small"},
    {26, "  No block is defined"},
    {28, "  Invalid marker number"},
    {29, "  Marker has not been set"},
    {30, "  Marker is not in a viewable window"},
    {34, "  Cannot read from a device"},
    {35, "  Insufficient memory"},
    {36, "  Invalid integer"},
    {37, "  Command aborted"},
    {38, "  Not found"},
    {41, "  Line too long"},
    {42, "  File name longer than 255 characters"},
    {49, "  Default extension may not contain wildcards"},
    {56, "  You only have one window open!"},
    {100, " Disk read error"},
    {101, " Disk write error"},
    {104, "  Unable to create .BAK file"},
    {120, "  Window is too small to divide"},
    {122, "  Invalid directory path"},
    {127, "  Cannot create another window now"},
    {128, "  DOS critical error - Device not ready"},
    {153, "  !Unexpected end of file"},
    {240, "  !Disk write error occurred"},
    {241, "  !File creation error or directory full"},
    {301, " New File"},
    {305, " Press <Esc> to continue"},
    {306, " File modified. Save it? (Y/N)"},
    {310, " Filename to Write to:"},
    {311, " Go to Column number:"},
    {312, " Go to Line number:"},
    {317, " New Drive or Pathname:"},
    {318, " Options (UBWL):"},
    {319, " Overwrite file? (Y/N)"},
    {320, " Pathname of file:"},
    {321, " Read file:"},
    {323, " Search for:"},
    {325, " Reading"},
    {326, " Searching"},
    {327, " Working"},
    {328, " RAM bytes free"},
    {329, " <Y/N/A/Q>:"},
    {337, " Options (UWBGLN):"},
    {338, " Replace with:"},
    {339, " Replace?"},
    {343, " PERUZ Version"},
    // 18h and 19h are the up and down arrows of the PC character set.
    {355, " Use \x18\x19 to resize window, <Enter> to accept"},
    {361, " Undo limit:"},
    {377, " 3 Character Extension:"},
    {386, " File Name to Write to:"},
};

static_assert(Messages[49].id == 355 && Messages[49].text.size() == 43);

constexpr size_t tableBytes() {
    size_t n = 2;  // the closing 0 id
    for (const MessageSource& m : Messages) n += 3 + m.text.size();
    return n;
}

constexpr std::array<uint8_t, tableBytes()> buildTable() {
    std::array<uint8_t, tableBytes()> t{};
    size_t p = 0;
    for (const MessageSource& m : Messages) {
        t[p++] = static_cast<uint8_t>(m.id & 0xFF);
        t[p++] = static_cast<uint8_t>(m.id >> 8);
        t[p++] = static_cast<uint8_t>(m.text.size());
        for (char c : m.text) t[p++] = static_cast<uint8_t>(c);
    }
    t[p++] = 0;
    t[p++] = 0;
    return t;
}

constexpr std::array<uint8_t, tableBytes()> MessageTable = buildTable();

}  // namespace

const uint8_t* messageTable() { return MessageTable.data(); }
