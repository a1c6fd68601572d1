// String and buffer routines shared by the rest: ASCII case folding, forward
// and backward pattern search over byte buffers addressed from position 1,
// and the file-name handling that turns a typed name into a full upper-case
// DOS path in 8.3 form with drive and directory filled in.
#include "search/primitives.h"

#include <cstring>

#include "install/install.h"
#include "platform/dos.h"

namespace {

constexpr char DriveLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool isPathSeparator(char c) {
    return c == ':' || c == '\\';
}

char upcase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void cutName(std::string& name) {
    if (name.size() > static_cast<size_t>(MaxFileName)) name.resize(MaxFileName);
}

// A directory with a '\' after it, ready for a name to follow.
std::string withBackslash(std::string dir) {
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

}  // namespace

// ==== Strings and case ====

bool isEmpty(const std::string& s) {
    return s.empty();
}

void clearString(std::string& s) {
    s.clear();
}

void upcaseString(std::string& s) {
    for (char& c : s) c = upcase(c);
}

void upcaseBytes(uint8_t* buffer, int count) {
    for (int p = 1; p <= count; ++p)
        if (buffer[p] >= 'a' && buffer[p] <= 'z') buffer[p] = static_cast<uint8_t>(buffer[p] - 'a' + 'A');
}

// ==== Pattern search ====

int findForward(const uint8_t* buffer, int first, int last, const std::string& pattern) {
    const int len = static_cast<int>(pattern.size());
    if (len == 0 || last - first + 1 < len) return 0;
    const uint8_t* pat = reinterpret_cast<const uint8_t*>(pattern.data());
    const uint8_t lead = pat[0];
    const int lastStart = last - len + 1;
    int p = first;
    while (p <= lastStart) {
        const void* hit = std::memchr(buffer + p, lead, static_cast<size_t>(lastStart - p + 1));
        if (hit == nullptr) return 0;
        p = static_cast<int>(static_cast<const uint8_t*>(hit) - buffer);
        if (std::memcmp(buffer + p + 1, pat + 1, static_cast<size_t>(len - 1)) == 0) return p;
        ++p;
    }
    return 0;
}

int findBackward(const uint8_t* buffer, int last, const std::string& pattern) {
    const int len = static_cast<int>(pattern.size());
    if (len == 0 || last < len) return 0;
    const uint8_t* pat = reinterpret_cast<const uint8_t*>(pattern.data());
    const uint8_t tail = pat[len - 1];
    for (int e = last; e >= len; --e) {
        if (buffer[e] != tail) continue;
        int start = e - len + 1;
        if (std::memcmp(buffer + start, pat, static_cast<size_t>(len - 1)) == 0) return start;
    }
    return 0;
}

// ==== File names ====

std::string baseName(const std::string& name) {
    // The last character is never taken as the separator.
    for (int i = static_cast<int>(name.size()) - 1; i >= 1; --i)
        if (isPathSeparator(name[i - 1])) return name.substr(i);
    return name;
}

bool findExtension(const std::string& name, int& dot) {
    const char sep = static_cast<char>(installedExtensionSeparator());
    size_t at = name.rfind(sep);
    dot = (at == std::string::npos) ? 0 : static_cast<int>(at) + 1;
    if (dot == 0) return false;
    return name.find('\\', at + 1) == std::string::npos;
}

void addDefaultExtension(const std::string& ext, std::string& name) {
    int dot = 0;
    if (findExtension(name, dot)) return;
    name += static_cast<char>(installedExtensionSeparator());
    name += ext;
    cutName(name);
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
    std::string result;
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        if (colon + 1 < name.size() && name[colon + 1] == '\\') {
            result = name;
        } else {
            const char* at = name.empty() ? nullptr : std::strchr(DriveLetters, upcase(name[0]));
            uint8_t drive = (at != nullptr && *at != '\0') ? static_cast<uint8_t>(at - DriveLetters + 1) : 0;
            result = withBackslash(currentDirectoryOf(drive)) + name.substr(colon + 1);
        }
    } else if (!name.empty() && name[0] == '\\') {
        result = currentDirectoryOf(0).substr(0, 2) + name;
    } else {
        result = withBackslash(currentDirectoryOf(0)) + name;
    }
    cutName(result);
    return result;
}

void normalizeFileName(std::string& name) {
    // On this host users type '/' between folders; no DOS name can hold one.
    for (char& c : name)
        if (c == '/') c = '\\';
    upcaseString(name);
    const char blank = static_cast<char>(installedBlank());
    size_t lead = 0;
    while (lead < name.size() && name[lead] == blank) ++lead;
    name.erase(0, lead);
    size_t cut = name.find(blank);
    if (cut != std::string::npos) name.resize(cut);

    int dot = 0;
    if (findExtension(name, dot)) {
        if (static_cast<int>(name.size()) - dot > 3) name.resize(static_cast<size_t>(dot) + 3);
    } else {
        dot = static_cast<int>(name.size()) + 1;
    }
    int i = 0;
    for (int p = dot - 1; p >= 1; --p) {
        if (isPathSeparator(name[p - 1])) {
            i = p;
            break;
        }
    }
    // The base is shortened from its end, just before the dot.
    while (dot - i - 1 > 8) {
        name.erase(static_cast<size_t>(dot) - 2, 1);
        --dot;
    }
    name = fullPath(name);
}
