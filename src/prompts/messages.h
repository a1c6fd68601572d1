// The numbered message table and the message line on the top screen row:
// notices, the error display that waits for Esc, and questions that wait for
// one key of a set.
#pragma once

#include <cstdint>
#include <string>

using MessageId = uint16_t;

// The messages the program shows, by their numbers in the table.
constexpr MessageId MsgAccessDenied = 5;
constexpr MessageId MsgTypeaheadOverflow = 21;
constexpr MessageId MsgWindowTooSmall = 22;
constexpr MessageId MsgNoBlock = 26;
constexpr MessageId MsgInvalidMarker = 28;
constexpr MessageId MsgMarkerNotSet = 29;
constexpr MessageId MsgMarkerNotViewable = 30;
constexpr MessageId MsgDevice = 34;
constexpr MessageId MsgInsufficientMemory = 35;
constexpr MessageId MsgInvalidInteger = 36;
constexpr MessageId MsgCommandAborted = 37;
constexpr MessageId MsgNotFound = 38;
constexpr MessageId MsgLineTooLong = 41;
constexpr MessageId MsgNameTooLong = 42;
constexpr MessageId MsgNoWildcards = 49;
constexpr MessageId MsgCannotDeleteBackup = 103;
constexpr MessageId MsgCannotMakeBackup = 104;
constexpr MessageId MsgInvalidPath = 122;
constexpr MessageId MsgNoMoreWindows = 127;
constexpr MessageId MsgCriticalError = 128;
constexpr MessageId MsgShortWrite = 240;
constexpr MessageId MsgNewFile = 301;
constexpr MessageId MsgPressEsc = 305;
constexpr MessageId MsgBlockPrompt = 310;
constexpr MessageId MsgGoToColumn = 311;
constexpr MessageId MsgGoToLine = 312;
constexpr MessageId MsgNewDirectory = 317;
constexpr MessageId MsgOptions = 318;
constexpr MessageId MsgOverwrite = 319;
constexpr MessageId MsgPathnamePrompt = 320;
constexpr MessageId MsgSearchFor = 323;
constexpr MessageId MsgReading = 325;
constexpr MessageId MsgSearching = 326;
constexpr MessageId MsgWorking = 327;
constexpr MessageId MsgRamBytesFree = 328;
constexpr MessageId MsgVersion = 343;
constexpr MessageId MsgExtension = 377;
constexpr MessageId MsgWindowPrompt = 386;

// The message table: records of a 16-bit little-endian id (never 0), a
// length byte and the text, ended by a 16-bit 0.
const uint8_t* messageTable();

std::string messageText(MessageId id);   // the text and one blank
void clearMessageLine();
void appendMessage(const std::string& text);
void paintMessageLine();
void showMessage(const std::string& text);
// Shows message id with the Esc notice, waits for Esc and sets
// commandFailed; the typeahead and any replay are discarded. The text is
// kept in lastErrorText.
void showError(MessageId id);
uint8_t askKey(const std::string& text, const std::string& keys);
void showWorking();
