// The installation areas as they stand in the program image: the keyboard
// area with the default key table, the screen area and, directly after it,
// the main area. An installer finds each by its label and patches a copy of
// the program file; the program reads the bytes afresh whenever it needs a
// value, so a patched file takes effect at its next start.
#include "install/install.h"

#include <algorithm>

namespace {

constexpr int KeyboardAreaStart = 0;
constexpr int ScreenAreaStart = KeyboardAreaSize;
constexpr int MainAreaStart = KeyboardAreaSize + ScreenAreaSize;

constexpr int KeyTableOffset = 29;

// Screen area offsets.
constexpr int MonoAttrsOffset = 26;
constexpr int ColourAttrsOffset = 42;
constexpr int NoRetraceWaitOffset = 58;
constexpr int DefaultFileNameOffset = 60;
constexpr int DefaultFileNameMax = 7;
constexpr int LineBreakOffset = 68;
constexpr int LineBreakMax = 2;
constexpr int ExtensionSeparatorOffset = 71;
constexpr int BlankOffset = 72;
constexpr int WordCharsOffset = 74;
constexpr int WordDelimitersOffset = 106;
constexpr int WordDelimitersMax = 34;

// Main area offsets.
constexpr int ReservedWordOffset = 24;
constexpr int DefaultExtensionOffset = 26;
constexpr int DefaultExtensionMax = 3;
constexpr int InsertModeOffset = 30;
constexpr int ReservedByteOffset = 31;

// A length-prefixed string field, its length cut to the field's room.
std::string readField(const uint8_t* field, int maxLength) {
    int n = std::min<int>(field[0], maxLength);
    return std::string(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(n));
}

}  // namespace

// Writable, external and marked used: the compiler may neither fold the
// bytes into the code that reads them nor drop them from the image.
__attribute__((used)) uint8_t installationAreas[InstallationSize] = {
    // ==== Keyboard area (541 bytes) ====
    26, 'K', 'E', 'Y', 'B', 'O', 'A', 'R', 'D', ' ', 'I', 'N', 'S', 'T', 'A', 'L', 'L', 'A', 'T', 'I', 'O', 'N', ' ', 'A', 'R', 'E', 'A',
    0x00, 0x02,                       // room for the key table: 512 bytes

    // Key table: length, key bytes, command code. A second key is stored
    // folded (^K Q as 0B 11); extended keys are 00 and the scan code.
    // Offsets are from the start of the table.
    0x02, 0x00, 0x4B, 0x00,           //   0  Left            -> 0
    0x01, 0x13, 0x00,                 //   4  ^S              -> 0
    0x02, 0x00, 0x4D, 0x01,           //   7  Right           -> 1
    0x01, 0x04, 0x01,                 //  11  ^D              -> 1
    0x02, 0x00, 0x73, 0x02,           //  14  Ctrl-Left       -> 2
    0x01, 0x01, 0x02,                 //  18  ^A              -> 2
    0x02, 0x00, 0x74, 0x03,           //  21  Ctrl-Right      -> 3
    0x01, 0x06, 0x03,                 //  25  ^F              -> 3
    0x02, 0x00, 0x48, 0x04,           //  28  Up              -> 4
    0x01, 0x05, 0x04,                 //  32  ^E              -> 4
    0x02, 0x00, 0x50, 0x05,           //  35  Down            -> 5
    0x01, 0x18, 0x05,                 //  39  ^X              -> 5
    0x01, 0x17, 0x06,                 //  42  ^W              -> 6
    0x01, 0x1A, 0x07,                 //  45  ^Z              -> 7
    0x02, 0x00, 0x51, 0x08,           //  48  PgDn            -> 8
    0x01, 0x03, 0x08,                 //  52  ^C              -> 8
    0x02, 0x00, 0x49, 0x09,           //  55  PgUp            -> 9
    0x01, 0x12, 0x09,                 //  59  ^R              -> 9
    0x02, 0x00, 0x84, 0x0A,           //  62  Ctrl-PgUp       -> 10
    0x02, 0x11, 0x12, 0x0A,           //  66  ^Q ^R           -> 10
    0x02, 0x00, 0x76, 0x0B,           //  70  Ctrl-PgDn       -> 11
    0x02, 0x11, 0x03, 0x0B,           //  74  ^Q ^C           -> 11
    0x02, 0x00, 0x47, 0x0C,           //  78  Home            -> 12
    0x02, 0x11, 0x13, 0x0C,           //  82  ^Q ^S           -> 12
    0x02, 0x00, 0x4F, 0x0D,           //  86  End             -> 13
    0x02, 0x11, 0x04, 0x0D,           //  90  ^Q ^D           -> 13
    0x02, 0x00, 0x77, 0x0E,           //  94  Ctrl-Home       -> 14
    0x02, 0x11, 0x05, 0x0E,           //  98  ^Q ^E           -> 14
    0x02, 0x00, 0x75, 0x0F,           // 102  Ctrl-End        -> 15
    0x02, 0x11, 0x18, 0x0F,           // 106  ^Q ^X           -> 15
    0x02, 0x0A, 0x0C, 0x12,           // 110  ^J ^L           -> 18
    0x02, 0x0A, 0x03, 0x13,           // 114  ^J ^C           -> 19
    0x02, 0x11, 0x10, 0x15,           // 118  ^Q ^P           -> 21
    0x02, 0x11, 0x15, 0x16,           // 122  ^Q ^U           -> 22
    0x02, 0x11, 0x0C, 0x17,           // 126  ^Q ^L           -> 23
    0x01, 0x09, 0x18,                 // 130  ^I              -> 24
    0x01, 0x10, 0x19,                 // 133  ^P              -> 25
    0x01, 0x0D, 0x1A,                 // 136  ^M              -> 26
    0x01, 0x0E, 0x1B,                 // 139  ^N              -> 27
    0x02, 0x00, 0x53, 0x1C,           // 142  Del             -> 28
    0x01, 0x07, 0x1C,                 // 146  ^G              -> 28
    0x01, 0x08, 0x1D,                 // 149  ^H              -> 29
    0x01, 0x7F, 0x1D,                 // 152  Ctrl-Backspace  -> 29
    0x01, 0x14, 0x1E,                 // 155  ^T              -> 30
    0x02, 0x11, 0x19, 0x1F,           // 158  ^Q ^Y           -> 31
    0x01, 0x19, 0x20,                 // 162  ^Y              -> 32
    0x02, 0x11, 0x06, 0x22,           // 165  ^Q ^F           -> 34
    0x02, 0x11, 0x01, 0x23,           // 169  ^Q ^A           -> 35
    0x01, 0x0C, 0x25,                 // 173  ^L              -> 37
    0x02, 0x0B, 0x11, 0x29,           // 176  ^K ^Q           -> 41
    0x02, 0x0B, 0x12, 0x2A,           // 180  ^K ^R           -> 42
    0x02, 0x0B, 0x13, 0x2B,           // 184  ^K ^S           -> 43
    0x02, 0x0B, 0x17, 0x2C,           // 188  ^K ^W           -> 44
    0x02, 0x0B, 0x18, 0x2D,           // 192  ^K ^X           -> 45
    0x02, 0x00, 0x3C, 0x2D,           // 196  F2              -> 45
    0x02, 0x0F, 0x01, 0x2E,           // 200  ^O ^A           -> 46
    0x02, 0x00, 0x56, 0x2E,           // 204  Shift-F3        -> 46
    0x02, 0x0F, 0x13, 0x2F,           // 208  ^O ^S           -> 47
    0x02, 0x0F, 0x0E, 0x31,           // 212  ^O ^N           -> 49
    0x02, 0x00, 0x40, 0x31,           // 216  F6              -> 49
    0x02, 0x0B, 0x02, 0x34,           // 220  ^K ^B           -> 52
    0x02, 0x00, 0x41, 0x34,           // 224  F7              -> 52
    0x02, 0x0B, 0x0B, 0x35,           // 228  ^K ^K           -> 53
    0x02, 0x00, 0x42, 0x35,           // 232  F8              -> 53
    0x02, 0x11, 0x02, 0x36,           // 236  ^Q ^B           -> 54
    0x02, 0x11, 0x0B, 0x37,           // 240  ^Q ^K           -> 55
    0x02, 0x0B, 0x03, 0x38,           // 244  ^K ^C           -> 56
    0x02, 0x0B, 0x16, 0x39,           // 248  ^K ^V           -> 57
    0x02, 0x0B, 0x19, 0x3A,           // 252  ^K ^Y           -> 58
    0x02, 0x0B, 0x08, 0x3B,           // 256  ^K ^H           -> 59
    0x02, 0x0B, 0x14, 0x3C,           // 260  ^K ^T           -> 60
    0x02, 0x0B, 0x0D, 0x3D,           // 264  ^K ^M           -> 61
    0x02, 0x0B, 0x30, 0x3E,           // 268  ^K 0            -> 62
    0x02, 0x0B, 0x31, 0x3F,           // 272  ^K 1            -> 63
    0x02, 0x0B, 0x32, 0x40,           // 276  ^K 2            -> 64
    0x02, 0x0B, 0x33, 0x41,           // 280  ^K 3            -> 65
    0x02, 0x0B, 0x34, 0x42,           // 284  ^K 4            -> 66
    0x02, 0x0B, 0x35, 0x43,           // 288  ^K 5            -> 67
    0x02, 0x0B, 0x36, 0x44,           // 292  ^K 6            -> 68
    0x02, 0x0B, 0x37, 0x45,           // 296  ^K 7            -> 69
    0x02, 0x0B, 0x38, 0x46,           // 300  ^K 8            -> 70
    0x02, 0x0B, 0x39, 0x47,           // 304  ^K 9            -> 71
    0x02, 0x11, 0x30, 0x48,           // 308  ^Q 0            -> 72
    0x02, 0x11, 0x31, 0x49,           // 312  ^Q 1            -> 73
    0x02, 0x11, 0x32, 0x4A,           // 316  ^Q 2            -> 74
    0x02, 0x11, 0x33, 0x4B,           // 320  ^Q 3            -> 75
    0x02, 0x11, 0x34, 0x4C,           // 324  ^Q 4            -> 76
    0x02, 0x11, 0x35, 0x4D,           // 328  ^Q 5            -> 77
    0x02, 0x11, 0x36, 0x4E,           // 332  ^Q 6            -> 78
    0x02, 0x11, 0x37, 0x4F,           // 336  ^Q 7            -> 79
    0x02, 0x11, 0x38, 0x50,           // 340  ^Q 8            -> 80
    0x02, 0x11, 0x39, 0x51,           // 344  ^Q 9            -> 81
    0x02, 0x0A, 0x16, 0x68,           // 348  ^J ^V           -> 104
    0x02, 0x0A, 0x12, 0x69,           // 352  ^J ^R           -> 105
    0x01, 0x16, 0x6A,                 // 356  ^V              -> 106
    0x02, 0x00, 0x52, 0x6A,           // 359  Ins             -> 106
    0x02, 0x11, 0x09, 0x6B,           // 363  ^Q ^I           -> 107
    0x02, 0x0A, 0x04, 0x7F,           // 367  ^J ^D           -> 127
    0x02, 0x0A, 0x15, 0x85,           // 371  ^J ^U           -> 133
    0x02, 0x0A, 0x05, 0x87,           // 375  ^J ^E           -> 135
    0x02, 0x0B, 0x0E, 0x97,           // 379  ^K ^N           -> 151
    0x02, 0x0F, 0x10, 0x99,           // 383  ^O ^P           -> 153
    0x02, 0x00, 0x59, 0x99,           // 387  Shift-F6        -> 153
    0x01, 0x15, 0xC0,                 // 391  ^U              -> 192
    0x00,                             // 394  end of the table
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,

    // ==== Screen area (142 bytes) ====
    24, 'S', 'C', 'R', 'E', 'E', 'N', ' ', 'I', 'N', 'S', 'T', 'A', 'L', 'L', 'A', 'T', 'I', 'O', 'N', ' ', 'A', 'R', 'E', 'A',
    0,                                // spare
    // Attribute set for monochrome adapters.
    0x07, 0x0F, 0x70, 0x07, 0x70, 0x07, 0x0F, 0x70,
    0x0F, 0x0F, 0x0F, 0x01, 0x0F, 0x0F, 0x0F, 0x0F,
    // Attribute set for colour adapters.
    0x1E, 0x17, 0x38, 0x0F, 0x4A, 0x70, 0x78, 0x1F,
    0x71, 0x1F, 0x14, 0x7F, 0x15, 0x16, 0x1D, 0x1A,
    0,                                // no wait for retrace: 0, wait where needed
    0,                                // spare
    6, 'N', 'O', 'N', 'A', 'M', 'E', 0,          // default file name, room for 7
    2, 0x0D, 0x0A,                    // line break, room for 2
    '.',                              // extension separator
    0x20,                             // blank
    0,                                // spare
    // Word characters, one bit per code (bit c mod 8 of byte c div 8).
    0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0xFF, 0x8B, 0xFF, 0xFF, 0xFF, 0x87, 0xFE, 0xFF, 0xFF, 0x17,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
    // Word delimiters, room for 34.
    34, ' ', '\t', '\r', '\n', '\'', ',', '.', '/', '?', ';', ':', '"', '<', '>', '[', ']', '{', '}', '-', '=', '\\', '+', '|', '(', ')', '*', '%', '@', '&', '^', '$', '#', '!', '~',
    0,                                // spare

    // ==== Main area (32 bytes) ====
    22, 'M', 'A', 'I', 'N', ' ', 'I', 'N', 'S', 'T', 'A', 'L', 'L', 'A', 'T', 'I', 'O', 'N', ' ', 'A', 'R', 'E', 'A',
    0,                                // spare
    20, 0,                            // reserved word, copied at start-up
    0, 0, 0, 0,                       // default extension, room for 3: empty
    1,                                // insert mode of new windows
    1,                                // reserved byte of new windows
};

uint8_t* keyboardArea() { return installationAreas + KeyboardAreaStart; }
uint8_t* screenArea() { return installationAreas + ScreenAreaStart; }
uint8_t* mainArea() { return installationAreas + MainAreaStart; }

uint8_t* installedKeyTable() { return keyboardArea() + KeyTableOffset; }

// ==== Screen area ====

AttrTable installedMonoAttrs() {
    AttrTable t;
    std::copy_n(screenArea() + MonoAttrsOffset, 16, t.entry);
    return t;
}

AttrTable installedColourAttrs() {
    AttrTable t;
    std::copy_n(screenArea() + ColourAttrsOffset, 16, t.entry);
    return t;
}

uint8_t& installedNoRetraceWait() { return screenArea()[NoRetraceWaitOffset]; }

std::string installedDefaultFileName() {
    return readField(screenArea() + DefaultFileNameOffset, DefaultFileNameMax);
}

std::string installedLineBreak() { return readField(screenArea() + LineBreakOffset, LineBreakMax); }

uint8_t installedExtensionSeparator() { return screenArea()[ExtensionSeparatorOffset]; }

uint8_t installedBlank() { return screenArea()[BlankOffset]; }

bool isWordChar(uint8_t c) {
    return (screenArea()[WordCharsOffset + c / 8] >> (c % 8)) & 1;
}

std::string installedWordDelimiters() {
    return readField(screenArea() + WordDelimitersOffset, WordDelimitersMax);
}

// ==== Main area ====

uint16_t installedReservedWord() {
    const uint8_t* m = mainArea() + ReservedWordOffset;
    return static_cast<uint16_t>(m[0] | (m[1] << 8));
}

std::string installedDefaultExtension() {
    return readField(mainArea() + DefaultExtensionOffset, DefaultExtensionMax);
}

// Replaces the extension in memory for this run; the bytes past the new
// length are zeroed as in the delivered area.
void setInstalledDefaultExtension(const std::string& ext) {
    uint8_t* field = mainArea() + DefaultExtensionOffset;
    size_t n = std::min<size_t>(ext.size(), DefaultExtensionMax);
    field[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < DefaultExtensionMax; ++i)
        field[1 + i] = i < n ? static_cast<uint8_t>(ext[i]) : 0;
}

uint8_t installedInsertMode() { return mainArea()[InsertModeOffset]; }

uint8_t installedReservedByte() { return mainArea()[ReservedByteOffset]; }
