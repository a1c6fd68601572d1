// The numbers of the messages the program shows. The texts are in the
// message table (prompts/); a layer below the message line names a message
// by its number and shows it through the hook the layers above installed.
#pragma once

#include <cstdint>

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
