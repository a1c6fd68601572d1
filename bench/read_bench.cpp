// Reading benchmark: the program's start-up on the scripted console with the
// real heap, then one file opened through the open-file command keys (^O^A,
// the name, Enter) exactly as a user would, timed from the first key to the
// moment the main loop is idle again. Prints the time and the process's
// resident memory.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/runtime.h"
#include "screen/screen.h"
#include "shell/startup.h"
#include "state/global_state.h"
#include "support/script_console.h"
#include "text/line_store.h"

namespace {

// A "VmRSS:   1234 kB" style figure from /proc/self/status, in kB.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::filesystem::path file = std::filesystem::absolute(argv[1]);
    if (!std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "peruz_read_bench: no file %s\n", file.c_str());
        return 2;
    }
    // The file's folder becomes drive D:, so the typed name stays short
    // whatever the host path.
    std::string name = file.filename().string();

    try {
        scriptStart(ScriptOptions{});
        heapInit(0);  // the real heap: the memory available to the process
        dosAttachDrive('D', file.parent_path().string());
        setBuildScreenRows(25);
        runtimeSetParameters({});
        startUp();
        runMainLoop();  // the start-up window NONAME, then idle

        std::string keys = std::string("\x0f\x01") + "D:\\" + name + "\r";
        auto t0 = std::chrono::steady_clock::now();
        scriptKeys(keys);
        runMainLoop();
        auto t1 = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(t1 - t0).count();

        GlobalState& g = globalState;
        std::string status = screenRowText(g.currentWindow->firstRow);
        std::string message = screenRowText(1);
        while (!message.empty() && message.back() == ' ') message.pop_back();
        std::printf("file %s (%llu bytes)\n", name.c_str(),
                    static_cast<unsigned long long>(std::filesystem::file_size(file)));
        std::printf("status %s\n", status.c_str());
        std::printf("first row %s\n", screenRowText(g.currentWindow->firstTextRow).c_str());
        uint64_t lines = 0;
        for (LineDesc* l = g.currentWindow->topLine ? firstLine(g.currentWindow->topLine) : nullptr; l; l = nextLine(l)) ++lines;
        std::printf("lines %llu\n", static_cast<unsigned long long>(lines));
        if (!message.empty()) std::printf("message %s\n", message.c_str());
        std::printf("seconds %.3f\n", seconds);
        std::printf("rss_kb %ld\n", statusKb("VmRSS"));
        std::printf("hwm_kb %ld\n", statusKb("VmHWM"));
        if (g.currentWindow->fileName.find("NONAME") != std::string::npos) {
            std::fprintf(stderr, "peruz_read_bench: the file was not opened\n");
            return 1;
        }
    } catch (const ScriptStarved& e) {
        std::fprintf(stderr, "peruz_read_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
