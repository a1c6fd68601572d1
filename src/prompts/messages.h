// The numbered message table and the message line on the top screen row:
// notices, the error display that waits for Esc, and questions that wait for
// one key of a set.
#pragma once

#include <cstdint>
#include <string>

using MessageId = uint16_t;

// The message table: records of a 16-bit little-endian id (never 0), a
// length byte and the text, ended by a 16-bit 0.
const uint8_t* messageTable();

std::string messageText(MessageId id);   // the text and one blank
void clearMessageLine();
void appendMessage(const std::string& text);
void paintMessageLine();
void showMessage(const std::string& text);
void showError(MessageId id);
uint8_t askKey(const std::string& text, const std::string& keys);
void showWorking();
