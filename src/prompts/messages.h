// The numbered message table and what waits for a key on the message line:
// the error display that waits for Esc and questions that wait for one key
// of a set. The message line's image and notices are the screen's
// (screen/screen.h, included here for every user of the message line).
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen.h"
#include "state/message_ids.h"

// The message table: records of a 16-bit little-endian id (never 0), a
// length byte and the text, ended by a 16-bit 0.
const uint8_t* messageTable();

std::string messageText(MessageId id);   // the text and one blank
// Shows message id with the Esc notice, waits for Esc and sets
// commandFailed; the typeahead and any replay are discarded. The text is
// kept in lastErrorText.
void showError(MessageId id);
uint8_t askKey(const std::string& text, const std::string& keys);
void showWorking();
