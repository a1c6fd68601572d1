// The terminal backend of the console: video memory shown on a Linux
// terminal through ncursesw (output only), keys read from standard input
// and decoded into PC key bytes, the terminal kept raw while the program
// runs and given back at exit, on termination signals and before a crash.
// This is the one file of the program that talks to the terminal.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keydecode.h"

namespace {

constexpr int64_t FlushIntervalMs = 30;  // screen updates during long work
constexpr int AwaitLimitMs = 100;        // longest sleep of a wait loop's turn
constexpr int ClockEvery = 16;           // key checks per reading of the clock
constexpr uint32_t UnknownCell = 0xFFFFFFFF;

// How PC colours reach the terminal.
enum class ColourModel {
    Mono,      // video mode 7: normal, bright, reverse, underline, invisible
    Palette,   // 256+ colours that may be redefined: the exact PC palette
    Direct,    // direct colour: the exact PC palette as RGB values
    Xterm256,  // the nearest entries of the xterm 256-colour table
    Ansi16,    // the nearest of the 16 ANSI colours
    Ansi8,     // 8 ANSI colours, bright foregrounds in bold
};

struct CellLook {
    bool ready = false;
    bool blank = false;  // invisible: shown as a blank cell
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

struct TerminalState {
    bool active = false;
    SCREEN* screen = nullptr;
    termios savedTermios{};        // the terminal as we found it
    int resizePipe[2] = {-1, -1};  // written by the SIGWINCH handler
    KeyDecoder decoder;
    std::string keys;              // decoded key bytes not yet read
    size_t keysRead = 0;
    bool inputEnded = false;       // standard input hit end of file or hang-up
    int64_t lastPollMs = -1000;
    int64_t lastFlushMs = -1000;
    int checksWithoutClock = 0;    // key checks since the clock was last read
    uint32_t shadow[VideoRows * VideoColumns];  // what the terminal shows
    int shownRow = -1;             // cursor as last shown
    int shownCol = -1;
    int shownVisible = -1;
    int shownBlock = -1;
    // How the cursor shape is set: DECSCUSR, or the Linux console's own
    // sequence (which would print the final byte of DECSCUSR).
    const char* underlineShape = "\033[4 q";
    const char* blockShape = "\033[2 q";
    ColourModel model = ColourModel::Mono;
    int pcColour[16] = {};         // terminal colour of each PC colour
    short pairOf[16][8] = {};      // colour pair of each fg/bg, 0 when none yet
    short nextPair = 1;
    CellLook looks[256];
    wchar_t glyph[256] = {};
    struct sigaction oldActions[32];
    int oldSignals[32] = {};
    int oldCount = 0;
    std::string foundLocale;       // LC_CTYPE as a start found it; a failed start puts it back
};

TerminalState term;

// The backend calls, defined at the end; the console reaches them through
// the table alone.
bool terminalKeyAvailable();
uint8_t terminalReadKey();
bool terminalWaitForInput();
void terminalAwaitKey();
void terminalDelay(int milliseconds);
void terminalFlush();
void terminalStop();

constexpr ConsoleBackend TerminalBackend = {terminalKeyAvailable, terminalReadKey, terminalWaitForInput,
                                            terminalAwaitKey,     terminalDelay,   terminalFlush,
                                            terminalStop};

// Read by the signal handlers: the terminal is raw and what puts it back.
volatile sig_atomic_t terminalRaw = 0;
volatile sig_atomic_t cursorShapeSent = 0;
const char* restoreShape = "\033[0 q";  // the terminal's own cursor shape back
char restoreSequence[512];
// Resets the palette entries the program redefined, and only those, so that
// a colour theme of the user's own survives; empty when none were.
char paletteReset[128];
size_t paletteResetLength = 0;
volatile size_t restoreLength = 0;

// The fatal handlers run on a stack of their own, so that a stack overflow
// still gives the terminal back.
alignas(16) char signalStack[64 * 1024];
stack_t oldSignalStack;
bool signalStackSet = false;

constexpr uint32_t PcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// PC colour order to ANSI order (blue and red, cyan and brown swap places).
constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int64_t nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void writeAll(const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// ==== Giving the terminal back ====

// Appends a terminfo string without its padding marks ("$<5>"). The
// length grows once at the end, so a handler never sees half of it.
void addRestoreCapability(const char* name) {
    char* cap = tigetstr(const_cast<char*>(name));
    if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
    size_t length = restoreLength;
    for (const char* p = cap; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        if (length + 1 < sizeof restoreSequence) restoreSequence[length++] = *p;
    }
    restoreLength = length;
}

// Appends bytes as they stand.
void addRestoreBytes(const char* bytes, size_t count) {
    size_t length = restoreLength;
    for (size_t i = 0; i < count && length + 1 < sizeof restoreSequence; ++i) restoreSequence[length++] = bytes[i];
    restoreLength = length;
}

// Writes what the terminal takes before the deadline and never blocks: a
// terminal that stopped reading must not keep a dying program alive. The
// descriptor's own flags are put back, since the terminal is shared with the
// shell. Async-signal-safe.
void writeBefore(const char* data, size_t length, int64_t deadlineMs) {
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    bool madeNonBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0 &&
                           fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0;
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        int64_t left = deadlineMs - nowMs();
        if (left <= 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out = {STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, static_cast<int>(left));
            continue;
        }
        break;
    }
    if (madeNonBlocking) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// The longest a signal spends giving the terminal back.
constexpr int64_t EmergencyWriteLimitMs = 200;

// Async-signal-safe: only write(), poll(), fcntl() and tcsetattr() on
// prepared data. The modes go back even when the sequences could not.
void emergencyRestore() {
    if (!terminalRaw) return;
    terminalRaw = 0;
    int64_t deadline = nowMs() + EmergencyWriteLimitMs;
    if (cursorShapeSent) writeBefore(restoreShape, std::strlen(restoreShape), deadline);
    writeBefore(restoreSequence, restoreLength, deadline);
    tcsetattr(STDIN_FILENO, TCSANOW, &term.savedTermios);
}

extern "C" void onTerminateSignal(int sig) {
    int saved = errno;
    emergencyRestore();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with the default action once the handler returns
    errno = saved;
}

extern "C" void onResizeSignal(int) {
    int saved = errno;
    char byte = 1;
    if (write(term.resizePipe[1], &byte, 1) < 0) {
        // A full pipe already holds a resize to handle.
    }
    errno = saved;
}

// Every signal whose default action ends the process gives the terminal
// back first and is then re-raised with that action (a core dump where
// enabled); the fatal ones are those of a crash.
constexpr int TerminatingSignals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                                     SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE};
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

void installHandler(int sig, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// The handlers found before the terminal was set up, so that those
// ncurses installs are replaced and the originals come back at the end.
void saveSignalHandlers() {
    term.oldCount = 0;
    auto save = [](int sig) {
        term.oldSignals[term.oldCount] = sig;
        sigaction(sig, nullptr, &term.oldActions[term.oldCount]);
        ++term.oldCount;
    };
    for (int sig : TerminatingSignals) save(sig);
    for (int sig : FatalSignals) save(sig);
    save(SIGWINCH);
    save(SIGXFSZ);
    save(SIGTSTP);  // ncurses catches it while the screen is ours
}

void installSignalHandlers() {
    stack_t stack{};
    stack.ss_sp = signalStack;
    stack.ss_size = sizeof signalStack;
    signalStackSet = sigaltstack(&stack, &oldSignalStack) == 0;
    int onStack = signalStackSet ? SA_ONSTACK : 0;
    for (int sig : TerminatingSignals) installHandler(sig, onTerminateSignal, 0);
    for (int sig : FatalSignals) installHandler(sig, onTerminateSignal, SA_RESETHAND | onStack);
    installHandler(SIGWINCH, onResizeSignal, SA_RESTART);
    // A write past the file-size limit then fails with EFBIG: a short
    // write, as on a full disk.
    installHandler(SIGXFSZ, SIG_IGN, 0);
}

void restoreSignalHandlers() {
    for (int i = term.oldCount - 1; i >= 0; --i) sigaction(term.oldSignals[i], &term.oldActions[i], nullptr);
    term.oldCount = 0;
}

void restoreSignalStack() {
    if (!signalStackSet) return;
    sigaltstack(&oldSignalStack, nullptr);
    signalStackSet = false;
}

// The terminal is gone: give back what can be given and end as a hang-up.
[[noreturn]] void hangUp() {
    terminalStop();
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(1);
}

// The terminal type as visible text for a message: TERM comes from the
// environment and may hold any byte, so control bytes, DEL and bytes above
// 7Fh are written as escapes ("\e", "\xHH") and a backslash as "\\".
std::string visibleTerminalName() {
    const char* name = std::getenv("TERM");
    std::string out;
    for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == 0x1B) {
            out += "\\e";
        } else if (c < 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// ==== Colours and glyphs ====

bool hasCapability(const char* name) {
    char* cap = tigetstr(const_cast<char*>(name));
    return cap != nullptr && cap != reinterpret_cast<char*>(-1) && cap[0] != '\0';
}

bool capabilityIs(const char* name, const char* value) {
    return hasCapability(name) && std::strcmp(tigetstr(const_cast<char*>(name)), value) == 0;
}

int nearestXterm256(uint32_t rgb) {
    int best = 16;
    long bestDistance = -1;
    for (int i = 16; i < 256; ++i) {
        int r, g, b;
        if (i < 232) {
            static const int levels[6] = {0, 95, 135, 175, 215, 255};
            r = levels[(i - 16) / 36];
            g = levels[(i - 16) / 6 % 6];
            b = levels[(i - 16) % 6];
        } else {
            r = g = b = 8 + 10 * (i - 232);
        }
        long dr = r - static_cast<int>(rgb >> 16 & 0xFF);
        long dg = g - static_cast<int>(rgb >> 8 & 0xFF);
        long db = b - static_cast<int>(rgb & 0xFF);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// ncurses takes colour levels from 0 to 1000 and terminfo scales them back
// to 0..255 rounding down, so round up to get the exact level back.
short scaleTo1000(uint32_t level) { return static_cast<short>(((level & 0xFF) * 1000 + 254) / 255); }

// The entries the PC palette takes: the last sixteen of the 256, the spare
// end of the grey ramp.
constexpr int FirstPaletteEntry = 240;

// Makes the sequence that resets the redefined entries. A terminal whose
// reset is xterm's OSC 104 gets it with their numbers; any other, its own
// reset of the whole palette.
void makePaletteReset() {
    paletteResetLength = 0;
    const char* oc = tigetstr(const_cast<char*>("oc"));
    if (oc == nullptr || oc == reinterpret_cast<char*>(-1)) return;
    std::string reset;
    const std::string osc104 = "\033]104";
    if (std::strncmp(oc, osc104.c_str(), osc104.size()) == 0 && (oc[5] == '\007' || oc[5] == '\033')) {
        reset = osc104;
        for (int i = 0; i < 16; ++i) reset += ";" + std::to_string(FirstPaletteEntry + i);
        reset += oc + osc104.size();  // the terminator
    } else {
        reset = oc;
    }
    if (reset.size() >= sizeof paletteReset) return;
    std::memcpy(paletteReset, reset.data(), reset.size());
    paletteResetLength = reset.size();
}

void setUpColours(bool colour) {
    term.model = ColourModel::Mono;
    paletteResetLength = 0;
    if (!colour) return;
    start_color();
    if (COLORS >= 256 && can_change_color()) {
        term.model = ColourModel::Palette;
        // The entries are defined with the terminal's own string rather than
        // through the library, which would reset the whole palette at exit.
        char* initc = tigetstr(const_cast<char*>("initc"));
        bool own = initc != nullptr && initc != reinterpret_cast<char*>(-1);
        for (int i = 0; i < 16; ++i) {
            short number = static_cast<short>(FirstPaletteEntry + i);
            uint32_t rgb = PcPalette[i];
            short r = scaleTo1000(rgb >> 16), g = scaleTo1000(rgb >> 8), b = scaleTo1000(rgb);
            if (own) {
                // Straight to the terminal: the library would not send it
                // before its first refresh.
                const char* set = tiparm(initc, number, r, g, b);
                if (set != nullptr) writeAll(set, std::strlen(set));
            } else
                init_color(number, r, g, b);
            term.pcColour[i] = number;
        }
        if (own) makePaletteReset();
        addRestoreBytes(paletteReset, paletteResetLength);
#if NCURSES_EXT_COLORS
    } else if (COLORS >= 0x1000000) {
        term.model = ColourModel::Direct;
        for (int i = 0; i < 16; ++i) term.pcColour[i] = static_cast<int>(PcPalette[i]);
#endif
    } else if (COLORS >= 256) {
        term.model = ColourModel::Xterm256;
        for (int i = 0; i < 16; ++i) term.pcColour[i] = nearestXterm256(PcPalette[i]);
    } else if (COLORS >= 16) {
        term.model = ColourModel::Ansi16;
        for (int i = 0; i < 16; ++i) term.pcColour[i] = AnsiOfPc[i & 7] + (i & 8);
    } else {
        term.model = ColourModel::Ansi8;
        for (int i = 0; i < 16; ++i) term.pcColour[i] = AnsiOfPc[i & 7];
    }
}

// Colour pairs are made as attributes first need them; when the terminal
// has no more, the cell falls back to the default pair.
short pairFor(int fg, int bg) {
    if (term.pairOf[fg][bg] != 0) return term.pairOf[fg][bg];
    if (term.nextPair >= COLOR_PAIRS || term.nextPair >= 256) return 0;
    short pair = term.nextPair++;
#if NCURSES_EXT_COLORS
    init_extended_pair(pair, term.pcColour[fg], term.pcColour[bg]);
#else
    init_pair(pair, static_cast<short>(term.pcColour[fg]), static_cast<short>(term.pcColour[bg]));
#endif
    term.pairOf[fg][bg] = pair;
    return pair;
}

const CellLook& lookOf(uint8_t attr) {
    CellLook& look = term.looks[attr];
    if (look.ready) return look;
    look.ready = true;
    int fg = attr & 0x0F;
    int bg = attr >> 4 & 0x07;
    look.attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    if (term.model == ColourModel::Mono) {
        // The monochrome adapter: black on white is reverse, foreground 1
        // on black underlined, black on black invisible, the rest normal;
        // bit 3 makes it bright.
        if (bg == 7 && (fg & 7) == 0) {
            look.attrs |= A_REVERSE;
        } else if (bg == 0 && (fg & 7) == 0) {
            look.blank = true;
            look.attrs = A_NORMAL;
            return look;
        } else {
            if (bg == 0 && (fg & 7) == 1) look.attrs |= A_UNDERLINE;
            if (fg & 8) look.attrs |= A_BOLD;
        }
        return look;
    }
    if (term.model == ColourModel::Ansi8 && (fg & 8)) {
        look.attrs |= A_BOLD;
        fg &= 7;
    }
    look.pair = pairFor(fg, bg);
    return look;
}

// A stand-in for glyphs the terminal cannot show in one cell (no UTF-8).
wchar_t plainGlyph(int b) {
    if (b >= 0x20 && b < 0x7F) return static_cast<wchar_t>(b);
    if (b == 0xB3 || b == 0xBA) return L'|';
    if (b == 0xC4 || b == 0xCD) return L'-';
    if (b >= 0xB4 && b <= 0xDA) return L'+';
    if ((b >= 0xB0 && b <= 0xB2) || (b >= 0xDB && b <= 0xDF)) return L'#';
    if (b == 0x00 || b == 0xFF) return L' ';
    return L'?';
}

void setUpGlyphs() {
    for (int b = 0; b < 256; ++b) {
        wchar_t g = static_cast<wchar_t>(Cp437Glyphs[b]);
        term.glyph[b] = (g < 0x80 || wcwidth(g) == 1) ? g : plainGlyph(b);
    }
    term.glyph[0x00] = L' ';
    term.glyph[0xFF] = L' ';  // the non-breaking space shows blank
}

// ==== Output ====

void forgetShownScreen() {
    for (uint32_t& cell : term.shadow) cell = UnknownCell;
    term.shownRow = term.shownCol = term.shownVisible = -1;
}

void drawCell(int row, int col, uint16_t word) {
    const CellLook& look = lookOf(static_cast<uint8_t>(word >> 8));
    wchar_t text[2] = {look.blank ? L' ' : term.glyph[word & 0xFF], L'\0'};
    cchar_t cell;
    setcchar(&cell, text, look.attrs, look.pair, nullptr);
    mvadd_wchnstr(row, col, &cell, 1);
}

// A cursor of at least three scan lines is the block (insert) cursor,
// anything thinner the underline: 0607h and 0B0Ch underline, 0507h and
// 090Ch block.
bool isBlockShape(uint16_t shape) {
    int start = shape >> 8 & 0x1F;
    int end = shape & 0x1F;
    return start > end || end - start >= 2;
}

void handleResize() {
    char drain[64];
    while (read(term.resizePipe[0], drain, sizeof drain) > 0) {
    }
    winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    forgetShownScreen();
    terminalFlush();
}

// ==== Input ====

bool haveKey() { return term.keysRead < term.keys.size(); }

void readInput() {
    if (term.keysRead == term.keys.size()) {
        term.keys.clear();
        term.keysRead = 0;
    }
    uint8_t buffer[256];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        term.inputEnded = true;
        return;
    }
    int64_t now = nowMs();
    // Only a look that found nothing to read lets a pending Esc time out;
    // bytes that waited while the program was busy still complete it.
    keyDecodeHold(term.decoder, now);
    for (ssize_t i = 0; i < n; ++i) keyDecodeByte(term.decoder, buffer[i], now, term.keys);
}

// One poll() on standard input and the resize pipe. Standard input is read
// only when every decoded key was taken, so nothing piles up here.
void pollInput(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term.resizePipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    if (ready > 0) {
        if (fds[1].revents & POLLIN) handleResize();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readInput();
    }
    keyDecodeExpire(term.decoder, nowMs(), term.keys);
}

}  // namespace

// ==== Start ====

namespace {

// Glyphs need a UTF-8 character type; an unset locale gets one.
void chooseCharacterType() {
    term.foundLocale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The terminal library's screen on standard output. "" when it can show
// the screen, else why not.
std::string makeScreen() {
    use_tioctl(TRUE);  // the terminal's size, not a stale LINES and COLUMNS
    errno = 0;
    term.screen = newterm(nullptr, stdout, stdin);
    if (term.screen == nullptr) {
        // The terminal library gives up the same way when memory runs out.
        if (errno == ENOMEM) return "out of memory";
        return "unknown terminal type \"" + visibleTerminalName() + "\"";
    }
    set_term(term.screen);
    // Without cursor addressing (a "dumb" terminal) nothing of the screen
    // could be shown.
    if (!hasCapability("cup")) return "terminal type \"" + visibleTerminalName() + "\" cannot show the screen";
    return "";
}

// The pipe through which the resize handler wakes the input poll.
bool makeResizePipe() {
    if (pipe(term.resizePipe) != 0) return false;
    for (int fd : term.resizePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// Takes what the terminal backend needs, in this order: standard input and
// output that are terminals, a UTF-8 character type, the terminal's modes
// and the signal handlers as found, the library's screen, the resize pipe.
// "" when all were taken, else why the start fails.
std::string takeTerminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "needs a terminal";
    chooseCharacterType();
    if (tcgetattr(STDIN_FILENO, &term.savedTermios) != 0) return "needs a terminal";
    saveSignalHandlers();
    std::string why = makeScreen();
    if (!why.empty()) return why;
    if (!makeResizePipe()) return "cannot watch the terminal size";
    return "";
}

// The one way out of a failed start: gives back what takeTerminal took (the
// screen, the signal handlers and the character type found), then prints
// "peruz: " and why to standard error, where the shell's screen shows it.
bool abandonStart(const std::string& why) {
    if (term.screen != nullptr) {
        endwin();
        delscreen(term.screen);
        term.screen = nullptr;
    }
    restoreSignalHandlers();
    if (!term.foundLocale.empty()) std::setlocale(LC_CTYPE, term.foundLocale.c_str());
    term.foundLocale.clear();
    std::fprintf(stderr, "peruz: %s\n", why.c_str());
    return false;
}

// What the signal handlers send to give the terminal back, then the
// handlers themselves: from here a crash puts the terminal back.
void armRestore() {
    // CAN first: it ends any sequence a signal may have cut in half.
    restoreSequence[0] = '\x18';
    restoreLength = 1;
    addRestoreCapability("sgr0");
    addRestoreCapability("op");
    addRestoreCapability("cnorm");
    addRestoreCapability("rmcup");
    cursorShapeSent = 0;
    terminalRaw = 1;
    installSignalHandlers();
}

// How PC cells look on this terminal: colours (none under NO_COLOR),
// glyphs and cursor shapes. True when the terminal shows colours.
bool setUpLook() {
    const char* noColor = std::getenv("NO_COLOR");
    bool colour = has_colors() && (noColor == nullptr || noColor[0] == '\0');
    setUpColours(colour);
    setUpGlyphs();
    for (CellLook& look : term.looks) look = CellLook{};
    const char* name = std::getenv("TERM");
    bool linuxConsole = name != nullptr && std::strncmp(name, "linux", 5) == 0;
    term.underlineShape = linuxConsole ? "\033[?2c" : "\033[4 q";
    term.blockShape = linuxConsole ? "\033[?6c" : "\033[2 q";
    restoreShape = linuxConsole ? "\033[?0c" : "\033[0 q";
    return colour;
}

// Raw keys: no signals, no flow control, no ^V or ^O, no CR to NL; the
// library neither echoes nor looks for input of its own.
void takeRawKeys() {
    raw();
    noecho();
    nonl();
    typeahead(-1);  // input is ours: ncurses neither looks for it nor breaks up its output
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);

    termios rawMode = term.savedTermios;
    tcgetattr(STDIN_FILENO, &rawMode);
    rawMode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                          IXANY | INPCK);
    rawMode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    rawMode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    rawMode.c_cflag |= CS8;
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
    def_prog_mode();  // ncurses puts this mode back after a stop and continue
}

// No keys yet and nothing shown: the next flush sends every cell.
void startInput() {
    term.active = true;
    term.decoder = KeyDecoder{};
    term.decoder.shiftedFunctionKeysAsF11 = capabilityIs("kf11", "\033[23~") && capabilityIs("kf13", "\033[25~");
    term.keys.clear();
    term.keysRead = 0;
    term.inputEnded = false;
    term.shownBlock = -1;
    forgetShownScreen();
}

}  // namespace

bool startTerminalBackend() {
    const std::string why = takeTerminal();
    if (!why.empty()) return abandonStart(why);
    term.foundLocale.clear();  // the character type stays chosen
    armRestore();
    const bool colour = setUpLook();
    takeRawKeys();
    startInput();
    static bool exitHookSet = false;
    if (!exitHookSet) {
        std::atexit(terminalStop);
        exitHookSet = true;
    }
    consoleUseBackend(TerminalBackend);
    consoleResetState(colour ? 3 : 7, true, keyboardStatusByte, consoleState.screenRows);
    return true;
}

// ==== Backend calls ====

namespace {

bool terminalKeyAvailable() {
    if (!term.active) return false;
    if (haveKey()) return true;
    // A tight loop (find, reading) asks once a line: the clock is read at
    // every ClockEvery-th question only, which still polls at most once a
    // millisecond and sees a key within a few microseconds of work.
    if (++term.checksWithoutClock < ClockEvery) return false;
    term.checksWithoutClock = 0;
    int64_t now = nowMs();
    if (now - term.lastPollMs >= 1) {
        term.lastPollMs = now;
        pollInput(0);
    }
    if (haveKey()) return true;
    if (term.inputEnded && !keyDecodePending(term.decoder)) hangUp();
    if (now - term.lastFlushMs >= FlushIntervalMs) terminalFlush();
    return false;
}

// Callers ask consoleKeyAvailable first; should one not, this waits.
uint8_t terminalReadKey() {
    if (!term.active) return 27;
    if (!haveKey() && !terminalWaitForInput()) hangUp();
    // A key after a quiet spell starts a new spell of work: the screen as
    // it stands is not sent before the key's command has changed it, so the
    // command's screen goes out at once when the program waits again.
    int64_t now = nowMs();
    if (now - term.lastFlushMs >= FlushIntervalMs) term.lastFlushMs = now;
    return static_cast<uint8_t>(term.keys[term.keysRead++]);
}

bool terminalWaitForInput() {
    if (!term.active) return false;
    terminalFlush();
    for (;;) {
        if (haveKey()) return true;
        if (term.inputEnded) {
            keyDecodeSettle(term.decoder, term.keys);
            return haveKey();
        }
        int timeout = -1;
        if (keyDecodePending(term.decoder)) {
            int64_t left = keyDecodeDeadline(term.decoder) - nowMs();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollInput(timeout);
    }
}

// A wait loop found no key: sleep until input or a resize comes (or a
// pending Esc is due), at most AwaitLimitMs so the loop keeps its turn.
void terminalAwaitKey() {
    if (!term.active || haveKey()) return;
    terminalFlush();
    int timeout = AwaitLimitMs;
    if (keyDecodePending(term.decoder)) {
        int64_t left = keyDecodeDeadline(term.decoder) - nowMs();
        timeout = left > 0 ? static_cast<int>(std::min<int64_t>(left, AwaitLimitMs)) : 0;
    }
    if (!term.inputEnded) pollInput(timeout);
    term.lastPollMs = nowMs();
    term.checksWithoutClock = ClockEvery;  // after a sleep the next check looks at once
}

void terminalDelay(int milliseconds) {
    if (!term.active) return;
    terminalFlush();
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    term.checksWithoutClock = ClockEvery;  // after a sleep the next check looks at once
}

// Sends the cells that changed since the last flush, then the cursor.
void terminalFlush() {
    if (!term.active) return;
    term.lastFlushMs = nowMs();
    int rows = std::min(consoleState.screenRows, LINES);
    int cols = std::min(VideoColumns, COLS);
    bool changed = false;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            int i = row * VideoColumns + col;
            if (term.shadow[i] == videoMemory[i]) continue;
            drawCell(row, col, videoMemory[i]);
            term.shadow[i] = videoMemory[i];
            changed = true;
        }
    }
    int row = biosCursor.row;
    int col = biosCursor.col;
    int visible = biosCursor.visible && row >= 0 && row < rows && col >= 0 && col < cols ? 1 : 0;
    if (!visible) row = col = 0;
    if (visible != term.shownVisible || row != term.shownRow || col != term.shownCol) changed = true;
    if (changed) {
        if (!visible && term.shownVisible != 0) curs_set(0);
        move(row, col);
        refresh();
        if (visible && term.shownVisible != 1) {
            curs_set(1);
            term.shownBlock = -1;  // the normal cursor may have brought the terminal's own shape back
        }
        term.shownVisible = visible;
        term.shownRow = row;
        term.shownCol = col;
    }
    int block = isBlockShape(biosCursor.shape) ? 1 : 0;
    if (block != term.shownBlock) {
        const char* shape = block ? term.blockShape : term.underlineShape;
        writeAll(shape, std::strlen(shape));
        cursorShapeSent = 1;
        term.shownBlock = block;
    }
}

void terminalStop() {
    if (!term.active) return;
    terminalFlush();
    term.active = false;
    if (cursorShapeSent) writeAll(restoreShape, std::strlen(restoreShape));
    cursorShapeSent = 0;
    writeAll(paletteReset, paletteResetLength);
    curs_set(1);
    endwin();
    tcsetattr(STDIN_FILENO, TCSANOW, &term.savedTermios);
    terminalRaw = 0;
    // Only now: a signal on the way still found the terminal put back.
    restoreSignalHandlers();
    restoreSignalStack();
    delscreen(term.screen);
    term.screen = nullptr;
    for (int& fd : term.resizePipe) {
        close(fd);
        fd = -1;
    }
}

}  // namespace
