// The long random runs: `peruz_random --seconds N` runs fresh seeds until
// the time is up, `--seed S [--commands K]` runs one seed again, and
// `--replay FILE` replays a key log that a failing run printed. The exit
// code is 1 after a failure, whose report goes to standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "random/random_driver.h"

namespace {

void usage() {
    std::fputs("usage: peruz_random [--seconds N] [--commands K]\n"
               "       peruz_random --seed S [--commands K]\n"
               "       peruz_random --replay FILE\n",
               stderr);
}

// Turns a result into the exit code, so the three modes of main fail alike; a good run prints
// nothing here and leaves the closing line to the caller.
int report(const RandomRunResult& r) {
    if (r.ok) return 0;
    std::fputs(r.report.c_str(), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    long seconds = 60;
    int commands = 3000;
    bool oneSeed = false;
    uint64_t seed = 0;
    std::string replay;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value falls through to the usage text and exit code 2,
        // which also keeps ++i below argc.
        bool hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue) {
            seconds = std::atol(argv[++i]);
        } else if (a == "--commands" && hasValue) {
            commands = std::atoi(argv[++i]);
        } else if (a == "--seed" && hasValue) {
            oneSeed = true;
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--replay" && hasValue) {
            replay = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    const std::string here = std::filesystem::current_path().string();
    // A replay wins over --seed when both are given, and takes neither the command count nor the
    // time limit.
    if (!replay.empty()) {
        // Binary mode, so that no line-end translation changes the bytes of the log.
        std::ifstream in(replay, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "peruz_random: cannot read %s\n", replay.c_str());
            return 2;
        }
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int rc = report(replayKeyLog(log));
        if (rc == 0) std::puts("the key log replays without a fault");
        return rc;
    }
    // A flag of its own marks the mode, since 0 is a seed that can be asked for.
    if (oneSeed) {
        RandomRunOptions o;
        o.seed = seed;
        o.commands = commands;
        o.failureFolder = here;
        int rc = report(runRandomUse(o));
        if (rc == 0) std::printf("seed %llu: %d commands without a fault\n", static_cast<unsigned long long>(seed), commands);
        return rc;
    }

    // Fresh seeds until the time is up.
    std::random_device device;
    // Two draws fill the upper and lower 32 bits; the clock is mixed in because the standard lets
    // random_device give the same numbers on each start.
    std::mt19937_64 seeds((uint64_t{device()} << 32) ^ device() ^
                          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    RandomRunStats total;
    long runs = 0;
    // The clock is read between runs only, so a seed begun before the end is finished and the
    // total time can run over.
    while (std::chrono::steady_clock::now() < end) {
        RandomRunOptions o;
        o.seed = seeds() >> 1;
        o.commands = commands;
        o.failureFolder = here;
        RandomRunResult r = runRandomUse(o);
        if (!r.ok) return report(r);
        total.add(r.stats);
        ++runs;
    }
    std::printf("%ld seeds, %ld commands, %ld keys, %ld program starts, %ld x Insufficient memory, %ld other errors: "
                "no fault\n",
                runs, total.commands, total.keys, total.sessions, total.insufficientMemory, total.otherErrors);
    return 0;
}
