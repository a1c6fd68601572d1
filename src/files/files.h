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

// Start-up: the handler takes interrupt 24h and no critical error is noted.
void installCriticalErrorHandler();
// Entered by DOS during one of the program's own calls: note the error
// and answer "ignore", so DOS fails the call without asking the user.
uint8_t criticalErrorHandler(uint16_t di);
// The I/O result of the last file operation in the low byte and a noted
// critical error in the high byte; both are consumed.
uint16_t ioStatus();
// Shows the failure an I/O status stands for: message 128 for a critical
// error, else the message of the I/O result; nothing for 0.
void showIoError(uint16_t status);
// True when the last file operation failed; the failure has been shown
// (message 128 for a critical error, else the message of the I/O result).
bool checkIo();
// Reads up to count bytes into buffer, got the number read. True when the
// read failed, after its message; a short read is the end of the file, not
// an error.
bool readChecked(DosHandle file, uint8_t* buffer, int count, int& got);
// Writes count bytes. A failure shows its message, and a short write (a
// full disk, which DOS does not report itself) message 240; either leaves
// commandFailed set.
void writeChecked(DosHandle file, const uint8_t* buffer, int count);

// Command 46: opens a file in a new window below the one split for it (or,
// while no file is open, in the start-up window). A failed or cancelled load
// removes the new window again; at the very first open it ends the program,
// with exit code 1. Message 127 when six windows are open.
void openWindow();

// Reading.
// True for a name DOS opens as a character device (CON, NUL, /dev/null).
bool isDevice(const std::string& name);
// True for a file that opens for reading and writing; devices do not count.
bool fileExists(const std::string& name);
// Loads the name into the current window: a second view of a text another
// window shows, " New File" for a name that can be created, or the file's
// lines. A failure leaves commandFailed set; the caller drops the window.
// Nothing is opened after an abort or a name the prompt refused.
void openFileInWindow(const std::string& name);
// True when another window already shows the name: the current window then
// shows that window's text too, and nothing is read.
bool shareOpenText(const std::string& name);
// The target gives up its own text and shows the source's from the
// source's top line, cursor at row 1, column 1.
void adoptText(WindowDesc* source, WindowDesc* target);
// Reads the file into the current window at the cursor. Lines end at the
// text's line break, found at the file's first LF (the installed one when
// the file has none), and are cut at 998 characters; the text ends at the
// first 1Ah. Every window of the text takes the break. A read error or an
// abort leaves commandFailed set with the lines read so far in the window;
// running out of memory keeps what fitted and counts as success.
void readTextFile(const std::string& name);
// Makes one line of count characters from the transfer buffer at start,
// linked after the current window's cursor line, which it becomes. False
// (message 35 shown) when the heap has no room above the reserve.
bool appendReadLine(int count, int start);

// File-name prompt, directory and default extension.
// Asks for a name, offering the remembered answer. A non-empty answer is
// made a full upper-case path, given the extension when addExt is set, and
// remembered. Esc or an empty answer gives "" and remembers nothing; so
// does a name whose full form would be longer than MaxFileName, after
// message 42 (commandFailed set). Names are never cut.
std::string promptFileName(const std::string& prompt, const std::string& ext, bool addExt, std::string& remembered);
// Command 127: offers the current directory for editing and changes to the
// answer.
void changeDirectoryCommand();
// Makes the drive of the path current, then its directory. A drive that is
// not there, or a directory DOS rejects, shows message 122; a good drive
// stays current even when its directory fails.
void changeDirectory(const std::string& path);
// Command 135: asks for the default extension until the answer holds no
// wildcard; a leading dot is dropped and the rest made upper case and cut
// to three characters. Esc leaves the extension as it was.
void defaultExtensionCommand();

// Writing. The commands ask for a name and before replacing a file; the
// writers leave commandFailed set on failure. A file is written to a new
// file in the target's folder that takes the target's place only once it
// is whole; a failure or the abort key leaves the target and its backup as
// they were. Devices are written directly.
// Command 151: asks for a name (the prompt always starts empty), asks
// before replacing a file, writes the current window's text and, when that
// worked, gives the name to every window showing the text.
void writeWindowCommand();
// Command 44: writes the marked block to a name asked for with the last
// answer offered; message 26 when no block is defined.
void writeBlockCommand();
// Writes every line of the current window's text, trailing blanks dropped,
// to a new file that takes the name's place when whole; an existing file
// first becomes its backup. A failure or the abort key leaves commandFailed
// or abortRequested set and every file as it was.
void writeWindowText(const std::string& name);
// Writes the block from its begin position up to, not including, its end
// position; the last line gets no line break. No backup is made; an
// existing file is replaced only by the whole block.
void writeBlockText(const std::string& name);
