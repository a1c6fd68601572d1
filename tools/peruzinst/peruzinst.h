// peruzinst, the installation program: it finds the keyboard, screen and
// main installation areas in a program file of peruz or peruz43 by their
// labels, shows every value they hold, and writes changed values or the
// delivered defaults back as a whole new file renamed into place. The layout
// itself comes from src/install/, the same description the viewer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Where the three areas stand in a program file, as byte offsets.
struct AreaPlace {
    size_t keyboard = 0;
    size_t screen = 0;
    size_t main = 0;
};

// One entry of a key table: its key bytes as stored and its command code.
struct KeyEntry {
    int offset = 0;     // in the table
    std::string keys;   // 1 to 4 bytes
    uint8_t code = 0;
};

// ==== The program file ====

// Finds each area by its label, once each, in the layout's order and
// distances, inside the file. With checkFields the key table and the string
// fields must also fit their room. False with a message naming the fault
// (no labels, truncated, a label twice, an area out of place, a field that
// overflows).
bool findAreas(const Bytes& image, AreaPlace& place, std::string& error, bool checkFields = true);

// Reads a whole file; false with a message when it cannot.
bool readProgramFile(const std::string& path, Bytes& bytes, std::string& error);

// Writes bytes to a new file beside target, with the permission bits of
// modeFrom, and renames it over target (over the file a symbolic link names).
// False with a message, target untouched and the temporary file gone, when
// any step fails.
bool writeProgramFile(const std::string& target, const Bytes& bytes, const std::string& modeFrom, std::string& error);

// ==== Key sequences and the key table ====

// A sequence as typed by the user ("^K^Q", "^K q", "Shift-F3", "Ctrl-Left",
// "^K0", "\x1b") into its stored bytes, later keys folded. False with a
// message when a key is unknown, the sequence is empty or longer than four
// bytes, or its first key is one the viewer drops (a typed character).
bool parseKeySequence(const std::string& text, std::string& stored, std::string& error);

// The readable form of stored key bytes, which parseKeySequence reads back.
std::string keySequenceName(const std::string& stored);

// The entries of a table up to its terminator. False with a message when an
// entry's length is not 1 to 4 or no terminator stands within the room.
bool readKeyTable(const uint8_t* table, std::vector<KeyEntry>& entries, std::string& error);

// Binds the sequence to a code (a number 0 to 255 or a command name): an
// entry of the same keys gets the new code, otherwise a new entry goes at
// the end. Refused, table unchanged, when the sequence is not valid, is a
// beginning of an entry or has one as its beginning, or the table would not
// fit its room with its terminator.
bool bindKey(uint8_t* areas, const std::string& sequence, const std::string& code, std::string& error);

// Removes the entry of exactly these keys; refused when none is bound.
bool unbindKey(uint8_t* areas, const std::string& sequence, std::string& error);

// ==== Values ====

// Applies one NAME=VALUE to the run of areas (InstallationSize bytes from
// the keyboard label). Refused, areas unchanged, for an unknown name or a
// value that does not fit its field.
bool applySetting(uint8_t* areas, const std::string& setting, std::string& error);

// Every installed value with its name, as `show` prints it.
std::string describeAreas(const uint8_t* areas);

// The delivered areas written over the given ones.
void resetAreas(uint8_t* areas);

// Colour names of an attribute ("yellow on blue"), and how the monochrome
// adapter shows it ("bright", "reverse", ...).
std::string attributeColours(uint8_t attr);
std::string attributeMonoLook(uint8_t attr);

// ==== Command line ====

// The whole program: show, set, reset, --help, --version. Exit status 0 on
// success, 1 when a file or a value is refused (nothing is written then),
// 2 for a command line it does not understand.
int peruzinstMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
