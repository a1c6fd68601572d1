// The installation areas as they stand in the program image: the keyboard
// area with the default key table, the screen area and, directly after it,
// the main area. An installer finds each by its label and patches a copy of
// the program file; the program reads the bytes afresh whenever it needs a
// value, so a patched file takes effect at its next start.
#include "install/install.h"

#include <algorithm>

namespace {

// A length-prefixed string field, its length cut to the field's room.
std::string readField(const uint8_t* field, int maxLength) {
    int n = std::min<int>(field[0], maxLength);
    return std::string(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(n));
}

}  // namespace

// Writable, external and marked used: the compiler may neither fold the
// bytes into the code that reads them nor drop them from the image.
__attribute__((used)) uint8_t installationAreas[InstallationSize] = {
#include "install/delivered_areas.inc"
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

void setInstalledDefaultExtension(const std::string& ext) {
    uint8_t* field = mainArea() + DefaultExtensionOffset;
    size_t n = std::min<size_t>(ext.size(), DefaultExtensionMax);
    field[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < DefaultExtensionMax; ++i)
        field[1 + i] = i < n ? static_cast<uint8_t>(ext[i]) : 0;
}

uint8_t installedInsertMode() { return mainArea()[InsertModeOffset]; }

uint8_t installedReservedByte() { return mainArea()[ReservedByteOffset]; }
