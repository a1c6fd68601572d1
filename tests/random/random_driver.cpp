// Random use of the whole program on the scripted console. Each seed makes
// a test folder of texts of assorted shapes, starts the program (again when
// it ends) with a heap between a few KB and several MB, and types commands:
// every sequence of the key table, bursts of cursor keys, stray bytes and
// broken sequences, and answers to the prompts, typed ahead or typed once
// the program waits. After every command the invariants are checked. Every
// key typed goes into a key log that replays the run exactly.
#include "random/random_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "files/names.h"
#include "install/install.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "screen/screen.h"
#include "state/global_state.h"
#include "shell/startup.h"
#include "support/script_console.h"
#include "support/session.h"
#include "text/block.h"
#include "text/line_store.h"
#include "windows/windows.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define PERUZ_RANDOM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PERUZ_RANDOM_SANITIZED 1
#endif
#ifdef PERUZ_RANDOM_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

void RandomRunStats::add(const RandomRunStats& o) {
    commands += o.commands;
    sessions += o.sessions;
    keys += o.keys;
    insufficientMemory += o.insufficientMemory;
    otherErrors += o.otherErrors;
    prompts += o.prompts;
    mostWindows = std::max(mostWindows, o.mostWindows);
    sharedTexts += o.sharedTexts;
    filesWritten += o.filesWritten;
    directoryChanges += o.directoryChanges;
    for (const auto& [text, n] : o.errors) errors[text] += n;
}

namespace {

// ==== Random numbers ====

// Only the generator's raw output is used: the distributions of the
// standard library differ between implementations, and a seed must give
// the same run with every compiler.
struct Rng {
    std::mt19937_64 gen;
    uint64_t below(uint64_t n) { return n == 0 ? 0 : gen() % n; }
    bool chance(int percent) { return below(100) < static_cast<uint64_t>(percent); }
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<uint64_t>(hi - lo + 1))); }
    template <typename T>
    const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }
};

// ==== The key log ====

// 'T' the seed the texts of the test folder were made from (the first
// entry), 'S' a program start (heap, rows, video mode, EGA, parameters), 'D' a
// failing disk for the next command (errno, good calls before the first
// failure, whether every later call fails too), 'K' keys typed at the main
// loop, 'F' keys typed while the program waited for one.
struct LogEntry {
    char kind;
    std::string bytes;
};

std::string escaped(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Reads one escaped string at p; false when there is none.
bool readEscaped(const std::string& line, size_t& p, std::string& out) {
    out.clear();
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size() || line[p] != '"') return false;
    for (++p; p < line.size() && line[p] != '"'; ++p) {
        if (line[p] == '\\' && p + 3 < line.size() && line[p + 1] == 'x') {
            out += static_cast<char>(std::stoi(line.substr(p + 2, 2), nullptr, 16));
            p += 3;
        } else {
            out += line[p];
        }
    }
    if (p >= line.size()) return false;
    ++p;
    return true;
}

struct SessionConfig {
    uint64_t arenaBytes = 1 << 20;
    int rows = 25;
    int videoMode = 3;
    bool ega = true;
    std::vector<std::string> params;
};

std::string encodeConfig(const SessionConfig& c) {
    std::string s = std::to_string(c.arenaBytes) + " " + std::to_string(c.rows) + " " + std::to_string(c.videoMode) +
                    " " + (c.ega ? "1" : "0");
    for (const std::string& p : c.params) s += " " + escaped(p);
    return s;
}

bool decodeConfig(const std::string& s, SessionConfig& c) {
    std::istringstream in(s);
    int ega = 1;
    if (!(in >> c.arenaBytes >> c.rows >> c.videoMode >> ega)) return false;
    c.ega = ega != 0;
    c.params.clear();
    std::string rest;
    std::getline(in, rest);
    size_t p = 0;
    std::string param;
    while (readEscaped(rest, p, param)) c.params.push_back(param);
    return true;
}

// ==== The test folder ====

// The folder the program works in, inside a sandbox that also holds files
// it must never touch.
struct Sandbox {
    TempDir root;
    std::string work;
    std::vector<std::string> textLines;  // lines of the texts, for find strings
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const char* const Words[] = {"alpha", "beta",  "gamma", "delta_x", "foo.bar", "e@mail", "123",   "x9",
                             "Zeta",  "OMEGA", "tab\there", "mid-dle", "(paren)", "end.",   "\263box", "caf\x82"};

std::string wordsLine(Rng& rng, size_t length) {
    std::string s;
    while (s.size() < length) {
        if (!s.empty()) s += rng.chance(10) ? "  " : " ";
        s += Words[rng.below(std::size(Words))];
    }
    s.resize(length);
    return s;
}

void makeTexts(Sandbox& box, Rng& rng) {
    const std::string& w = box.work;
    std::vector<std::string>& lines = box.textLines;
    auto text = [&](const std::string& name, const std::vector<std::string>& ls, const std::string& brk, bool endBreak) {
        std::string bytes;
        for (size_t i = 0; i < ls.size(); ++i) {
            bytes += ls[i];
            if (i + 1 < ls.size() || endBreak) bytes += brk;
            lines.push_back(ls[i]);
        }
        writeFile(w + "/" + name, bytes);
    };
    writeFile(w + "/empty.txt", "");
    text("ONE.TXT", {"a single line with no break at its end"}, "\r\n", false);
    {
        std::vector<std::string> ls;
        for (size_t n : {997u, 998u, 999u, 1000u, 1996u, 2500u, 40u, 3001u}) ls.push_back(wordsLine(rng, n));
        text("long.txt", ls, "\r\n", true);
    }
    writeFile(w + "/Ctrl.txt", std::string("\x01\x02\tNUL:") + '\0' + ":esc\x1b[2J lone CR\r here, lone LF\n there\r\n" +
                                   "\x7f\xff\xb3\x08\x07 bell\r\n\r\n\x1b]0;title\x07\r\nafter\x1a never read\r\n");
    lines.push_back("lone CR");
    {
        std::vector<std::string> ls;
        for (int i = 0; i < 400; ++i) ls.push_back(std::to_string(i + 1) + " " + wordsLine(rng, rng.below(90)));
        text("crlf.txt", ls, "\r\n", true);
        ls.clear();
        for (int i = 0; i < 300; ++i) ls.push_back(wordsLine(rng, rng.below(120)));
        text("lf.txt", ls, "\n", rng.chance(50));
        ls.clear();
        for (int i = 0; i < 60; ++i) ls.push_back(i % 3 == 0 ? std::string(rng.below(30), ' ') : wordsLine(rng, rng.below(40)) + "   ");
        text("Blanks.Txt", ls, "\r\n", true);
        ls.clear();
        for (int i = 0; i < 4000; ++i) ls.push_back("line " + std::to_string(i + 1) + " " + wordsLine(rng, 20 + rng.below(50)));
        text("big.txt", ls, "\r\n", true);
    }
    writeFile(w + "/mixed.TXT", "crlf line\r\nlf line\nthen cr\ralone\r\n\r\nlast");
    writeFile(w + "/NOEXT", "no extension\r\n");
    writeFile(w + "/readonly.txt", "cannot be written over\r\n");
    chmod((w + "/readonly.txt").c_str(), 0444);
    fs::create_directories(w + "/FOLDER.TXT");
    fs::create_directories(w + "/SUB/DEEP");
    text("SUB/inner.txt", {"inner text", "second inner line"}, "\r\n", true);
    text("SUB/DEEP/d.txt", {"deep"}, "\n", true);
}

// ==== Snapshots of folders ====

struct FileFacts {
    bool folder = false;
    uintmax_t size = 0;
    int64_t mtime = 0;
    unsigned mode = 0;
    bool operator==(const FileFacts&) const = default;
};
using Snapshot = std::map<std::string, FileFacts>;

// Every entry under folder, without the subtree `skip`.
Snapshot snapshot(const std::string& folder, const std::string& skip) {
    Snapshot s;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        if (!skip.empty() && path == skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        FileFacts f;
        f.folder = S_ISDIR(st.st_mode);
        f.size = f.folder ? 0 : static_cast<uintmax_t>(st.st_size);
        f.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        f.mode = st.st_mode;
        s[path] = f;
    }
    return s;
}

// ==== The driver ====

struct DriverFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct KeyEntry {
    std::string keys;
    uint8_t code;
};

constexpr uint8_t Esc = 27;
constexpr char Enter = '\r';

struct Driver {
    Rng rng;
    uint64_t seed = 0;
    bool replaying = false;
    std::vector<LogEntry> replay;  // the log being replayed
    size_t replayAt = 0;

    std::mutex logMutex;
    std::vector<LogEntry> log;

    Sandbox* box = nullptr;
    Snapshot outside;        // the sandbox without the test folder
    Snapshot inside;         // the test folder, for the statistics
    RandomRunStats stats;
    std::vector<KeyEntry> table;
    long command = 0;        // commands so far
    int feedsThisCommand = 0;
    bool sessionRunning = false;
    std::atomic<uint64_t> progress{0};

    void record(char kind, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(logMutex);
        log.push_back({kind, bytes});
    }
    std::string logText() {
        std::lock_guard<std::mutex> lock(logMutex);
        std::string s = "peruz key log\n";
        for (const LogEntry& e : log) {
            bool plain = e.kind == 'T' || e.kind == 'S' || e.kind == 'D';
            s += std::string(1, e.kind) + " " + (plain ? e.bytes : escaped(e.bytes)) + "\n";
        }
        return s;
    }
};

Driver* driver = nullptr;

// ---- What to type ----

std::vector<KeyEntry> readKeyTable() {
    std::vector<KeyEntry> out;
    const uint8_t* t = globalState.keyTable;
    for (int p = 0; p < 512 && t[p] != 0;) {
        int n = t[p];
        if (p + n + 2 > 512) break;
        out.push_back({std::string(reinterpret_cast<const char*>(t + p + 1), static_cast<size_t>(n)), t[p + n + 1]});
        p += n + 2;
    }
    return out;
}

// How often each command is typed, against 1 for those not named. Opening
// and closing balance so that the number of windows wanders over the whole
// range and the program ends now and then (and starts with another heap).
int weightOf(uint8_t code) {
    const int windows = globalState.windowCount;
    switch (code) {
    case 46: return windows <= 2 ? 10 : windows <= 4 ? 5 : 3;  // open a file
    case 41: return 6;                                          // close a window
    case 34: return 8;                          // find
    case 37: return 6;                          // find again
    case 18: case 19: return 5;                 // go to line, column
    case 44: case 151: return 4;                // write
    case 127: return 4;                         // change directory
    case 135: return 2;                         // default extension
    case 153: return 6;                         // window above
    case 52: case 53: case 60: case 59: return 4;  // block
    case 21: case 54: case 55: case 61: return 3;
    case 10: case 11: case 14: case 15: return 4;
    default: break;
    }
    if (code <= 15) return 4;                   // motion
    return 1;
}

const std::string& pickEntry(Rng& rng, const std::vector<KeyEntry>& table) {
    long total = 0;
    for (const KeyEntry& e : table) total += weightOf(e.code);
    long r = static_cast<long>(rng.below(static_cast<uint64_t>(total)));
    for (const KeyEntry& e : table) {
        r -= weightOf(e.code);
        if (r < 0) return e.keys;
    }
    return table.back().keys;
}

std::string pcKey(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Editing keys of the line editor, as control keys and as PC keys.
std::string editNoise(Rng& rng) {
    static const std::vector<std::string> keys = {
        "\x19", "\x18", "\x02", "\x05", "\x13", "\x04", "\x01", "\x06", "\x07", "\x08", "\x12", "\x16", "\x7f",
        pcKey(0x4B), pcKey(0x4D), pcKey(0x47), pcKey(0x4F), pcKey(0x53), pcKey(0x52), pcKey(0x73), pcKey(0x74),
        std::string("\x10\x01"), "x", "Q"};
    std::string s;
    for (int n = rng.range(1, 4); n > 0; --n) {
        if (rng.chance(8))
            s += std::string("\x10") + static_cast<char>(rng.range(0, 255));  // ^P and any byte
        else
            s += rng.pick(keys);
    }
    return s;
}

std::string randomName(Rng& rng) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefz0123456789_-$~!";
    std::string s;
    for (int n = rng.range(1, 9); n > 0; --n) s += chars[rng.below(chars.size())];
    if (rng.chance(60)) s += "." + std::string(1, chars[rng.below(26)]) + (rng.chance(60) ? "XT" : "");
    return s;
}

// Names at the open-file prompt: the texts (in any case, with paths), new
// names, and the odd ones: devices, folders, wildcards, a missing drive
// or folder, a read-only file, names too long.
std::string openName(Rng& rng) {
    // The larger texts come up more often, so that small heaps run out.
    static const std::vector<std::string> texts = {
        "EMPTY.TXT", "one.txt", "LONG.TXT", "ctrl.txt", "CRLF.TXT", "Lf.Txt", "BLANKS.TXT", "BIG.TXT", "MIXED.TXT",
        "BIG.TXT", "big.txt", "CRLF.TXT", "LF.TXT", "BIG.TXT", "crlf.txt", "long",
        "NOEXT", "SUB\\INNER.TXT", "SUB/DEEP/D.TXT", "\\CRLF.TXT", "D:ONE.TXT", "D:\\LONG.TXT", "..\\LF.TXT",
        "crlf", "LONGFILENAME.TEXT"};
    static const std::vector<std::string> odd = {
        "NUL", "CON", "PRN.TXT", "SUB", "FOLDER.TXT", "*.TXT", "A?.TXT", "E:X.TXT", "NOSUCH\\X.TXT", "READONLY.TXT",
        std::string(70, 'N') + ".TXT", "SUB\\..\\..\\..\\ONE.TXT", "   BIG.TXT  trailing", ".", "..", "\\"};
    int r = static_cast<int>(rng.below(100));
    if (r < 55) return rng.pick(texts);
    if (r < 75) return randomName(rng);
    if (r < 80) return "";
    return rng.pick(odd);
}

std::string writeName(Rng& rng) {
    static const std::vector<std::string> names = {
        "OUT1.TXT", "OUT2.TXT", "out3.txt", "OUT4", "SUB\\W.TXT", "SUB/DEEP/W2.TXT", "\\OUT5.TXT", "D:OUT6.TXT"};
    static const std::vector<std::string> odd = {"NUL", "CON", "SUB", "FOLDER.TXT", "READONLY.TXT", "E:Z.TXT",
                                                 "NOSUCH\\Z.TXT", "*.TXT", "", "ONE.TXT", "MIXED.TXT", "OUT1.BAK"};
    return rng.chance(80) ? rng.pick(names) : rng.pick(odd);
}

std::string directoryName(Rng& rng) {
    // Back to the top more often than away, where most names are.
    static const std::vector<std::string> dirs = {"SUB",  "SUB\\DEEP", "\\",      "..",   "D:\\SUB", "D:", "\\", "C:\\", "C:", "..",
                                                  "E:",   "E:\\",      "NOSUCH",  "",     "CRLF.TXT", "SUB/DEEP/",
                                                  "D:..", "\\SUB\\DEEP\\..", "FOLDER.TXT", "."};
    return rng.pick(dirs);
}

std::string numberAnswer(Rng& rng) {
    static const std::vector<std::string> odd = {"0",   "-1",  "+5",  "-3",     "5-",   "$10",  "$FFFF", "abc", "",
                                                 "999", "1000", "32767", "32768", "65536", "99999999999", " 7", "+", "-"};
    if (rng.chance(60)) return std::to_string(rng.range(1, rng.chance(70) ? 120 : 5000));
    return rng.pick(odd);
}

std::string findText(Rng& rng) {
    const std::vector<std::string>& lines = driver->box->textLines;
    int r = static_cast<int>(rng.below(100));
    if (r < 60 && !lines.empty()) {
        const std::string& l = rng.pick(lines);
        if (!l.empty()) {
            size_t at = rng.below(l.size());
            std::string s = l.substr(at, 1 + rng.below(10));
            // The editor takes control bytes only after ^P.
            std::string typed;
            for (char c : s) {
                if (static_cast<uint8_t>(c) < 32 || c == 127) typed += '\x10';
                typed += c;
            }
            return typed;
        }
    }
    if (r < 80) return Words[rng.below(std::size(Words))];
    if (r < 85) return "";
    if (r < 90) return std::string(60, 'a');
    return randomName(rng);
}

std::string findOptions(Rng& rng) {
    static const std::string letters = "UBWGLNubwgl";
    std::string s;
    for (int n = static_cast<int>(rng.below(4)); n > 0; --n) s += letters[rng.below(letters.size())];
    if (rng.chance(10)) s += std::to_string(rng.range(0, 12));
    if (rng.chance(5)) s += "?x";
    return s;
}

std::string extensionAnswer(Rng& rng) {
    static const std::vector<std::string> exts = {"", "TXT", "C", "doc", "*", "?", "ABCD", "A.B"};
    return rng.pick(exts);
}

enum class Ask { None, OpenName, WriteName, Directory, Extension, Number, FindText, FindOptions, YesNo, Error };

// The keys of a whole answer: maybe some editing first, the text, then
// Enter, or now and then Esc.
std::string answer(Rng& rng, Ask ask) {
    std::string text;
    switch (ask) {
    case Ask::OpenName: text = openName(rng); break;
    case Ask::WriteName: text = writeName(rng); break;
    case Ask::Directory: text = directoryName(rng); break;
    case Ask::Extension: text = extensionAnswer(rng); break;
    case Ask::Number: text = numberAnswer(rng); break;
    case Ask::FindText: text = findText(rng); break;
    case Ask::FindOptions: text = findOptions(rng); break;
    case Ask::YesNo: {
        static const std::vector<std::string> keys = {"Y", "y", "N", "n", "\x19", "\x0e", "\x1b", "q"};
        return rng.pick(keys);
    }
    case Ask::Error: return rng.chance(90) ? std::string(1, static_cast<char>(Esc)) : std::string(1, 'x');
    case Ask::None: return "";
    }
    std::string keys;
    if (rng.chance(20)) keys += editNoise(rng);
    if (rng.chance(15)) keys += "\x18";  // ^X clears the default first
    keys += text;
    if (rng.chance(8)) keys += editNoise(rng);
    keys += rng.chance(92) ? Enter : static_cast<char>(Esc);
    return keys;
}

// The prompt a command opens, for answers typed ahead.
Ask askOf(uint8_t code) {
    switch (code) {
    case 46: return Ask::OpenName;
    case 44: case 151: return Ask::WriteName;
    case 127: return Ask::Directory;
    case 135: return Ask::Extension;
    case 18: case 19: return Ask::Number;
    case 34: return Ask::FindText;
    default: return Ask::None;
    }
}

// The keys of one turn at the main loop.
std::string nextCommand(Rng& rng, const std::vector<KeyEntry>& table) {
    int r = static_cast<int>(rng.below(100));
    std::string keys;
    if (r < 70) {
        const std::string& k = pickEntry(rng, table);
        keys = k;
        uint8_t code = 0;
        for (const KeyEntry& e : table)
            if (e.keys == k) code = e.code;
        Ask ask = askOf(code);
        if (ask != Ask::None && rng.chance(60)) {
            keys += answer(rng, ask);
            if (code == 34 && keys.back() == Enter) keys += answer(rng, Ask::FindOptions);
            if (rng.chance(10)) keys += "\x15";  // the abort key, for the find or write it started
        }
    } else if (r < 80) {
        // A burst of cursor keys, typed faster than the screen follows.
        static const std::vector<std::string> moves = {
            pcKey(0x48), pcKey(0x50), pcKey(0x4B), pcKey(0x4D), pcKey(0x49), pcKey(0x51), "\x17", "\x1a",
            "\x03", "\x12", "\x05", "\x18", "\x01", "\x06", pcKey(0x74), pcKey(0x73), pcKey(0x4F), pcKey(0x47)};
        for (int n = rng.range(3, 40); n > 0; --n) keys += rng.pick(moves);
    } else if (r < 86) {
        keys = std::string(1, static_cast<char>(rng.below(256)));
        if (keys[0] == '\0') keys += static_cast<char>(rng.below(256));
    } else if (r < 91) {
        static const std::vector<std::string> prefixes = {"\x0b", "\x11", "\x0a", "\x0f", std::string(1, '\0')};
        keys = rng.pick(prefixes);
        if (rng.chance(85)) keys += static_cast<char>(rng.below(256));
    } else if (r < 94) {
        keys = rng.chance(50) ? "\x1b" : "\x15";
    } else {
        // Several commands typed at once.
        for (int n = rng.range(2, 5); n > 0; --n) keys += pickEntry(rng, table);
    }
    return keys;
}

// ---- The feeder: keys typed once the program waits ----

Ask askOnScreen() {
    std::string row = screenRowText(1);
    auto has = [&](const char* t) { return row.find(t) != std::string::npos; };
    if (has("Press <Esc>")) return Ask::Error;
    if (has(" Pathname of file:")) return Ask::OpenName;
    if (has("to Write to:")) return Ask::WriteName;
    if (has(" New Drive or Pathname:")) return Ask::Directory;
    if (has(" 3 Character Extension:")) return Ask::Extension;
    if (has(" Go to Line number:") || has(" Go to Column number:")) return Ask::Number;
    if (has(" Search for:")) return Ask::FindText;
    if (has(" Options (UBWL):")) return Ask::FindOptions;
    if (has("(Y/N)")) return Ask::YesNo;
    return Ask::None;
}

// Counts what the program shows while it waits.
void countWait(Driver& d, Ask ask) {
    if (ask == Ask::Error) {
        const std::string row = screenRowText(1);
        // The information lines wait for Esc as errors do.
        if (row.find(" RAM bytes free") != std::string::npos || row.find(" PERUZ Version") != std::string::npos) return;
        std::string text = row.substr(0, row.find('-'));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        ++d.stats.errors[text];
        if (row.find("Insufficient memory") != std::string::npos)
            ++d.stats.insufficientMemory;
        else
            ++d.stats.otherErrors;
    } else if (ask != Ask::None) {
        ++d.stats.prompts;
    }
}

void feeder() {
    Driver& d = *driver;
    d.progress.fetch_add(1);
    const Ask ask = askOnScreen();
    countWait(d, ask);
    std::string keys;
    if (d.replaying) {
        if (d.replayAt < d.replay.size() && d.replay[d.replayAt].kind == 'F') keys = d.replay[d.replayAt++].bytes;
    } else {
        ++d.feedsThisCommand;
        if (d.feedsThisCommand > 2000)
            throw DriverFailure("the program keeps waiting for keys: 2000 answers, Esc for the last 1900 of them");
        if (d.feedsThisCommand > 100) {
            keys = std::string(1, static_cast<char>(Esc));
        } else if (ask == Ask::None) {
            // A line waiting for Esc, a match on show, a notice: Esc, or
            // any key, which then counts as the next command.
            keys = d.rng.chance(60) ? std::string(1, static_cast<char>(Esc)) : nextCommand(d.rng, d.table);
        } else if (ask == Ask::Error || ask == Ask::YesNo || d.rng.chance(75)) {
            keys = answer(d.rng, ask);
        } else {
            // The answer typed in pieces: part of it now, the rest at the
            // next wait.
            keys = answer(d.rng, ask);
            keys.resize(d.rng.below(keys.size()));
            if (keys.empty()) keys = "z";
        }
        d.record('F', keys);
    }
    d.stats.keys += static_cast<long>(keys.size());
    scriptKeys(keys);
}

// ---- The invariants ----

int textBreakLength(const WindowDesc* w) { return static_cast<int>(lineBreakBytes(w->lineBreak).size()); }

// Ends the checks with what broke.
template <typename... Parts>
[[noreturn]] void broken(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    throw DriverFailure(out.str());
}

bool inShownBlock(const std::set<const LineDesc*>& blockLines, const LineDesc* line, int col) {
    const GlobalState& g = globalState;
    if (blockLines.count(line) == 0) return false;
    if (posOnLine(g.blockBegin, line) && col < g.blockBegin.col) return false;
    if (posOnLine(g.blockEnd, line) && col >= g.blockEnd.col) return false;
    return true;
}

std::string statusLineOf(const WindowDesc* w) {
    std::string line(82, static_cast<char>(installedBlank()));
    auto put = [&](int col, const std::string& text) {
        for (size_t i = 0; i < text.size() && col - 1 + i < line.size(); ++i) line[col - 1 + i] = text[i];
    };
    put(2, "//PERUZ// Reading ");
    put(34, "(^KQ exits...)");
    put(20, baseName(w->fileName));
    put(51, "Line");
    put(56, std::to_string(w->lineNumber));
    put(62, "Col");
    put(66, std::to_string(w->cursorCol));
    put(70, "Byte");
    put(75, std::to_string(w->byteOffset));
    line.resize(80);
    return line;
}

// The ring tiles the window area, and every record is in the ring or free.
std::vector<WindowDesc*> checkWindows() {
    GlobalState& g = globalState;
    const ScreenState& sc = g.screen;
    if (g.firstWindow == nullptr || g.currentWindow == nullptr) broken("no first or no current window");
    std::vector<WindowDesc*> ring;
    WindowDesc* w = g.firstWindow;
    do {
        ring.push_back(w);
        if (ring.size() > WindowPoolSize) broken("the ring is longer than the pool");
        if (w->next == nullptr || w->next->prev != w) broken("the ring links after window ", ring.size(), " are broken");
        w = w->next;
    } while (w != g.firstWindow);
    size_t counted = g.windowCount <= 0 ? 1 : static_cast<size_t>(g.windowCount);
    if (ring.size() != counted) broken(ring.size(), " windows in the ring, windowCount ", g.windowCount);
    if (std::find(ring.begin(), ring.end(), g.currentWindow) == ring.end()) broken("the current window is not in the ring");
    size_t spare = 0;
    for (WindowDesc* f = g.freeWindows; f != nullptr && spare <= WindowPoolSize; f = f->next) ++spare;
    if (spare + ring.size() != WindowPoolSize) broken(spare, " spare records and ", ring.size(), " windows");
    int row = sc.windowAreaTop;
    for (size_t i = 0; i < ring.size(); ++i) {
        const WindowDesc* x = ring[i];
        if (x->firstRow != row || x->firstTextRow != x->firstRow + 1 || x->lastRow < x->firstTextRow)
            broken("window ", i + 1, " has rows ", x->firstRow, " (text from ", x->firstTextRow, ") to ", x->lastRow,
                   "; it should start on row ", row);
        row = x->lastRow + 1;
    }
    if (row != sc.physicalRows + 1) broken("the windows end on row ", row - 1, " of ", sc.physicalRows);
    return ring;
}

// Every text's lines, linked both ways, one text per textId; the lines
// with their identities.
std::unordered_map<const LineDesc*, uint64_t> checkTexts(const std::vector<WindowDesc*>& ring) {
    std::unordered_map<const LineDesc*, uint64_t> live;
    std::map<uint16_t, const LineDesc*> firstOfText;
    std::map<uint16_t, TextBreak> breakOfText;
    std::set<const LineDesc*> firsts;
    for (const WindowDesc* x : ring) {
        if (x->topLine == nullptr || x->curLine == nullptr) broken("a window without a top or cursor line");
        const LineDesc* f = firstLine(x->topLine);
        auto known = firstOfText.find(x->textId);
        if (known != firstOfText.end()) {
            if (known->second != f) broken("two texts with textId ", x->textId);
            if (x->lineBreak != breakOfText[x->textId]) broken("the windows of one text differ in its line break");
            continue;
        }
        breakOfText[x->textId] = x->lineBreak;
        if (firsts.count(f) != 0) broken("one text under two textIds");
        firstOfText[x->textId] = f;
        firsts.insert(f);
        for (const LineDesc* p = f; p != nullptr; p = nextLine(p)) {
            if (nextLine(p) != nullptr && prevLine(nextLine(p)) != p) broken("a line's next line does not lead back to it");
            if (p->capacity > MaxColumn) broken("a line of capacity ", p->capacity);
            if ((p->flags & ~static_cast<uint64_t>(LineShowsMarker | LineInBlock)) != 0) broken("line flags ", p->flags);
            if (!live.emplace(p, lineSerial(p)).second) broken("a line in two texts");
        }
    }
    return live;
}

// Each window's cursor line lies cursorRow - 1 lines below its top line,
// the cursor column is in view, and the status figures are those of a
// fresh count.
void checkViews(const std::vector<WindowDesc*>& ring) {
    const ScreenState& sc = globalState.screen;
    for (size_t i = 0; i < ring.size(); ++i) {
        const WindowDesc* x = ring[i];
        int rows = x->lastRow - x->firstTextRow + 1;
        if (x->cursorRow < 1 || x->cursorRow > rows) broken("window ", i + 1, ": cursorRow ", x->cursorRow, " of ", rows);
        const LineDesc* p = x->topLine;
        for (int r = 1; r < x->cursorRow && p != nullptr; ++r) p = nextLine(p);
        if (p != x->curLine) broken("window ", i + 1, ": the cursor line is not cursorRow - 1 = ", x->cursorRow - 1,
                                    " lines below the top line");
        if (x->cursorCol < 1 || x->cursorCol > MaxColumn) broken("window ", i + 1, ": cursorCol ", x->cursorCol);
        if (x->leftCol < 1 || x->cursorCol < x->leftCol || x->cursorCol > x->leftCol + sc.columns - 1)
            broken("window ", i + 1, ": cursorCol ", x->cursorCol, " is out of view from leftCol ", x->leftCol);
        uint32_t number = 1;
        int64_t bytes = 0;
        const int brk = textBreakLength(x);
        for (const LineDesc* q = firstLine(x->topLine); q != x->curLine; q = nextLine(q)) {
            ++number;
            bytes += lineLength(q) + brk;
        }
        int len = lineLength(x->curLine);
        bytes += x->cursorCol <= len ? x->cursorCol : len;
        if (x->lineNumber != number || x->byteOffset != bytes)
            broken("window ", i + 1, " has Line ", x->lineNumber, " Byte ", x->byteOffset, "; a fresh count gives Line ",
                   number, " Byte ", bytes);
    }
}

// Block ends, markers and the previous position name live lines; once the
// previous position's line is gone its identity is 0, so that it names no
// line and nothing reads the line it had.
void checkPositions(const std::unordered_map<const LineDesc*, uint64_t>& live) {
    const GlobalState& g = globalState;
    auto liveOrUnset = [&](const TextPos& pos) {
        if (pos.line == nullptr) return true;
        auto it = live.find(pos.line);
        return it != live.end() && it->second == pos.serial;
    };
    if (!liveOrUnset(g.blockBegin)) broken("the block begin names a line that is gone");
    if (!liveOrUnset(g.blockEnd)) broken("the block end names a line that is gone");
    for (int i = 0; i < 10; ++i)
        if (!liveOrUnset(g.markers[i])) broken("marker ", i, " names a line that is gone");
    if (g.previousPos.serial != 0 && !liveOrUnset(g.previousPos)) broken("previousPos names a line that is gone");
    // A block on show reaches its end line from its begin line; only the
    // empty block of a word mark lies on one line the wrong way round.
    if (!g.blockHidden && !blockValid()) {
        bool emptyWord = g.blockBegin.line != nullptr && g.blockBegin.line == g.blockEnd.line;
        if (!emptyWord) broken("a block on show whose end does not follow its begin");
    }
}

// The heap in use is what the lines hold, and the state between commands
// is the resting one.
void checkHeapAndState(const std::unordered_map<const LineDesc*, uint64_t>& live) {
    const GlobalState& g = globalState;
    uint64_t held = 0;
    for (const auto& entry : live) held += lineHeapBytes(entry.first);
    HeapFigures f = heapFigures();
    if (held != f.highWater - f.freeTotal)
        broken("the lines hold ", held, " bytes of heap, the heap has ", f.highWater - f.freeTotal, " in use");
    if (g.memoryReserve != 4000 || g.exactCapacity)
        broken("memoryReserve ", g.memoryReserve, ", exactCapacity ", g.exactCapacity, " after a command");
    if (g.typeaheadIn != g.typeaheadOut || g.pushedKeys != 0) broken("keys left in the typeahead at rest");
    if (g.abortRequested || g.commandFailed || g.abortArmed || g.abortShowing)
        broken("abort or error flags left standing after a command");
}

// The screen: every text cell is the character of the line it shows, in
// the attribute of the text, the block, a marker or a control character;
// every status line shows its window's figures; the message line is blank
// and the cursor where the current window has it.
void checkScreen(const std::vector<WindowDesc*>& ring) {
    const GlobalState& g = globalState;
    const ScreenState& sc = g.screen;
    std::set<const LineDesc*> blockLines;
    bool blockShown = !g.blockHidden && g.blockBegin.line != nullptr && g.blockEnd.line != nullptr &&
                      !(g.blockBegin.line == g.blockEnd.line && g.blockBegin.col >= g.blockEnd.col);
    if (blockShown) {
        for (const LineDesc* p = g.blockBegin.line; p != nullptr; p = nextLine(p)) {
            blockLines.insert(p);
            if (posOnLine(g.blockEnd, p)) break;
        }
    }
    const uint8_t blank = installedBlank();
    for (size_t i = 0; i < ring.size(); ++i) {
        const WindowDesc* x = ring[i];
        std::string status = statusLineOf(x);
        for (int c = 1; c <= 80; ++c) {
            if (screenChar(x->firstRow, c) != static_cast<uint8_t>(status[c - 1]) ||
                screenAttr(x->firstRow, c) != attr(AttrStatus))
                broken("the status line of window ", i + 1, " differs at column ", c, ":\n  \"",
                       screenRowText(x->firstRow), "\"\nexpected\n  \"", status, "\"");
        }
        const LineDesc* p = x->topLine;
        for (int r = x->firstTextRow; r <= x->lastRow; ++r) {
            for (int c = 1; c <= 80; ++c) {
                int col = x->leftCol + c - 1;
                uint8_t ch = blank;
                uint8_t at = attr(AttrText);
                bool digit = false;
                if (p != nullptr) {
                    if (col <= lineLength(p)) ch = lineText(p)[col - 1];
                    if (inShownBlock(blockLines, p, col)) at = attr(AttrBlock);
                    for (int m = 0; m < 10 && !g.markersHidden; ++m) {
                        if (posOnLine(g.markers[m], p) && g.markers[m].col == col) {
                            ch = static_cast<uint8_t>('0' + m);
                            at = attr(AttrStatus);
                            digit = true;
                        }
                    }
                }
                if (!digit && ch < 32) {
                    ch = static_cast<uint8_t>(ch + 64);
                    at = sc.controlAttr;
                }
                if (screenChar(r, c) != ch || screenAttr(r, c) != at)
                    broken("window ", i + 1, ", screen row ", r, ", column ", c, " shows ", int(screenChar(r, c)),
                           " in attribute ", int(screenAttr(r, c)), " where its line has ", int(ch), " in ", int(at),
                           ":\n  \"", screenRowText(r), "\"");
            }
            if (p != nullptr) p = nextLine(p);
        }
    }
    if (g.pendingCount == 0) {
        for (int c = 1; c <= 80; ++c)
            if (screenChar(1, c) != blank || screenAttr(1, c) != attr(AttrMessage))
                broken("the message line is not blank at rest: \"", screenRowText(1), "\"");
        const WindowDesc* cw = g.currentWindow;
        if (biosCursor.row != cw->firstTextRow + cw->cursorRow - 2 || biosCursor.col != cw->cursorCol - cw->leftCol)
            broken("the cursor is on row ", biosCursor.row + 1, ", column ", biosCursor.col + 1, "; the window has it on row ",
                   cw->firstTextRow + cw->cursorRow - 1, ", column ", cw->cursorCol - cw->leftCol + 1);
    }
}

void checkInvariants() {
    std::vector<WindowDesc*> ring = checkWindows();
    std::unordered_map<const LineDesc*, uint64_t> live = checkTexts(ring);
    checkViews(ring);
    checkPositions(live);
    checkHeapAndState(live);
    checkScreen(ring);
}

// Files outside the test folder stay as they were; the host's working
// directory stays inside it.
void checkFiles() {
    Driver& d = *driver;
    if (snapshot(d.box->root.path, d.box->work) != d.outside) broken("a file outside the test folder changed");
    std::string cwd = fs::current_path().string();
    if (cwd.compare(0, d.box->work.size(), d.box->work) != 0) broken("the working directory went out to ", cwd);
    Snapshot in = snapshot(d.box->work, "");
    for (const auto& [path, facts] : in) {
        auto old = d.inside.find(path);
        if (!facts.folder && (old == d.inside.end() || !(old->second == facts))) ++d.stats.filesWritten;
    }
    d.inside = std::move(in);
}

// ---- Sessions and commands ----

SessionConfig randomConfig(Rng& rng) {
    SessionConfig c;
    int r = static_cast<int>(rng.below(100));
    // From a few KB (the start-up window needs a little more than the
    // reserve) to several MB, most of them small.
    if (r < 35)
        c.arenaBytes = static_cast<uint64_t>(rng.range(8 * 1024, 40 * 1024));
    else if (r < 65)
        c.arenaBytes = static_cast<uint64_t>(rng.range(40 * 1024, 400 * 1024));
    else
        c.arenaBytes = static_cast<uint64_t>(rng.range(400 * 1024, 8 * 1024 * 1024));
    c.rows = rng.chance(25) ? 43 : 25;
    c.videoMode = rng.chance(20) ? 7 : 3;
    c.ega = !rng.chance(10);
    for (int n = static_cast<int>(rng.below(rng.chance(50) ? 1 : 5)); n > 0; --n) c.params.push_back(openName(rng));
    return c;
}

void startProgram(const SessionConfig& c) {
    Driver& d = *driver;
    ScriptOptions o;
    o.arenaBytes = c.arenaBytes;
    o.screenRows = c.rows;
    o.videoMode = static_cast<uint8_t>(c.videoMode);
    o.egaPresent = c.ega;
    resetProgram(o);
    scriptSetFeeder(feeder);
    // C: is the test folder too, so that no name typed can reach the host's
    // own files; D: is a folder inside it.
    dosAttachDrive('C', d.box->work);
    dosAttachDrive('D', d.box->work + "/SUB");
    dosSelectDrive(2);
    runtimeSetParameters(c.params);
    startUp();
    d.table = readKeyTable();
    ++d.stats.sessions;
    d.sessionRunning = true;
}

std::string currentDirectory() {
    std::string dir;
    dosGetCurrentDirectory(0, dir);
    return std::string(1, static_cast<char>('A' + dosCurrentDrive())) + ":" + dir;
}

// A disk that fails: the host call after `skip` good ones fails with the
// error, and every later one too when persistent.
struct DiskFault {
    int hostErrno = 0;
    int skip = 0;
    bool persistent = false;
};

DiskFault randomFault(Rng& rng) {
    static const int errors[] = {EIO, ENOSPC, EACCES, ENXIO, EMFILE, EROFS, ENOENT};
    DiskFault f;
    f.hostErrno = errors[rng.below(std::size(errors))];
    f.skip = static_cast<int>(rng.below(rng.chance(50) ? 3 : 40));
    f.persistent = rng.chance(30);
    return f;
}

std::string encodeFault(const DiskFault& f) {
    return std::to_string(f.hostErrno) + " " + std::to_string(f.skip) + " " + (f.persistent ? "1" : "0");
}

bool decodeFault(const std::string& s, DiskFault& f) {
    std::istringstream in(s);
    int persistent = 0;
    if (!(in >> f.hostErrno >> f.skip >> persistent)) return false;
    f.persistent = persistent != 0;
    return true;
}

// One turn: the keys, the main loop until it goes idle, the checks.
void runTurn(const std::string& keys) {
    Driver& d = *driver;
    d.feedsThisCommand = 0;
    d.stats.keys += static_cast<long>(keys.size());
    std::string dirBefore = currentDirectory();
    scriptKeys(keys);
    runMainLoop();
    dosTestFailCall(0);  // a failing disk lasts one command
    ++d.stats.commands;
    ++d.command;
    d.progress.fetch_add(1);
    if (globalState.quitRequested) {
        d.sessionRunning = false;
        return;
    }
    if (currentDirectory() != dirBefore) ++d.stats.directoryChanges;
    d.stats.mostWindows = std::max<int>(d.stats.mostWindows, globalState.windowCount);
    std::set<uint16_t> texts;
    for (int n = 1; n <= std::max<int>(globalState.windowCount, 1); ++n) texts.insert(windowByNumber(n)->textId);
    if (static_cast<int>(texts.size()) < globalState.windowCount) ++d.stats.sharedTexts;
    checkInvariants();
    checkFiles();
}

// Ends the process with the key log when a sanitizer or a crash stops
// the run where no exception can report it.
void printLogOnDeath() {
    if (driver == nullptr) return;
    std::string text = "random use: the run died at command " + std::to_string(driver->command + 1) + " of seed " +
                       std::to_string(driver->seed) + "\n" + driver->logText();
    std::fputs(text.c_str(), stderr);
}

#ifndef PERUZ_RANDOM_SANITIZED
extern "C" void onCrash(int sig) {
    printLogOnDeath();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

// A command that runs for a minute hangs: the log is printed and the
// process ends.
struct Watchdog {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;
    explicit Watchdog(Driver& d) {
        thread = std::thread([this, &d] {
            std::unique_lock<std::mutex> lock(m);
            uint64_t seen = d.progress.load();
            for (;;) {
                if (cv.wait_for(lock, std::chrono::seconds(60), [this] { return stop; })) return;
                uint64_t now = d.progress.load();
                if (now == seen) {
                    std::fputs("random use: no progress for a minute, the program hangs\n", stderr);
                    printLogOnDeath();
                    std::abort();
                }
                seen = now;
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_all();
        thread.join();
    }
};

RandomRunResult run(Driver& d, const RandomRunOptions& options) {
    RandomRunResult result;
    Sandbox box;
    box.work = box.root.path + "/work";
    fs::create_directories(box.work);
    writeFile(box.root.path + "/keep.txt", "outside the test folder\r\n");
    fs::create_directories(box.root.path + "/keepdir");
    writeFile(box.root.path + "/keepdir/inner.txt", "outside too\r\n");
    {
        uint64_t textSeed = options.seed;
        if (d.replaying && !d.replay.empty() && d.replay.front().kind == 'T') {
            textSeed = std::strtoull(d.replay.front().bytes.c_str(), nullptr, 10);
            ++d.replayAt;
        } else if (!d.replaying) {
            d.record('T', std::to_string(textSeed));
        }
        Rng textRng;
        textRng.gen.seed(textSeed * 7919 + 1);
        makeTexts(box, textRng);
    }
    d.box = &box;
    d.outside = snapshot(box.root.path, box.work);
    d.inside = snapshot(box.work, "");
    const fs::path savedCwd = fs::current_path();
    driver = &d;
#ifdef PERUZ_RANDOM_SANITIZED
    __sanitizer_set_death_callback(printLogOnDeath);
#else
    auto oldSegv = std::signal(SIGSEGV, onCrash);
    auto oldAbrt = std::signal(SIGABRT, onCrash);
    auto oldFpe = std::signal(SIGFPE, onCrash);
#endif
    std::string failure;
    {
        Watchdog watchdog(d);
        try {
            if (d.replaying) {
                while (d.replayAt < d.replay.size()) {
                    const LogEntry& entry = d.replay[d.replayAt++];
                    if (entry.kind == 'S') {
                        SessionConfig c;
                        if (!decodeConfig(entry.bytes, c)) throw DriverFailure("a bad start line in the key log");
                        startProgram(c);
                        runTurn("");
                    } else if (entry.kind == 'D') {
                        DiskFault f;
                        if (!decodeFault(entry.bytes, f)) throw DriverFailure("a bad disk line in the key log");
                        dosTestFailCall(f.hostErrno, f.skip, f.persistent);
                    } else if (entry.kind == 'K') {
                        if (!d.sessionRunning) throw DriverFailure("keys in the key log after the program ended");
                        runTurn(entry.bytes);
                    } else {
                        throw DriverFailure("keys in the key log that the program never waited for");
                    }
                }
            } else {
                while (d.command < options.commands) {
                    if (!d.sessionRunning) {
                        SessionConfig c = randomConfig(d.rng);
                        d.record('S', encodeConfig(c));
                        startProgram(c);
                        runTurn("");
                        continue;
                    }
                    if (d.rng.chance(4)) {
                        DiskFault f = randomFault(d.rng);
                        d.record('D', encodeFault(f));
                        dosTestFailCall(f.hostErrno, f.skip, f.persistent);
                    }
                    std::string keys = nextCommand(d.rng, d.table);
                    d.record('K', keys);
                    runTurn(keys);
                }
            }
        } catch (const std::exception& ex) {
            failure = ex.what();
        }
    }
#ifdef PERUZ_RANDOM_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#else
    std::signal(SIGSEGV, oldSegv);
    std::signal(SIGABRT, oldAbrt);
    std::signal(SIGFPE, oldFpe);
#endif
    scriptSetFeeder(nullptr);
    resetProgram();
    std::error_code ec;
    fs::current_path(savedCwd, ec);
    driver = nullptr;

    result.stats = d.stats;
    result.keyLog = d.logText();
    if (!failure.empty()) {
        result.ok = false;
        std::string where = d.replaying ? "the replayed key log" : "seed " + std::to_string(options.seed);
        std::string again = d.replaying ? "" : "replay with: peruz_random --seed " + std::to_string(options.seed) +
                                                   " --commands " + std::to_string(options.commands) + "\nor ";
        result.report = "random use failed at command " + std::to_string(d.command + 1) + " of " + where + ":\n" +
                        failure + "\n" + again + "save the key log below to a file and run: peruz_random --replay FILE\n" +
                        d.logText();
        if (!options.failureFolder.empty()) {
            std::string path = options.failureFolder + "/random-use-seed" + std::to_string(options.seed) + ".log";
            writeFile(path, d.logText());
            result.report += "the key log is also in " + path + "\n";
        }
    }
    return result;
}

}  // namespace

RandomRunResult runRandomUse(const RandomRunOptions& options) {
    Driver d;
    d.seed = options.seed;
    d.rng.gen.seed(options.seed);
    return run(d, options);
}

RandomRunResult replayKeyLog(const std::string& logText) {
    Driver d;
    d.replaying = true;
    std::istringstream in(logText);
    std::string line;
    bool started = false;
    while (std::getline(in, line)) {
        if (!started) {
            started = line == "peruz key log";
            continue;
        }
        if (line.size() < 2 || line[1] != ' ') continue;
        LogEntry e{line[0], ""};
        if (e.kind == 'T' || e.kind == 'S' || e.kind == 'D') {
            e.bytes = line.substr(2);
        } else {
            size_t p = 2;
            if (!readEscaped(line, p, e.bytes)) continue;
        }
        d.replay.push_back(e);
        // The replay logs what it types, so a failure prints its own log.
        d.log.push_back(e);
    }
    RandomRunOptions options;
    options.commands = 0;
    return run(d, options);
}

std::string checkProgramAtRest() {
    try {
        checkInvariants();
    } catch (const DriverFailure& e) {
        return e.what();
    }
    return "";
}
