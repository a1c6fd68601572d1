// The byte layout of the installation areas, the one description shared by
// the program, which reads its own areas, and by the installer, which finds
// them by their labels in a program file and patches them. Offsets within an
// area count from its label's length byte; the areas stand as one run of
// bytes: keyboard, screen, main. Multi-byte numbers are little-endian; a
// string field is a length byte followed by room for its longest text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ascii.h"

constexpr int KeyboardAreaSize = 541;
constexpr int ScreenAreaSize = 142;
constexpr int MainAreaSize = 32;
constexpr int InstallationSize = KeyboardAreaSize + ScreenAreaSize + MainAreaSize;

// Where each area starts in the run.
constexpr int KeyboardAreaStart = 0;
constexpr int ScreenAreaStart = KeyboardAreaSize;
constexpr int MainAreaStart = KeyboardAreaSize + ScreenAreaSize;

// The labels, each stored as its length byte and its text.
constexpr std::string_view KeyboardLabel = "KEYBOARD INSTALLATION AREA";
constexpr std::string_view ScreenLabel = "SCREEN INSTALLATION AREA";
constexpr std::string_view MainLabel = "MAIN INSTALLATION AREA";

// ==== Keyboard area ====
constexpr int KeyTableRoomOffset = 27;    // 16-bit room of the table: 512
constexpr int KeyTableOffset = 29;
constexpr int KeyTableRoom = 512;         // entries and their 0 terminator
constexpr int MaxKeySequence = 4;         // key bytes of one entry
constexpr uint8_t AbortCommandCode = 192; // the first key bound to it is the abort key
constexpr uint8_t DefaultAbortKey = 21;   // ^U, when nothing is bound to 192

// A key table entry: length L (1 to 4), L key bytes, the command code. Keys
// after the first are stored folded, as the matcher folds them when typed:
// letters become their control codes ('q', 'Q' and ^Q are all 11h), every
// other byte stays; the scan code after a 0 byte is never folded.
constexpr uint8_t foldedKey(uint8_t key) {
    key = static_cast<uint8_t>(upcaseAscii(static_cast<char>(key)));
    if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key - 'A' + 1);
    return key;
}

// ==== Screen area ====
constexpr int MonoAttrsOffset = 26;       // 16 attributes, monochrome adapters
constexpr int ColourAttrsOffset = 42;     // 16 attributes, colour adapters
constexpr int AttrCount = 16;
constexpr int NoRetraceWaitOffset = 58;
constexpr int DefaultFileNameOffset = 60;
constexpr int DefaultFileNameMax = 7;
constexpr int LineBreakOffset = 68;
constexpr int LineBreakMax = 2;
constexpr int ExtensionSeparatorOffset = 71;
constexpr int BlankOffset = 72;
constexpr int WordCharsOffset = 74;       // 32 bytes: bit c mod 8 of byte c div 8
constexpr int WordCharsSize = 32;
constexpr int WordDelimitersOffset = 106;
constexpr int WordDelimitersMax = 34;

// ==== Main area ====
constexpr int ReservedWordOffset = 24;
constexpr int DefaultExtensionOffset = 26;
constexpr int DefaultExtensionMax = 3;
constexpr int InsertModeOffset = 30;
constexpr int ReservedByteOffset = 31;
