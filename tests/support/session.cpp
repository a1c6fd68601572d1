// Test support for sessions on the scripted console.
#include "support/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "install/install.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "screen/screen.h"
#include "shell/startup.h"
#include "text/line_store.h"
#include "windows/windows.h"

namespace {

// The installation areas as they were at the first reset. Tests may patch the live areas, so each
// reset copies these bytes back.
uint8_t pristineAreas[InstallationSize];
bool pristineTaken = false;

}  // namespace

// Brings the program to its state before start-up. The first call takes the snapshot, so it must
// come before any change to the installation areas. The script console is started before
// initScreen, which then works on the fresh console state and the chosen number of rows.
void resetProgram(const ScriptOptions& options) {
    if (!pristineTaken) {
        std::memcpy(pristineAreas, installationAreas, InstallationSize);
        pristineTaken = true;
    }
    std::memcpy(installationAreas, pristineAreas, InstallationSize);
    globalState = GlobalState{};
    connectLayers();
    scriptStart(options);
    setBuildScreenRows(options.screenRows);
    initScreen();
}

// Leaves the start-up keystrokes in the ring; nothing is opened until runKeys runs the main loop.
void startSession(const std::vector<std::string>& params, const ScriptOptions& options) {
    resetProgram(options);
    runtimeSetParameters(params);
    startUp();
}

// Adds to whatever the script still holds, then returns once the program quits or goes idle with
// the script used up.
void runKeys(const std::string& keys) {
    scriptKeys(keys);
    runMainLoop();
}

TempDir::TempDir() {
    // Eight characters, so that the folder's DOS name is its own and not
    // shared with other test folders.
    std::string templ = (std::filesystem::temp_directory_path() / "pzXXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with a
    // closing zero.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) std::abort();
    path = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Read-only files and folders made by tests must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

// Binary mode keeps "\r\n" as given. The stream closes on return, so the file is complete when the
// caller uses the path.
std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string p = path + "/" + name;
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

// A file that cannot be opened reads as an empty string; use exists to tell the two apart.
std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& name) const {
    return std::filesystem::exists(path + "/" + name);
}

std::vector<LineDesc*> makeText(const std::vector<std::string>& lines) {
    std::vector<LineDesc*> out;
    for (const std::string& s : lines) {
        LineDesc* l = newLine(static_cast<int>(s.size()));
        // When no line can be had, the lines made so far are returned, so the result may be
        // shorter than the input.
        if (l == nullptr) break;
        if (!s.empty()) std::memcpy(lineText(l), s.data(), s.size());
        if (!out.empty()) insertAfter(out.back(), l);
        out.push_back(l);
    }
    return out;
}

std::string lineString(const LineDesc* line) {
    return std::string(reinterpret_cast<const char*>(lineText(line)), static_cast<size_t>(lineLength(line)));
}

// Goes back to the first line before collecting, so any line of the text will do as the start.
std::vector<std::string> textLines(LineDesc* anyLine) {
    std::vector<std::string> out;
    for (const LineDesc* l = firstLine(anyLine); l != nullptr; l = nextLine(l)) out.push_back(lineString(l));
    return out;
}

void loadText(const std::vector<std::string>& lines) {
    GlobalState& g = globalState;
    WindowDesc* w = g.currentWindow;
    // The old text is dropped before the window's pointers are overwritten, while it can still be
    // reached through them.
    dropText(w);
    std::vector<LineDesc*> text = makeText(lines);
    // An empty list leaves the window with null line pointers.
    w->topLine = w->curLine = text.empty() ? nullptr : text.front();
    w->cursorRow = 1;
    w->cursorCol = 1;
    w->leftCol = 1;
    w->lineNumber = 1;
    w->byteOffset = 0;
}
