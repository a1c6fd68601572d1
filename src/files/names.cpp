// File names: the extension of a name, the default
// extension, the full path with drive and current directory filled in, and
// the normalisation of a typed name. Every part of a name keeps its full
// length; a full name longer than MaxFileName is refused, never cut, so a
// name can never come to stand for another file.
#include "files/names.h"

#include <cstring>

#include "install/install.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace {

constexpr char DriveLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool fits(const std::string& name) {
    return name.size() <= static_cast<size_t>(MaxFileName);
}

// A directory with a '\' after it, ready for a name to follow.
std::string withBackslash(std::string dir) {
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

}  // namespace

bool findExtension(const std::string& name, int& dot) {
    const char sep = static_cast<char>(installedExtensionSeparator());
    size_t at = name.rfind(sep);
    dot = (at == std::string::npos) ? 0 : static_cast<int>(at) + 1;
    if (dot == 0) return false;
    return name.find('\\', at + 1) == std::string::npos;
}

bool addDefaultExtension(const std::string& ext, std::string& name) {
    int dot = 0;
    if (findExtension(name, dot)) return true;
    std::string longer = name;
    longer += static_cast<char>(installedExtensionSeparator());
    longer += ext;
    if (!fits(longer)) return false;
    name = longer;
    return true;
}

std::string currentDirectoryOf(uint8_t drive) {
    uint8_t number = drive == 0 ? static_cast<uint8_t>(dosCurrentDrive() + 1) : drive;
    std::string root;
    root += static_cast<char>('A' + number - 1);
    root += ":\\";
    std::string dir;
    if (dosGetCurrentDirectory(drive, dir) != DosOk) return root;
    return root + dir;
}

std::string fullPath(const std::string& name) {
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        if (colon + 1 < name.size() && name[colon + 1] == '\\') return name;
        const char* at = name.empty() ? nullptr : std::strchr(DriveLetters, upcaseAscii(name[0]));
        uint8_t drive = (at != nullptr && *at != '\0') ? static_cast<uint8_t>(at - DriveLetters + 1) : 0;
        return withBackslash(currentDirectoryOf(drive)) + name.substr(colon + 1);
    }
    if (!name.empty() && name[0] == '\\') return currentDirectoryOf(0).substr(0, 2) + name;
    return withBackslash(currentDirectoryOf(0)) + name;
}

bool normalizeFileName(std::string& name) {
    std::string n = name;
    // On this host users type '/' between folders; no DOS name can hold one.
    for (char& c : n)
        if (c == '/') c = '\\';
    upcaseString(n);
    const char blank = static_cast<char>(installedBlank());
    size_t lead = 0;
    while (lead < n.size() && n[lead] == blank) ++lead;
    n.erase(0, lead);
    size_t cut = n.find(blank);
    if (cut != std::string::npos) n.resize(cut);
    n = fullPath(n);
    if (!fits(n)) return false;
    name = n;
    return true;
}
