// Files: DOS errors and the critical-error handler, reading a file into a
// window, the file-name prompt, the directory and default-extension
// commands, and writing. File names themselves are in files/names.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "state/records.h"

constexpr int MaxReadLine = 998;

// DOS errors.
struct CriticalErrorRecord {
    uint8_t occurred = 0;   // 1 once a critical error happened since last consumed
    uint8_t errorCode = 0;  // low byte of DI when DOS entered the handler
};
extern CriticalErrorRecord criticalError;

void installCriticalErrorHandler();
uint8_t criticalErrorHandler(uint16_t di);
uint16_t ioStatus();
// Shows the failure an I/O status stands for: message 128 for a critical
// error, else the message of the I/O result; nothing for 0.
void showIoError(uint16_t status);
bool checkIo();
bool readChecked(DosHandle file, uint8_t* buffer, int count, int& got);
void writeChecked(DosHandle file, const uint8_t* buffer, int count);

// Command 46: opens a file in a new window below the one split for it (or,
// while no file is open, in the start-up window). A failed or cancelled load
// removes the new window again; at the very first open it ends the program,
// with exit code 1. Message 127 when six windows are open.
void openWindow();

// Reading.
bool isDevice(const std::string& name);
bool fileExists(const std::string& name);
void openFileInWindow(const std::string& name);
bool shareOpenText(const std::string& name);
void adoptText(WindowDesc* source, WindowDesc* target);
void readTextFile(const std::string& name);
bool appendReadLine(int count, int start);

// File-name prompt, directory and default extension.
// Asks for a name (remembered answer offered) and gives it as a full name;
// "" for Esc, an empty answer, or a full name longer than 255 characters,
// which shows message 42 and leaves commandFailed set.
std::string promptFileName(const std::string& prompt, const std::string& ext, bool addExt, std::string& remembered);
void changeDirectoryCommand();   // 127
void changeDirectory(const std::string& path);
void defaultExtensionCommand();  // 135

// Writing. The commands ask for a name and before replacing a file; the
// writers leave commandFailed set on failure. A file is written to a new
// file in the target's folder that takes the target's place only once it
// is whole; a failure or the abort key leaves the target and its backup as
// they were. Devices are written directly.
void writeWindowCommand();       // 151
void writeBlockCommand();        // 44
void writeWindowText(const std::string& name);
void writeBlockText(const std::string& name);
// Renames the file to its BAK name, deleting an older backup first:
// message 103 when that fails, 104 when the rename does or the backup name
// would pass 255 characters. A name that is its own backup gets none.
