// Keyboard: the typeahead ring that every key passes through, keys pushed by
// the program, the abort key, and the matcher that turns key sequences into
// command codes through the key table of the keyboard installation area.
#pragma once

#include <cstdint>
#include <string>

#include "state/message_ids.h"

using CommandCode = uint8_t;

// The keyboard's calls into the layers above it, connected by the shell
// before start-up (connectLayers). A hook left null is not called.
struct KeyboardHooks {
    void (*runCommand)(CommandCode code) = nullptr;       // a complete key sequence: its action
    void (*echoKeys)(const std::string& text) = nullptr;  // a partial sequence shown on the message line
    void (*clearEcho)() = nullptr;                        // the message line blanked after a failed sequence
    void (*showError)(MessageId id) = nullptr;            // a numbered error that waits for Esc
};
extern KeyboardHooks keyboardHooks;

enum MatchResult { MatchComplete = 0, MatchNone = 1, MatchPartial = 2 };

// Key input and typeahead.
// Moves up to six waiting key bytes into the ring; the second byte of an
// extended key counts as a key of its own. Keys that find the ring full stay
// in the console. True when the ring holds a key.
bool pollKeyboard();
// Removes the key at the front of the ring; the caller knows there is one.
uint8_t takeKey();
// Polls until a key is in the ring or an abort is requested. With an abort
// the result is 0 and no key is taken; callers test abortRequested first.
uint8_t waitKey();
// Painters ask this between steps: true when they should stop for a key.
bool keyWaiting();
// Puts keys in front of the ring, to be handed out before anything typed,
// and counts them in pushedKeys. A byte that finds the ring full is lost
// with "Typeahead buffer overflow". That error empties the ring, so only the
// bytes stored after the last such error are counted.
void pushKeys(const std::string& keys);
// Long operations call this as they go, so that the abort key is seen:
// pollKeyboard with its result ignored.
void pollForAbort();
// The keys in the ring.
int typeaheadCount();

// Key table and matcher.
// Start-up: the table of the keyboard area, no pending keys, and the first
// key of the sequence bound to command 192 as the abort key (^U when none).
void initCommandKeys();
// Takes one key from the typeahead and moves the pending sequence on: a
// typed character outside a sequence is dropped, a complete sequence is
// dispatched, a failed one forgotten with a repaint, and a partial one
// echoed when no further key is already waiting.
void handleKey();
// Matches the pending keys against the table in table order; the first
// entry that decides ends the search. An entry shorter than the pending keys
// does not match them, even when they agree over its length.
MatchResult matchKeys(CommandCode& code);
// The key bytes of the first entry bound to code (at most four); empty when
// no entry is.
std::string sequenceFor(CommandCode code);
// Letters become their control codes, lower case first made upper case;
// every other byte stays as it is.
uint8_t foldKey(uint8_t key);
