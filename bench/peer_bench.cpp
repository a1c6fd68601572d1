// Side-by-side benchmark: peruz, less and vim -R on one text, each in an
// 80x25 pseudo-terminal whose output is timestamped as it arrives and fed
// to a terminal emulator (libvterm, which also answers the programs'
// terminal queries). A key's time is from writing it to the last byte of the
// program's answer (no further output for QuietMs). CPU comes from the
// kernel's run-time count of the program's threads, memory from VmRSS.
//
// usage: peruz_peer_bench FILE PERUZ [less|vim ...]
// Prints one line per measurement: "program what median min max unit".
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr int Rows = 25;
constexpr int Cols = 80;
constexpr int QuietMs = 40;

struct Program {
    pid_t pid = -1;
    int fd = -1;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    Clock::time_point lastByte;
    bool gotBytes = false;
};

void answerTerminal(const char* s, size_t len, void* user) {
    Program* p = static_cast<Program*>(user);
    while (len > 0) {
        ssize_t n = write(p->fd, s, len);
        if (n <= 0) return;
        s += n;
        len -= static_cast<size_t>(n);
    }
}

bool start(Program& p, const std::vector<std::string>& argv) {
    winsize ws{};
    ws.ws_row = Rows;
    ws.ws_col = Cols;
    pid_t pid = forkpty(&p.fd, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("LINES");
        unsetenv("COLUMNS");
        unsetenv("LESS");
        unsetenv("NO_COLOR");
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    p.pid = pid;
    p.vt = vterm_new(Rows, Cols);
    vterm_set_utf8(p.vt, 1);
    vterm_output_set_callback(p.vt, answerTerminal, &p);
    p.screen = vterm_obtain_screen(p.vt);
    vterm_screen_enable_altscreen(p.screen, 1);
    vterm_screen_reset(p.screen, 1);
    return true;
}

// Reads what is there within timeoutMs; false when nothing came.
bool readSome(Program& p, int timeoutMs) {
    pollfd fds{p.fd, POLLIN, 0};
    if (poll(&fds, 1, timeoutMs) <= 0) return false;
    char buf[65536];
    ssize_t n = read(p.fd, buf, sizeof buf);
    if (n <= 0) return false;
    p.lastByte = Clock::now();
    p.gotBytes = true;
    vterm_input_write(p.vt, buf, static_cast<size_t>(n));
    return true;
}

// Reads until no output came for quietMs (or limitMs passed).
void waitQuiet(Program& p, int quietMs = QuietMs, int limitMs = 120000) {
    Clock::time_point t0 = Clock::now();
    while (msSince(t0, Clock::now()) < limitMs)
        if (!readSome(p, quietMs)) return;
}

std::string rowText(Program& p, int row) {
    vterm_screen_flush_damage(p.screen);
    std::string s;
    for (int c = 0; c < Cols; ++c) {
        VTermScreenCell cell{};
        VTermPos pos{row - 1, c};
        vterm_screen_get_cell(p.screen, pos, &cell);
        uint32_t ch = cell.chars[0];
        s += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : ' ';
    }
    return s;
}

bool screenHas(Program& p, const std::string& text) {
    for (int r = 1; r <= Rows; ++r)
        if (rowText(p, r).find(text) != std::string::npos) return true;
    return false;
}

// Waits until the screen shows text; the time of the byte that made it so.
bool waitForText(Program& p, const std::string& text, int limitMs, Clock::time_point& when) {
    Clock::time_point t0 = Clock::now();
    while (msSince(t0, Clock::now()) < limitMs) {
        if (screenHas(p, text)) {
            when = p.lastByte;
            return true;
        }
        readSome(p, 20);
    }
    return false;
}

void send(Program& p, const std::string& keys) {
    if (write(p.fd, keys.data(), keys.size()) < 0) std::perror("write");
}

// Sends keys and times the answer: from the write to the last byte before
// the output went quiet. Negative when nothing came.
double timeKeys(Program& p, const std::string& keys, int quietMs = QuietMs, int limitMs = 120000) {
    waitQuiet(p, 5, 1000);
    p.gotBytes = false;
    Clock::time_point t0 = Clock::now();
    send(p, keys);
    waitQuiet(p, quietMs, limitMs);
    return p.gotBytes ? msSince(t0, p.lastByte) : -1;
}

// Run time of all the program's threads so far, in milliseconds.
double cpuMs(pid_t pid) {
    double total = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += static_cast<double>(ns) / 1e6;
    }
    closedir(d);
    return total;
}

long rssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void stop(Program& p) {
    if (p.pid > 0) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
    }
    if (p.fd >= 0) close(p.fd);
    if (p.vt) vterm_free(p.vt);
    p = Program{};
}

struct Stats {
    double median = 0, min = 0, max = 0;
    int n = 0;
};

Stats stats(std::vector<double> v) {
    Stats s;
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.n = static_cast<int>(v.size());
    s.min = v.front();
    s.max = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

std::string programName;

void report(const std::string& what, const std::vector<double>& values, const char* unit) {
    Stats s = stats(values);
    if (s.n == 0) {
        std::printf("%s\t%s\t-\t-\t-\t%s\n", programName.c_str(), what.c_str(), unit);
    } else {
        std::printf("%s\t%s\t%.3f\t%.3f\t%.3f\t%s\n", programName.c_str(), what.c_str(), s.median, s.min, s.max, unit);
    }
    std::fflush(stdout);
}

// The keys of one program for the common moves.
struct Keys {
    std::string pgDn, pgUp, up, down, textEnd, textTop;
    std::function<std::pair<std::string, std::string>(long)> goLine;  // typed first, then the timed key
    std::pair<std::string, std::string> find;
    std::string findNext;
    int firstTextRow = 1;
};

long countLines(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return 0;
    long n = 0;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < got; ++i) n += buf[i] == '\n';
    std::fclose(f);
    return n;
}

std::string firstLineStart(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string s;
    std::getline(in, s);
    return s.substr(0, 24);
}

// Times count presses of keys, each answered before the next; also the CPU
// per press.
void timeRepeated(Program& p, const std::string& what, const std::string& keys, int count) {
    std::vector<double> times;
    double cpu0 = cpuMs(p.pid);
    for (int i = 0; i < count; ++i) times.push_back(timeKeys(p, keys));
    double cpu = (cpuMs(p.pid) - cpu0) / count;
    report(what, times, "ms");
    report(what + " cpu", {cpu}, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE PERUZ [less] [vim]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const std::string file = argv[1];
    const std::string peruz = argv[2];
    const long lines = countLines(file);
    const std::string firstText = firstLineStart(file);
    const long middle = lines / 2;
    const long goTarget = lines * 49 / 100;

    std::vector<std::string> programs = {"peruz"};
    for (int i = 3; i < argc; ++i) programs.push_back(argv[i]);

    for (const std::string& name : programs) {
        programName = name;
        Keys k;
        std::vector<std::string> cmd;
        if (name == "peruz") {
            cmd = {peruz, file};
            k.pgDn = "\033[6~";
            k.pgUp = "\033[5~";
            k.up = "\033OA";
            k.down = "\033OB";
            k.textEnd = "\033[6;5~";
            k.textTop = "\033[5;5~";
            k.goLine = [](long n) { return std::make_pair("\x0a\x0c" + std::to_string(n), std::string("\r")); };
            k.find = {"\x11\x06quixotry\r", "\r"};
            k.findNext = "\x0c";
            k.firstTextRow = 3;
        } else if (name == "less") {
            cmd = {"less", file};
            k.pgDn = "\033[6~";
            k.pgUp = "\033[5~";
            k.up = "\033OA";
            k.down = "\033OB";
            k.textEnd = "G";
            k.textTop = "g";
            k.goLine = [](long n) { return std::make_pair(std::to_string(n), std::string("g")); };
            k.find = {"/quixotry", "\r"};
            k.findNext = "n";
        } else if (name == "vim") {
            cmd = {"vim", "-R", "-n", "-u", "NONE", "-i", "NONE", file};
            k.pgDn = "\033[6~";
            k.pgUp = "\033[5~";
            k.up = "\033OA";
            k.down = "\033OB";
            k.textEnd = "G";
            k.textTop = "gg";
            k.goLine = [](long n) { return std::make_pair(":" + std::to_string(n), std::string("\r")); };
            k.find = {"/quixotry", "\r"};
            k.findNext = "n";
        } else {
            std::fprintf(stderr, "unknown program %s\n", name.c_str());
            continue;
        }

        // Start to first screen, three times; the last run stays for the keys.
        std::vector<double> loads;
        Program p;
        for (int run = 0; run < 3; ++run) {
            if (run > 0) stop(p);
            Clock::time_point t0 = Clock::now();
            if (!start(p, cmd)) return 1;
            Clock::time_point shown;
            if (!waitForText(p, firstText, 180000, shown)) {
                std::fprintf(stderr, "%s: the first screen never showed the text\n", name.c_str());
                loads.push_back(-1);
                continue;
            }
            loads.push_back(msSince(t0, shown));
        }
        report("load", loads, "ms");
        waitQuiet(p, 1000, 10000);  // the idle work after the first screen
        report("rss", {static_cast<double>(rssKb(p.pid)) / 1024.0}, "MiB");
        double idle0 = cpuMs(p.pid);
        Clock::time_point i0 = Clock::now();
        usleep(2000000);
        readSome(p, 0);
        report("idle cpu", {(cpuMs(p.pid) - idle0) / msSince(i0, Clock::now()) * 100.0}, "%");

        // The common moves in the middle of the text.
        auto go = k.goLine(middle);
        send(p, go.first);
        waitQuiet(p);
        timeKeys(p, go.second);
        timeRepeated(p, "PgDn", k.pgDn, 50);
        timeRepeated(p, "PgUp", k.pgUp, 50);
        timeRepeated(p, "Down", k.down, 50);
        timeRepeated(p, "Up", k.up, 50);
        if (name == "peruz") {
            timeRepeated(p, "^C", "\x03", 50);
            timeRepeated(p, "^R", "\x12", 50);
        }

        // Typing ahead: Down at 30 keys a second for three seconds.
        {
            double c0 = cpuMs(p.pid);
            Clock::time_point t0 = Clock::now();
            for (int i = 0; i < 90; ++i) {
                send(p, k.down);
                Clock::time_point next = t0 + std::chrono::microseconds(33333 * (i + 1));
                while (Clock::now() < next) readSome(p, 1);
            }
            waitQuiet(p);
            report("30 keys/s cpu", {(cpuMs(p.pid) - c0) / msSince(t0, Clock::now()) * 100.0}, "%");
        }

        // End and top of the text, alternately.
        std::vector<double> ends, tops;
        timeKeys(p, k.textTop);
        for (int i = 0; i < 10; ++i) {
            ends.push_back(timeKeys(p, k.textEnd));
            tops.push_back(timeKeys(p, k.textTop));
        }
        report("end of text", ends, "ms");
        report("top of text", tops, "ms");
        if (name == "peruz") {
            ends.clear();
            tops.clear();
            for (int i = 0; i < 10; ++i) {
                ends.push_back(timeKeys(p, "\x11\x03"));
                tops.push_back(timeKeys(p, "\x11\x12"));
            }
            report("^Q^C", ends, "ms");
            report("^Q^R", tops, "ms");
        }

        // Go to a line, alternately far down and near the top.
        std::vector<double> gos;
        for (int i = 0; i < 10; ++i) {
            auto g = k.goLine(i % 2 == 0 ? goTarget : 100);
            send(p, g.first);
            waitQuiet(p);
            gos.push_back(timeKeys(p, g.second));
        }
        report("go to line", gos, "ms");

        if (name == "peruz") {
            std::vector<double> backs, marks;
            for (int i = 0; i < 10; ++i) backs.push_back(timeKeys(p, "\x11\x10"));
            report("^Q^P", backs, "ms");
            timeKeys(p, "\033[5;5~");
            timeKeys(p, "\x0b" "1");
            timeKeys(p, "\033[6;5~");
            timeKeys(p, "\x0b" "2");
            for (int i = 0; i < 10; ++i) {
                marks.push_back(timeKeys(p, "\x11" "1"));
                marks.push_back(timeKeys(p, "\x11" "2"));
            }
            report("marker jump", marks, "ms");
        }

        // Find the word on the last line from the first line, then again
        // from the first line with find-next. A found match waits for a key
        // in peruz; the Right and Left keys after it end that.
        // The time is that of the byte that put the last line on the screen.
        auto timeFind = [&](const std::string& keys) {
            waitQuiet(p, 5, 1000);
            Clock::time_point t0 = Clock::now();
            send(p, keys);
            Clock::time_point shown;
            double t = waitForText(p, "ends with quixotry", 180000, shown) ? msSince(t0, shown) : -1;
            waitQuiet(p);
            return t;
        };
        std::vector<double> finds, nexts;
        for (int i = 0; i < 3; ++i) {
            timeKeys(p, k.textTop);
            send(p, k.find.first);
            waitQuiet(p);
            finds.push_back(timeFind(k.find.second));
            if (name == "peruz") timeKeys(p, "\033OC\033OD");
            timeKeys(p, k.textTop);
            nexts.push_back(timeFind(k.findNext));
            if (name == "peruz") timeKeys(p, "\033OC\033OD");
        }
        report("find", finds, "ms");
        report("find next", nexts, "ms");

        if (name == "peruz" && lines > 1000000) {
            // The abort key in the middle of a find of a word that is not there.
            std::vector<double> aborts;
            for (int i = 0; i < 3; ++i) {
                timeKeys(p, k.textTop);
                send(p, "\x11\x06qqxqqzq\r");
                waitQuiet(p);
                send(p, "\r");
                usleep(20000);
                waitQuiet(p, 2, 1000);
                p.gotBytes = false;
                Clock::time_point t0 = Clock::now();
                send(p, "\x15");
                Clock::time_point shown;
                aborts.push_back(waitForText(p, "aborted", 5000, shown) ? msSince(t0, shown) : -1);
                send(p, "\033");
                waitQuiet(p, 300);
            }
            report("abort find", aborts, "ms");
        }
        stop(p);
    }
    return 0;
}
