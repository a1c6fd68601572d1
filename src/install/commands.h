// The command codes that key table entries stand for: a short name for each
// code that has an action in this viewer (and for the abort code), and what
// it does. The installer shows and accepts these names; every other code,
// bound or not, runs no action.
#pragma once

#include <cstdint>
#include <string_view>

struct CommandInfo {
    uint8_t code;
    std::string_view name;    // for the installer: lower case, words joined by '-'
    std::string_view action;  // what the viewer does
};

inline constexpr CommandInfo Commands[] = {
    {0, "cursor-left", "cursor one column left"},
    {1, "cursor-right", "cursor one column right"},
    {2, "word-left", "word left"},
    {3, "word-right", "word right"},
    {4, "line-up", "line up"},
    {5, "line-down", "line down"},
    {6, "scroll-up", "scroll the text up one line"},
    {7, "scroll-down", "scroll the text down one line"},
    {8, "page-down", "page down"},
    {9, "page-up", "page up"},
    {10, "text-top", "top of the text"},
    {11, "text-end", "end of the text"},
    {12, "line-start", "start of the line"},
    {13, "line-end", "end of the line"},
    {14, "window-top", "top of the window"},
    {15, "window-bottom", "bottom of the window"},
    {18, "goto-line", "go to a line number"},
    {19, "goto-column", "go to a column"},
    {21, "previous-position", "back to the position before the last move"},
    {34, "find", "find"},
    {37, "find-next", "repeat the last find"},
    {41, "close-window", "close the current window; closing the last one ends the program"},
    {44, "write-block", "write the block to a file"},
    {46, "open-window", "open a file in a new window"},
    {52, "block-begin", "mark the block begin"},
    {53, "block-end", "mark the block end"},
    {54, "jump-block-begin", "jump to the block begin"},
    {55, "jump-block-end", "jump to the block end"},
    {59, "toggle-block", "hide or show the block"},
    {60, "mark-word", "mark the word at the cursor as the block"},
    {61, "toggle-markers", "show or hide the markers"},
    {62, "set-marker-0", "set marker 0"},
    {63, "set-marker-1", "set marker 1"},
    {64, "set-marker-2", "set marker 2"},
    {65, "set-marker-3", "set marker 3"},
    {66, "set-marker-4", "set marker 4"},
    {67, "set-marker-5", "set marker 5"},
    {68, "set-marker-6", "set marker 6"},
    {69, "set-marker-7", "set marker 7"},
    {70, "set-marker-8", "set marker 8"},
    {71, "set-marker-9", "set marker 9"},
    {72, "jump-marker-0", "jump to marker 0"},
    {73, "jump-marker-1", "jump to marker 1"},
    {74, "jump-marker-2", "jump to marker 2"},
    {75, "jump-marker-3", "jump to marker 3"},
    {76, "jump-marker-4", "jump to marker 4"},
    {77, "jump-marker-5", "jump to marker 5"},
    {78, "jump-marker-6", "jump to marker 6"},
    {79, "jump-marker-7", "jump to marker 7"},
    {80, "jump-marker-8", "jump to marker 8"},
    {81, "jump-marker-9", "jump to marker 9"},
    {104, "show-version", "show the version line"},
    {105, "show-free-memory", "show the free-memory line"},
    {127, "change-directory", "change drive or directory"},
    {135, "default-extension", "set the default extension"},
    {151, "write-window", "write the window's text to a file"},
    {153, "previous-window", "the window above becomes current"},
    {192, "abort", "no action; its first key is the abort key"},
};

// The entry of a code; null for a code without an action.
constexpr const CommandInfo* commandInfo(uint8_t code) {
    for (const CommandInfo& c : Commands)
        if (c.code == code) return &c;
    return nullptr;
}
