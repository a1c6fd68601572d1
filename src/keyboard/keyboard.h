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
bool pollKeyboard();                 // up to 6 keys in; true when the ring holds one
uint8_t takeKey();                   // the ring is not empty
uint8_t waitKey();                   // 0 and no key taken when abortRequested
bool keyWaiting();                   // painting should stop
void pushKeys(const std::string& keys);
void pollForAbort();                 // pollKeyboard with its result ignored
int typeaheadCount();

// Key table and matcher.
void initCommandKeys();              // start-up: key table, pending sequence, abort key
void handleKey();
MatchResult matchKeys(CommandCode& code);
std::string sequenceFor(CommandCode code);
uint8_t foldKey(uint8_t key);
