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

// The text of id and one blank; an id without an entry gives " Message "
// and its number.
std::string messageText(MessageId id);
// Shows message id with the Esc notice, waits for Esc and sets
// commandFailed; the typeahead and any replay are discarded. The text is
// kept in lastErrorText, and the error stays on screen until the message
// row is next painted.
void showError(MessageId id);
// Shows text and waits for one key of the set (given folded: ^Y stands for
// y, Y and ^Y) or an abort request. The result is the last key, folded.
uint8_t askKey(const std::string& text, const std::string& keys);
// " Working" on the message line at once.
void showWorking();
