// The installation areas: key bindings, screen attributes and a few defaults
// stand as one run of labelled bytes in the program image, so that an
// installer can patch a copy of the program file. The program reads every
// value from the bytes when it needs it; nothing here is cached.
//
// Layout, one array: the keyboard area (541 bytes), then the screen area
// (142 bytes) and directly after it the main area (32 bytes).
#pragma once

#include <cstdint>
#include <string>

#include "install/layout.h"

// The bytes themselves, in writable data so that a patched program file
// changes what the program does.
extern uint8_t installationAreas[InstallationSize];

// The start of each area, its label first.
uint8_t* keyboardArea();
uint8_t* screenArea();
uint8_t* mainArea();

// Keyboard area.
uint8_t* installedKeyTable();        // 512 bytes of KeyEntry records, ended by a 0 length

// Screen area.
struct AttrTable {
    uint8_t entry[16];
};
// The attribute sets as they stand in the area now.
AttrTable installedMonoAttrs();
AttrTable installedColourAttrs();
uint8_t& installedNoRetraceWait();   // set to 1 in memory when an EGA answers
std::string installedDefaultFileName();  // "NONAME"
std::string installedLineBreak();        // CR LF
uint8_t installedExtensionSeparator();   // '.'
uint8_t installedBlank();                // 20h
bool isWordChar(uint8_t c);              // the WordChars set
std::string installedWordDelimiters();   // 34 characters

// Main area.
uint16_t installedReservedWord();        // 20, copied at start-up and never acted on
std::string installedDefaultExtension(); // empty as delivered
// Replaces the extension in memory for this run; the bytes past the new
// length are zeroed as in the delivered area.
void setInstalledDefaultExtension(const std::string& ext);
uint8_t installedInsertMode();           // 1
uint8_t installedReservedByte();         // 1
