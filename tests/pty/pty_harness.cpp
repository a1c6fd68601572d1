// The pty harness: a child in a pseudo-terminal, its output run through
// libvterm, and the questions the end-to-end tests ask about the result.
#include "pty/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

// POSIX leaves it to the program to declare this; start copies the child's environment from it.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps the time limits right when the system time is changed during a test.
long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Indexed by PC colour number, where bit 0 is blue and bit 2 is red. ANSI has these two the other
// way round, which is why PcToAnsi below swaps 1 with 4 and 3 with 6. Entry 6 is brown, with half
// the green of a dark yellow.
const Rgb PcPalette[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

// The ANSI colour a 16-colour terminal would use for each PC colour.
const int PcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

const char* PcNames[16] = {
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
    "dark grey", "bright blue", "bright green", "bright cyan", "bright red",
    "bright magenta", "yellow", "white",
};

// The squared distance orders colours just as the true one does, so no root is needed.
long distance2(const Rgb& a, const Rgb& b) {
    long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The first byte holds the length mark and the top bits, each later byte six more bits. U+2500
// becomes E2 94 80: 2 from the top four bits, then 14 and 00 (hex), each with 80 added.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string toUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) appendUtf8(out, static_cast<uint32_t>(c));
    return out;
}

// The user pointer is the session that start registered, so a PtySession must stay at its address
// while the emulator lives.
void outputCallback(const char* s, size_t len, void* user) {
    static_cast<PtySession*>(user)->emulatorOutput(s, len);
}

// Only the alternate-screen switch is passed on; other properties are accepted and dropped.
int screenTermProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_ALTSCREEN) static_cast<PtySession*>(user)->setAltScreen(val->boolean != 0);
    return 1;
}

// The command comes as a pointer and a length, without a closing zero, so the string is built from
// both.
int oscFallback(const char* command, size_t len, void* user) {
    static_cast<PtySession*>(user)->applyOsc(std::string(command, len));
    return 1;
}

// The slots are positional: the fourth is the one for terminal properties. libvterm keeps the
// pointer and does not copy the table, so it must outlive the session. The same goes for
// Fallbacks, where the fifth slot takes OSC commands.
const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, screenTermProp, nullptr, nullptr, nullptr, nullptr,
};

const VTermParserCallbacks Fallbacks = {
    nullptr, nullptr, nullptr, nullptr, oscFallback, nullptr, nullptr,
};

// One colour component of an X colour name ("rgb:RR/GG/BB", 1 to 4 hex
// digits each), scaled to 0..255; -1 when it is no number.
int xComponent(const std::string& s) {
    // An empty component would make max 0 below and divide by zero; more than four digits are not
    // allowed by the format.
    if (s.empty() || s.size() > 4) return -1;
    unsigned long v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return -1;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    // The digit count sets the full scale, and max / 2 rounds to nearest. "F" is 15 of 15 and
    // gives 255, "8" gives 2047 / 15 = 136, and "8000" gives 128.
    unsigned long max = (1ul << (4 * s.size())) - 1;
    return static_cast<int>((v * 255 + max / 2) / max);
}

// Takes the rgb: form alone, so a palette query with "?" is refused. The output is written only on
// success.
bool parseXColour(const std::string& name, Rgb& out) {
    if (name.rfind("rgb:", 0) != 0) return false;
    std::string rest = name.substr(4);
    size_t a = rest.find('/');
    // Without a first slash b becomes npos too, so the one test below covers both missing slashes.
    // A third slash ends up in the last component, where xComponent rejects it.
    size_t b = a == std::string::npos ? a : rest.find('/', a + 1);
    if (b == std::string::npos) return false;
    int r = xComponent(rest.substr(0, a));
    int g = xComponent(rest.substr(a + 1, b - a - 1));
    int bl = xComponent(rest.substr(b + 1));
    if (r < 0 || g < 0 || bl < 0) return false;
    out = {r, g, bl};
    return true;
}

// Empty parts are kept and there is at least one part, even for an empty string: "4;1;" gives "4",
// "1" and "".
std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

}  // namespace

std::string describeRgb(const Rgb& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// The -1 that pcForeground and pcBackground return for a default colour ends up here as "terminal
// default".
const char* pcColourName(int pc) {
    if (pc < 0 || pc > 15) return "terminal default";
    return PcNames[pc];
}

PtySession::PtySession() = default;

// Each step checks its own resource, so a session that never started, or whose start failed
// halfway, can be destroyed too. screen and state belong to vt and go with it.
PtySession::~PtySession() {
    killChild();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    if (vt) vterm_free(vt);
}

// Sets up the emulator, then the pseudo-terminal, then the child. True means only that the fork
// worked: a child that could not be set up exits with 126, and one whose program could not be run
// with 127. childPid is kept after the exit, so a session runs one child in its life.
bool PtySession::start(const std::vector<std::string>& argv, const PtyOptions& options) {
    if (argv.empty() || childPid > 0) return false;
    rows = options.rows;
    cols = options.cols;

    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, outputCallback, this);
    screen = vterm_obtain_screen(vt);
    state = vterm_obtain_state(vt);
    // Without this libvterm has no second screen buffer for a full-screen program to switch to.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_callbacks(screen, &ScreenCallbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen, &Fallbacks, this);
    vterm_screen_reset(screen, 1);
    // Takes libvterm's own starting palette as RGB values. nearestPc compares against it, and
    // applyOsc overwrites entries that the program changes.
    for (int i = 0; i < 256; ++i) {
        VTermColor c;
        vterm_color_indexed(&c, static_cast<uint8_t>(i));
        vterm_screen_convert_color_to_rgb(screen, &c);
        basePalette[i] = {c.rgb.red, c.rgb.green, c.rgb.blue};
    }

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    // Close-on-exec keeps the master out of programs started later, such as those of runCommand.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    // readSome reads until nothing is left and type expects EAGAIN when the input is full; on a
    // blocking master both could hang.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Taken before the child can change the modes; terminalModes reads the same slave later.
    tcgetattr(slave, &startModes);

    // The child's environment, built before the fork.
    std::vector<std::string> env;
    auto given = [&](const std::string& name) {
        for (auto& kv : options.env)
            if (kv.first == name) return true;
        return false;
    };
    // The inherited environment, less what the options set themselves. LINES and COLUMNS could
    // contradict the size of the pseudo-terminal, and NO_COLOR could turn off the colours that the
    // tests look at.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "TERM" || name == "LINES" || name == "COLUMNS" || name == "NO_COLOR" || given(name)) continue;
        env.push_back(entry);
    }
    if (!given("TERM")) env.push_back("TERM=xterm-256color");
    // An option with an empty value removes the variable: the loop above has skipped the inherited
    // one and nothing is added here. This holds for TERM as well.
    for (auto& kv : options.env)
        if (!kv.second.empty()) env.push_back(kv.first + "=" + kv.second);
    // envp points into the strings of env, so env must not change from here on. The same goes for
    // argp and args.
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    childPid = fork();
    if (childPid < 0) return false;
    if (childPid == 0) {
        close(master);
        // Starts a new session with the slave as its controlling terminal and puts it on
        // descriptors 0, 1 and 2.
        if (login_tty(slave) != 0) _exit(126);
        // Ignored signals and the blocked mask survive an exec, so settings of the test runner
        // would otherwise reach the program.
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
        // execve does not search PATH, so argv[0] must be a path. A relative one is resolved from
        // workDir, because the chdir has been done by now.
        execve(argp[0], argp.data(), envp.data());
        // _exit rather than exit, so the copy of the test process neither flushes its inherited
        // stdio buffers nor runs its exit handlers.
        _exit(127);
    }
    // The parent keeps its slave open. terminalModes needs it after the child has gone, and
    // reading the master then ends in EAGAIN rather than in a hang-up.
    return true;
}

void PtySession::emulatorOutput(const char* bytes, size_t length) {
    // Answers of the emulator (status reports) go back to the program.
    while (master >= 0 && length > 0) {
        ssize_t n = write(master, bytes, length);
        // This runs inside feed, so when the input side is full the rest of the answer is dropped
        // rather than waited for.
        if (n <= 0) break;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void PtySession::applyOsc(const std::string& command) {
    // OSC 4 sets palette entries, OSC 104 resets them. libvterm keeps only
    // the first sixteen itself, so the harness keeps the whole palette.
    std::vector<std::string> parts = splitOn(command, ';');
    if (parts.empty()) return;
    if (parts[0] == "4") {
        // Index and colour come in pairs, and an index without a colour at the end is ignored.
        // "4;1;rgb:00/00/aa" sets entry 1 to {0, 0, 170}.
        for (size_t i = 1; i + 1 < parts.size(); i += 2) {
            int index = std::atoi(parts[i].c_str());
            Rgb c;
            if (index < 0 || index > 255 || !parseXColour(parts[i + 1], c)) continue;
            // From now on colours takes this entry from basePalette instead of asking libvterm.
            paletteSet[index] = true;
            basePalette[index] = c;
            if (index < 16) {
                VTermColor vc;
                vterm_color_rgb(&vc, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
                vterm_state_set_palette_color(state, index, &vc);
            }
        }
    } else if (parts[0] == "104") {
        // The screen is past caring after a reset; only forget the overrides.
        for (bool& set : paletteSet) set = false;
    }
}

// Output goes two ways: unchanged into rawOutput, which the alternate-screen questions search for
// switches, and through the emulator, which the questions about the screen read.
void PtySession::feed(const char* bytes, size_t length) {
    rawOutput.append(bytes, length);
    vterm_input_write(vt, bytes, length);
    vterm_screen_flush_damage(screen);
}

// Waits up to the timeout for the first bytes, then takes whatever is there without waiting again.
// True means that something was fed to the emulator.
bool PtySession::readSome(int timeoutMs) {
    if (master < 0) return false;
    pollfd p{master, POLLIN, 0};
    // poll would take a negative timeout as waiting for ever, so it becomes 0.
    int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (r <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
    bool any = false;
    char buf[65536];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            feed(buf, static_cast<size_t>(n));
            any = true;
            continue;
        }
        break;
    }
    return any;
}

// Keeps reading for the whole time, even when the program falls silent. The last read without a
// wait means that pump(0) still takes what is ready.
void PtySession::pump(int ms) {
    Clock::time_point t0 = Clock::now();
    for (;;) {
        long long left = ms - msSince(t0);
        if (left <= 0) {
            readSome(0);
            return;
        }
        readSome(static_cast<int>(left));
    }
}

void PtySession::resize(int newRows, int newCols) {
    if (master < 0) return;
    rows = newRows;
    cols = newCols;
    // The emulator gets the new size before the ioctl below signals the program, so what it
    // redraws is read onto a screen of the right size.
    vterm_set_size(vt, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &ws);
}

void PtySession::type(const std::string& bytes) {
    size_t done = 0;
    Clock::time_point t0 = Clock::now();
    // Writing and reading take turns, because a program blocked on full output would not read its
    // keys. After five seconds the remaining bytes are given up without a report.
    while (done < bytes.size() && msSince(t0) < 5000) {
        ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            readSome(5);  // the program may be waiting for us to read
        }
    }
    pump(10);
}

// Looks before it reads, so text already on the screen is found even with a timeout of 0. Rows are
// separated by newlines, so text that wraps onto the next row is not found.
bool PtySession::waitForText(const std::string& text, int timeoutMs) {
    Clock::time_point t0 = Clock::now();
    for (;;) {
        if (screenText().find(text) != std::string::npos) return true;
        if (msSince(t0) >= timeoutMs) return false;
        readSome(20);
    }
}

bool PtySession::waitForTextAt(int row, int col, const std::string& text, int timeoutMs) {
    std::u32string want;
    // The wanted text is compared code point by code point.
    for (size_t i = 0; i < text.size();) {
        // The top bits of the first byte tell how many bytes follow. For E2 94 80, E2 >> 4 is 14,
        // so two follow: 2 grows to 94 and then to 2500 (hex).
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else { cp = c & 0x07; extra = 3; }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        want += static_cast<char32_t>(cp);
    }
    Clock::time_point t0 = Clock::now();
    for (;;) {
        std::u32string line = rowCodePoints(row);
        // The length is tested first because compare throws when its start lies past the end. The
        // column counts code points, so it differs from the screen column to the right of a wide
        // glyph.
        if (col >= 1 && line.size() >= static_cast<size_t>(col - 1) + want.size() &&
            line.compare(static_cast<size_t>(col - 1), want.size(), want) == 0)
            return true;
        if (msSince(t0) >= timeoutMs) return false;
        readSome(20);
    }
}

// Each read that brings output starts the quiet time again. False means that the program was still
// writing at the time limit; one that is silent from the start succeeds after quietMs.
bool PtySession::waitQuiet(int quietMs, int timeoutMs) {
    Clock::time_point t0 = Clock::now();
    Clock::time_point last = Clock::now();
    for (;;) {
        if (msSince(last) >= quietMs) return true;
        if (msSince(t0) >= timeoutMs) return false;
        if (readSome(5)) last = Clock::now();
    }
}

bool PtySession::waitExit(int timeoutMs) {
    Clock::time_point t0 = Clock::now();
    for (;;) {
        if (exited()) {
            // The last output may still sit in the pseudo-terminal after the exit, so this reads
            // until 20 ms bring nothing more. Only then is the final screen complete.
            while (readSome(20)) {
            }
            return true;
        }
        if (msSince(t0) >= timeoutMs) return false;
        readSome(10);
    }
}

// Unlike type, this lets the program's output pile up until its own writes block, the state that
// blockedInWrite detects. On false, part of the bytes may have been sent already.
bool PtySession::typeWithoutReading(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;  // EAGAIN included: the input side is full too
        }
    }
    return true;
}

// Sleeps where waitExit would read, so it succeeds only if the program can end with its output
// left unread.
bool PtySession::waitExitWithoutReading(int timeoutMs) {
    Clock::time_point t0 = Clock::now();
    while (!exited()) {
        if (msSince(t0) >= timeoutMs) return false;
        usleep(5000);
    }
    return true;
}

// /proc/PID/syscall starts with the number of the call the process sleeps
// in; /proc/PID/stat's third field is its state.
bool PtySession::blockedInWrite() const {
    if (childPid <= 0 || hasExited) return false;
    std::string base = "/proc/" + std::to_string(childPid) + "/";
    std::ifstream stat(base + "stat");
    std::string pid, comm, state;
    if (!(stat >> pid >> comm >> state) || state != "S") return false;
    // A process that is running shows a word here instead of a number. The read then fails and the
    // answer is false, as it is when the file cannot be opened.
    std::ifstream call(base + "syscall");
    long number = -1;
    return static_cast<bool>(call >> number) && number == SYS_write;
}

bool PtySession::exited() {
    if (hasExited) return true;
    if (childPid <= 0) return false;
    int status = 0;
    // A child can be reaped only once, so the result is kept in hasExited and waitStatus, and
    // later calls must not wait for this pid again.
    if (waitpid(childPid, &status, WNOHANG) == childPid) {
        hasExited = true;
        waitStatus = status;
    }
    return hasExited;
}

void PtySession::sendSignal(int sig) {
    // exited comes first because a reaped pid may belong to another process. A child that ends
    // after the check is not yet reaped, so its pid is still its own.
    if (childPid > 0 && !exited()) kill(childPid, sig);
}

void PtySession::killChild() {
    if (childPid <= 0 || exited()) return;
    // SIGKILL cannot be caught, so the blocking wait below comes to an end. A child that was
    // already gone has been reaped by exited above and keeps its real status.
    kill(childPid, SIGKILL);
    int status = 0;
    if (waitpid(childPid, &status, 0) == childPid) {
        hasExited = true;
        waitStatus = status;
    }
}

// Rows count from 1, and a row that does not exist gives an empty string. A cell may add several
// code points, for combining marks, or none, for the right half of a wide glyph, so an index is
// not always a column.
std::u32string PtySession::rowCodePoints(int row) const {
    std::u32string out;
    if (!screen || row < 1 || row > rows) return out;
    for (int c = 0; c < cols; ++c) {
        VTermScreenCell cell;
        VTermPos pos{row - 1, c};
        if (!vterm_screen_get_cell(screen, pos, &cell)) {
            out += U' ';
            continue;
        }
        if (cell.chars[0] == std::numeric_limits<uint32_t>::max()) continue;  // right half of a wide glyph
        // A cell that holds nothing counts as a blank, so the columns after it keep their places.
        if (cell.chars[0] == 0) {
            out += U' ';
            continue;
        }
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k)
            out += static_cast<char32_t>(cell.chars[k]);
    }
    return out;
}

std::string PtySession::rowText(int row) const {
    return toUtf8(rowCodePoints(row));
}

std::string PtySession::textAt(int row, int col, int length) const {
    std::u32string line = rowCodePoints(row);
    if (col < 1 || static_cast<size_t>(col - 1) >= line.size()) return "";
    // The length is cut at the end of the row, so asking for too much returns what there is.
    return toUtf8(line.substr(static_cast<size_t>(col - 1), static_cast<size_t>(length)));
}

std::string PtySession::screenText() const {
    std::string out;
    for (int r = 1; r <= rows; ++r) {
        out += rowText(r);
        out += '\n';
    }
    return out;
}

// The bars around each row make trailing blanks visible.
std::string PtySession::dump() const {
    std::string out;
    char label[16];
    for (int r = 1; r <= rows; ++r) {
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label;
        out += rowText(r);
        out += "|\n";
    }
    return out;
}

CellColours PtySession::colours(int row, int col) const {
    CellColours out;
    if (!screen) return out;
    VTermScreenCell cell;
    VTermPos pos{row - 1, col - 1};
    if (!vterm_screen_get_cell(screen, pos, &cell)) return out;
    auto resolve = [&](VTermColor c, bool& isDefault) {
        // The default marks must be read before the conversion below, which leaves a plain RGB
        // value without them.
        isDefault = VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c);
        if (VTERM_COLOR_IS_INDEXED(&c) && paletteSet[c.indexed.idx]) return basePalette[c.indexed.idx];
        vterm_screen_convert_color_to_rgb(screen, &c);
        return Rgb{c.rgb.red, c.rgb.green, c.rgb.blue};
    };
    out.fg = resolve(cell.fg, out.defaultFg);
    out.bg = resolve(cell.bg, out.defaultBg);
    out.reverse = cell.attrs.reverse != 0;
    // Reverse video swaps the colours and their default marks together, so fg is the colour the
    // glyph is really drawn in.
    if (out.reverse) {
        std::swap(out.fg, out.bg);
        std::swap(out.defaultFg, out.defaultBg);
    }
    return out;
}

namespace {

// The PC colour nearest to c among every way a terminal may show it: the
// exact PC palette, the 16 ANSI colours, and the nearest entries of the
// 256-colour palette.
int nearestPc(const Rgb& c, const Rgb* palette) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int pc = 0; pc < 16; ++pc) {
        Rgb forms[3] = {PcPalette[pc], palette[PcToAnsi[pc]], PcPalette[pc]};
        long cube = std::numeric_limits<long>::max();
        // Starts at 16 because the first sixteen entries are covered by the ANSI form. forms[2] is
        // only a placeholder until the first pass replaces it.
        for (int i = 16; i < 256; ++i) {
            long d = distance2(PcPalette[pc], palette[i]);
            if (d < cube) {
                cube = d;
                forms[2] = palette[i];
            }
        }
        for (const Rgb& f : forms) {
            long d = distance2(c, f);
            if (d < bestDistance) {
                bestDistance = d;
                best = pc;
            }
        }
    }
    return best;
}

}  // namespace

int PtySession::pcForeground(int row, int col) const {
    CellColours c = colours(row, col);
    // -1 stands for the terminal's own colour, which has no PC number.
    return c.defaultFg ? -1 : nearestPc(c.fg, basePalette);
}

int PtySession::pcBackground(int row, int col) const {
    CellColours c = colours(row, col);
    return c.defaultBg ? -1 : nearestPc(c.bg, basePalette);
}

// libvterm counts from 0, the tests from 1. Before start the answer is {1, 1}.
std::pair<int, int> PtySession::cursor() const {
    VTermPos pos{0, 0};
    if (state) vterm_state_get_cursorpos(state, &pos);
    return {pos.row + 1, pos.col + 1};
}

bool PtySession::altScreenActive() const {
    return altScreen;
}

namespace {

// Position and direction of the last alternate-screen switch in the output.
std::pair<size_t, bool> lastAltSwitch(const std::string& out) {
    size_t bestAt = std::string::npos;
    bool on = false;
    for (const char* mode : {"\x1b[?1049", "\x1b[?1047", "\x1b[?47"}) {
        size_t from = 0;
        for (;;) {
            size_t at = out.find(mode, from);
            if (at == std::string::npos) break;
            size_t end = at + std::strlen(mode);
            // Only an h (on) or l (off) right after the number counts; a longer number or a list
            // of modes is passed over.
            if (end < out.size() && (out[end] == 'h' || out[end] == 'l')) {
                if (bestAt == std::string::npos || at > bestAt) {
                    bestAt = at;
                    on = out[end] == 'h';
                }
            }
            from = end;
        }
    }
    return {bestAt, on};
}

}  // namespace

bool PtySession::sawAltScreenOn() const {
    return rawOutput.find("\x1b[?1049h") != std::string::npos ||
           rawOutput.find("\x1b[?1047h") != std::string::npos ||
           rawOutput.find("\x1b[?47h") != std::string::npos;
}

// False also when no switch was ever written, so sawAltScreenOn is needed to tell that from a
// program still on the alternate screen.
bool PtySession::altScreenLeftInOutput() const {
    auto [at, on] = lastAltSwitch(rawOutput);
    return at != std::string::npos && !on;
}

termios PtySession::terminalModes() const {
    // Without a slave the caller gets all-zero modes.
    termios t{};
    if (slave >= 0) tcgetattr(slave, &t);
    return t;
}

std::string peruzBinary() { return PERUZ_BINARY; }
std::string peruz43Binary() { return PERUZ43_BINARY; }
std::string peruzinstBinary() { return PERUZINST_BINARY; }
std::string sourceDir() { return PERUZ_SOURCE_DIR; }

// Nothing is special to a POSIX shell inside single quotes except the quote itself. It is written
// by closing the string, adding an escaped quote and opening it again: it's becomes 'it'\''s'. An
// empty string becomes '', which is still an argument.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Captures standard output only; a command that should have its errors in the result must redirect
// them itself.
CommandResult runCommand(const std::string& shellCommand) {
    CommandResult result;
    FILE* p = popen(shellCommand.c_str(), "r");
    if (!p) return result;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) result.output.append(buf, n);
    int status = pclose(p);
    // A command that could not be started or was ended by a signal leaves exitCode at its initial
    // value.
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
