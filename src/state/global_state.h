// GlobalState: the one record of program-wide state. Every subsystem reads
// and writes its members directly; the members are grouped by the subsystem
// that owns them. Tests reset it by value: globalState = GlobalState{}.
#pragma once

#include <cstdint>
#include <string>

#include "state/records.h"

struct GlobalState {
    // Shell
    bool quitRequested = false;        // the main loop ends after the command that set it
    TextPos previousPos;               // the cursor before the last command that moved it
    TextPos commandStartPos;           // the cursor as the running command found it
    uint16_t reservedWord = 0;         // copied from the main area at start-up; read by nothing
    int exitCode = 0;                  // 1 when the first open failed and ended the program

    // Windows
    WindowDesc windowPool[WindowPoolSize];  // the seven records, never freed
    WindowDesc* currentWindow = nullptr;    // the window holding the cursor
    WindowDesc* firstWindow = nullptr;      // the top window of the ring
    WindowDesc* freeWindows = nullptr;      // records not in the ring, linked through next
    int16_t windowCount = 0;                // windows counted as open
    uint16_t nextTextId = 0;                // next textId to hand out
    std::string lastOpenName;               // last answer to the open-file prompt

    // Text store
    uint16_t memoryReserve = 4000;     // heap that line allocation must leave free
    bool exactCapacity = false;        // new buffers get exactly the columns asked for
    uint64_t nextLineSerial = 1;       // identity of the next line made
    TextPos blockBegin;                // first position of the block
    TextPos blockEnd;                  // position just after the block
    bool blockHidden = true;           // the block is not displayed
    TextPos markers[10];               // markers 0 to 9
    bool markersHidden = false;        // markers are not displayed
    uint64_t lineEdits = 0;            // changes to any line list so far (noteLineEdit)
    LineIndex lineIndex;               // line numbers by marks, valid while lineEdits stands

    // Keyboard
    uint8_t typeahead[256] = {};       // ring of key bytes
    uint16_t typeaheadIn = 0;          // where the next key from the keyboard goes
    uint16_t typeaheadOut = 0;         // the next key to hand out
    int16_t pushedKeys = 0;            // front keys the program put there itself
    uint8_t abortKey = 21;             // the key that requests an abort
    bool abortRequested = false;       // the user gave up; set until the command ends
    bool abortArmed = false;           // the abort key is intercepted
    bool abortShowing = false;         // the abort notice waits for Esc
    uint8_t* keyTable = nullptr;       // the command-key table
    uint8_t pendingKeys[5] = {};       // the sequence typed so far, positions 1 to 4
    uint8_t pendingCount = 0;

    // Screen and scheduling
    ScreenState screen;
    bool repaintAll = true;            // a full repaint is requested
    bool cursorPending = true;         // the hardware cursor must be placed again
    int16_t pendingScroll = 0;         // one-line scrolls not yet shown
    int16_t lastLineScroll = 0;        // the scroll the last line move caused
    bool paintInterruptible = true;    // painting yields to waiting keys
    // The block as the last complete marking walk found it: while the block,
    // the line lists and every LineInBlock flag stay as they were, the walk
    // would set nothing and is skipped.
    TextPos blockMarkedBegin;
    TextPos blockMarkedEnd;
    uint64_t blockMarkedEdits = 0;
    bool blockMarked = false;

    // Messages and prompts
    uint8_t messageLine[MessageWidth + 1] = {};  // the message line image, columns 1 to 80 (index 0 unused)
    int16_t messageColumn = 1;         // where the next text is appended
    bool commandFailed = false;        // an error was shown during this command
    std::string lastErrorText;         // the text of the last error shown, for the report at exit
    bool editInsert = true;            // insert mode of the line editor

    // Search
    std::string searchString;          // the text last searched for
    std::string searchOptions;         // the option letters last given
    bool optIgnoreCase = false;
    bool optBackward = false;
    bool optWholeWord = false;
    bool optGlobal = false;
    bool optInBlock = false;
    uint8_t lastSearchKind = 3;        // 3: no find yet; 0: a find has been done
    bool searchAsk = true;             // find asks for its text and options

    // Files
    uint8_t transferBuffer[TransferBufferSize + 1] = {};  // positions 1 to 4096
    std::string lastWriteName;         // last answer to the write-block prompt
};

extern GlobalState globalState;
