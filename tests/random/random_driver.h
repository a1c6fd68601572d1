// Random use: the whole program on the scripted console, driven by a long
// stream of random keys weighted toward real commands, over texts of
// assorted shapes in a test folder, with heaps from a few KB to several MB.
// After every command the driver checks what must always hold (the windows,
// the positions, the screen, the status figures, the heap, the files
// outside the test folder). A failure reports the seed and the key log
// that replays it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct RandomRunOptions {
    uint64_t seed = 1;
    int commands = 1000;         // main-loop commands for this seed
    std::string failureFolder;   // where a failing run leaves its key log; empty: none
};

// What a run came across, so that a test can tell the run reached the
// corners it is meant to reach.
struct RandomRunStats {
    long commands = 0;
    long sessions = 0;               // program starts
    long keys = 0;                   // key bytes typed
    long insufficientMemory = 0;     // "  Insufficient memory" seen
    long otherErrors = 0;            // any other error display seen
    long prompts = 0;                // prompts answered by the feeder
    int mostWindows = 0;             // windows open at once
    long sharedTexts = 0;            // commands ending with a text in two windows or more
    long filesWritten = 0;           // files the program made or changed in the test folder
    long directoryChanges = 0;       // commands that changed the current directory
    std::map<std::string, long> errors;  // error displays seen, by message
    void add(const RandomRunStats& o);
};

struct RandomRunResult {
    bool ok = true;
    std::string report;  // on failure: what broke, the seed, the key log
    std::string keyLog;  // every key typed, as replayKeyLog takes it
    RandomRunStats stats;
};

// One seed: sessions of the program one after another until the number of
// commands is reached. Deterministic for a seed.
RandomRunResult runRandomUse(const RandomRunOptions& options);

// Replays a key log as a failing run printed it (the lines from "peruz key
// log" on) and checks as the run did.
RandomRunResult replayKeyLog(const std::string& log);

// The checks the runs make after every command, on the program as it is
// now (the main loop at rest): what broke first, or "" when all hold. The
// files are not looked at.
std::string checkProgramAtRest();
