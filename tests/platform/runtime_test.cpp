// Tests of the run-time: the heap arena (bump, re-use, merging, figures,
// running out, pages given back), the I/O result, the exit chain and the
// parameters.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "support/session.h"

namespace {

uint64_t offsetOf(void* p, void* base) {
    return uint64_t(static_cast<uint8_t*>(p) - static_cast<uint8_t*>(base));
}

struct HeapTest : ::testing::Test {
    void TearDown() override { heapInit(1 << 20); }
};

TEST_F(HeapTest, BumpRoundsSizesToEightBytes) {
    heapInit(4096);
    struct Case {
        uint64_t asked;
        uint64_t used;
    };
    const Case cases[] = {{1, 8}, {7, 8}, {8, 8}, {9, 16}, {17, 24}, {0, 8}, {1000, 1000}};
    void* base = heapAlloc(8);
    ASSERT_NE(base, nullptr);
    uint64_t expect = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        void* p = heapAlloc(c.asked);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(offsetOf(p, base), expect);
        expect += c.used;
        EXPECT_EQ(heapFigures().highWater, expect);
    }
    HeapFigures f = heapFigures();
    EXPECT_EQ(f.top, 4096u);
    EXPECT_EQ(f.freeRecordsLow, f.top);
    EXPECT_EQ(f.largestFree, 0u);
    EXPECT_EQ(f.freeTotal, 0u);
}

TEST_F(HeapTest, FreedBlockIsReusedBestFitAndSplit) {
    heapInit(4096);
    void* a = heapAlloc(64);
    void* sep1 = heapAlloc(8);
    void* b = heapAlloc(24);
    void* sep2 = heapAlloc(8);
    void* c = heapAlloc(40);
    void* sep3 = heapAlloc(8);
    ASSERT_TRUE(a && sep1 && b && sep2 && c && sep3);
    uint64_t mark = heapFigures().highWater;
    heapFree(a, 64);
    heapFree(b, 24);
    heapFree(c, 40);
    EXPECT_EQ(heapFigures().freeTotal, 128u);
    EXPECT_EQ(heapFigures().largestFree, 64u);

    // 20 bytes fit best in the 24-byte block, 33 in the 40-byte one.
    EXPECT_EQ(heapAlloc(20), b);
    EXPECT_EQ(heapAlloc(33), c);
    // 16 of the 64-byte block; the remaining 48 stay free after it.
    EXPECT_EQ(heapAlloc(16), a);
    HeapFigures f = heapFigures();
    EXPECT_EQ(f.largestFree, 48u);
    EXPECT_EQ(f.freeTotal, 48u);
    EXPECT_EQ(heapAlloc(48), static_cast<uint8_t*>(a) + 16);
    EXPECT_EQ(heapFigures().freeTotal, 0u);
    EXPECT_EQ(heapFigures().highWater, mark);
    // Nothing freed fits: fresh space from the mark.
    EXPECT_EQ(offsetOf(heapAlloc(8), a), mark);
}

TEST_F(HeapTest, FreedNeighboursMergeAndTheMarkFalls) {
    heapInit(4096);
    void* a = heapAlloc(16);
    void* b = heapAlloc(32);
    void* c = heapAlloc(48);
    void* d = heapAlloc(8);
    ASSERT_TRUE(a && b && c && d);
    heapFree(a, 16);
    heapFree(c, 48);
    EXPECT_EQ(heapFigures().largestFree, 48u);
    heapFree(b, 32);  // joins a and c into one block of 96
    HeapFigures f = heapFigures();
    EXPECT_EQ(f.largestFree, 96u);
    EXPECT_EQ(f.freeTotal, 96u);
    EXPECT_EQ(f.highWater, 104u);
    // The one allocation that fills the merged block proves it is whole.
    EXPECT_EQ(heapAlloc(96), a);
    heapFree(a, 96);
    // The last block touches the mark: freeing it lowers the mark through
    // the freed block below as well.
    heapFree(d, 8);
    f = heapFigures();
    EXPECT_EQ(f.highWater, 0u);
    EXPECT_EQ(f.freeTotal, 0u);
    EXPECT_EQ(f.largestFree, 0u);
}

TEST_F(HeapTest, SmallArenaRunsOutAndRecovers) {
    heapInit(100);  // usable: 96 bytes
    EXPECT_EQ(heapFigures().top, 96u);
    void* a = heapAlloc(64);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heapAlloc(40), nullptr);
    void* b = heapAlloc(32);  // exactly the rest
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heapAlloc(1), nullptr);
    EXPECT_EQ(heapAlloc(uint64_t(1) << 62), nullptr);
    heapFree(a, 64);
    EXPECT_EQ(heapAlloc(65), nullptr);
    EXPECT_EQ(heapAlloc(64), a);
    // An arena too small for one block hands out nothing.
    heapInit(4);
    EXPECT_EQ(heapFigures().top, 0u);
    EXPECT_EQ(heapAlloc(1), nullptr);
    // A second heapInit starts a new, empty arena.
    heapInit(256);
    HeapFigures f = heapFigures();
    EXPECT_EQ(f.top, 256u);
    EXPECT_EQ(f.highWater, 0u);
    EXPECT_EQ(f.freeTotal, 0u);
}

TEST_F(HeapTest, ArenaOfTheAvailableMemoryIsUsable) {
    heapInit(0);
    HeapFigures f = heapFigures();
    EXPECT_GT(f.top, uint64_t(1) << 20);
    EXPECT_EQ(f.top % 8, 0u);
    auto* p = static_cast<uint8_t*>(heapAlloc(1 << 20));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x20, 1 << 20);
    heapFree(p, 1 << 20);
    EXPECT_EQ(heapFigures().highWater, 0u);
}

// The pages handed out and given back above the mark stop being resident.
TEST_F(HeapTest, PagesAboveTheMarkAreGivenBack) {
    const uint64_t size = 16u << 20;
    heapInit(64u << 20);
    auto* p = static_cast<uint8_t*>(heapAlloc(size));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, size);
    long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> residency(size / uint64_t(page));
    auto residentPages = [&] {
        EXPECT_EQ(mincore(p, size, residency.data()), 0);
        size_t n = 0;
        for (unsigned char r : residency) n += r & 1;
        return n;
    };
    EXPECT_EQ(residentPages(), residency.size());
    heapFree(p, size);
    EXPECT_LT(residentPages(), residency.size() / 16);
    // Memory handed out again reads as written by its new owner.
    auto* q = static_cast<uint8_t*>(heapAlloc(size));
    ASSERT_EQ(q, p);
    q[size - 1] = 7;
    EXPECT_EQ(q[size - 1], 7);
}

// A big text is read block by block while pages are asked for ahead of the
// high-water mark beside it: what was written stays as written, and once
// everything is freed the pages go back, also those asked for ahead (the
// heap keeps at most the last 4 MB it gave up, below its release step). Three
// arenas in turn, each released while the requests may still be running.
TEST_F(HeapTest, PagesAskedForAheadKeepWhatIsWrittenAndGoBack) {
    const uint64_t block = 1000;
    const uint64_t blocks = 24000;  // about 23 MB: many chunks of fresh pages
    long page = sysconf(_SC_PAGESIZE);
    for (int arena = 0; arena < 3; ++arena) {
        heapInit(64u << 20);
        std::vector<uint8_t*> got;
        for (uint64_t i = 0; i < blocks; ++i) {
            auto* b = static_cast<uint8_t*>(heapAlloc(block));
            ASSERT_NE(b, nullptr);
            std::memset(b, static_cast<int>(i % 251), block);
            got.push_back(b);
        }
        for (uint64_t i = 0; i < blocks; i += 97)
            ASSERT_EQ(got[i][block - 1], static_cast<uint8_t>(i % 251)) << "block " << i;
        uint8_t* start = got.front();
        const uint64_t span = (32u << 20);
        for (uint64_t i = blocks; i-- > 0;) heapFree(got[i], block);
        std::vector<unsigned char> residency(span / uint64_t(page));
        ASSERT_EQ(mincore(start, span, residency.data()), 0);
        size_t resident = 0;
        for (unsigned char r : residency) resident += r & 1;
        EXPECT_LE(resident, (4u << 20) / uint64_t(page)) << "arena " << arena;
    }
}

// Once a text stops growing the pages asked for ahead go back, and a line
// added later does not bring them back.
TEST_F(HeapTest, SettlingGivesBackThePagesAskedForAhead) {
    heapInit(64u << 20);
    auto* start = static_cast<uint8_t*>(heapAlloc(1000));
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 12000; ++i) std::memset(heapAlloc(1000), 1, 1000);
    heapSettle();
    ASSERT_NE(heapAlloc(8192), nullptr);  // past the last page kept
    // Pages asked for ahead would be there by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long page = sysconf(_SC_PAGESIZE);
    const uint64_t mark = heapFigures().highWater;
    const uint64_t from = ((mark >> 21) + 1) << 21;  // past the chunk the mark is in
    const uint64_t span = 8u << 20;
    std::vector<unsigned char> residency(span / uint64_t(page));
    ASSERT_EQ(mincore(start + from, span, residency.data()), 0);
    size_t resident = 0;
    for (unsigned char r : residency) resident += r & 1;
    EXPECT_EQ(resident, 0u);
}

// The file reader allocates a record and a buffer per line, and texts are
// freed in either order; the figures stay exact through every path.
TEST_F(HeapTest, ManySmallBlocksAreAccountedExactly) {
    const uint64_t lines = 50000;
    heapInit(256u << 20);
    std::vector<void*> blocks;
    for (uint64_t i = 0; i < lines; ++i) {
        HeapFigures f = heapFigures();
        ASSERT_GT(f.top - f.highWater, 64u);
        blocks.push_back(heapAlloc(16));
        blocks.push_back(heapAlloc(40));
    }
    void* guard = heapAlloc(8);
    EXPECT_EQ(heapFigures().highWater, lines * 56 + 8);
    for (size_t i = 0; i < blocks.size(); i += 2) heapFree(blocks[i], 16);
    EXPECT_EQ(heapFigures().freeTotal, lines * 16);
    EXPECT_EQ(heapFigures().largestFree, 16u);
    for (size_t i = blocks.size() - 1; i < blocks.size(); i -= 2) heapFree(blocks[i], 40);
    EXPECT_EQ(heapFigures().freeTotal, lines * 56);
    EXPECT_EQ(heapFigures().largestFree, lines * 56);

    // Handed out again from the one merged block, in the same places.
    for (uint64_t i = 0; i < lines; ++i) {
        ASSERT_EQ(heapAlloc(16), blocks[2 * i]);
        ASSERT_EQ(heapAlloc(40), blocks[2 * i + 1]);
    }
    EXPECT_EQ(heapFigures().freeTotal, 0u);
    for (size_t i = blocks.size(); i > 0; --i) heapFree(blocks[i - 1], (i % 2) != 0 ? 16 : 40);
    EXPECT_EQ(heapFigures().largestFree, lines * 56);
    heapFree(guard, 8);
    HeapFigures f = heapFigures();
    EXPECT_EQ(f.highWater, 0u);
    EXPECT_EQ(f.freeTotal, 0u);
    EXPECT_EQ(f.largestFree, 0u);
}

// The room a memory cgroup leaves, from a cgroup tree written by hand: the
// smallest limit less usage (file pages not counted) from the process's
// cgroup up to the top, in either version of the file system.
TEST(CgroupRoom, SmallestRoomAlongThePath) {
    struct Group {
        std::string dir;  // under the root
        std::string limit, usage, stat;
    };
    struct Case {
        const char* name;
        std::string procSelfCgroup;
        std::vector<Group> groups;
        uint64_t room;
    };
    const uint64_t MB = 1 << 20;
    const std::string mb100 = std::to_string(100 * MB);
    const std::string mb40 = std::to_string(40 * MB);
    const std::string mb30 = std::to_string(30 * MB);
    const Case cases[] = {
        {"v2 leaf limit", "0::/user/app\n",
         {{"user/app", mb100, mb40,
           "anon 1\nactive_file " + std::to_string(10 * MB) + "\ninactive_file " + std::to_string(10 * MB) + "\n"}},
         80 * MB},
        {"v2 parent is tighter", "0::/user/app\n",
         {{"user", mb40, mb30, ""}, {"user/app", mb100, std::to_string(20 * MB), ""}}, 10 * MB},
        {"v2 max is no limit", "0::/user/app\n", {{"user/app", "max", mb30, ""}}, UINT64_MAX},
        {"v2 in the hybrid layout", "0::/app\n", {{"unified/app", mb100, mb30, ""}}, 70 * MB},
        {"v1 memory controller", "4:memory:/svc/job\n3:cpu:/svc\n",
         {{"memory/svc/job", mb100, mb40,
           "cache 5\ninactive_file 3\ntotal_inactive_file " + std::to_string(10 * MB) + "\ntotal_shmem 9\n"}},
         70 * MB},
        {"v1 with several controllers", "4:cpuacct,memory:/job\n", {{"memory/job", mb40, mb30, ""}}, 10 * MB},
        {"usage past the limit", "0::/app\n", {{"app", mb30, mb40, ""}}, 0},
        {"own cgroup mounted as the root", "0::/far/away\n", {{"", mb100, mb40, ""}}, 60 * MB},
        {"no memory controller", "3:cpu:/x\n", {}, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        for (const Group& g : c.groups) {
            std::string prefix = g.dir.empty() ? "" : g.dir + "/";
            bool v1 = g.dir.rfind("memory", 0) == 0;
            std::filesystem::create_directories(root.path + "/" + g.dir);
            root.write(prefix + (v1 ? "memory.limit_in_bytes" : "memory.max"), g.limit + "\n");
            root.write(prefix + (v1 ? "memory.usage_in_bytes" : "memory.current"), g.usage + "\n");
            root.write(prefix + "memory.stat", g.stat);
        }
        EXPECT_EQ(cgroupMemoryRoom(c.procSelfCgroup, root.path), c.room);
    }
}

TEST(IoResult, TakingItResetsIt) {
    runtimeSetIoResult(5);
    EXPECT_EQ(runtimeTakeIoResult(), 5);
    EXPECT_EQ(runtimeTakeIoResult(), 0);
}

// ---- Exit chain ----

std::string exitTrail;
ExitProc savedA = nullptr;
ExitProc savedB = nullptr;

void exitA() {
    exitTrail += "A";
    exitProc = savedA;
}
void exitLate() { exitTrail += "L"; }
void exitB() {
    exitTrail += "B";
    exitProc = savedB;
}
void exitInstallsLate() {
    exitTrail += "I";
    exitProc = exitLate;  // a handler may leave a new head of its own
}

TEST(ExitChain, LastRegisteredRunsFirst) {
    exitTrail.clear();
    exitProc = exitInstallsLate;
    savedA = exitProc;
    exitProc = exitA;
    savedB = exitProc;
    exitProc = exitB;
    runtimeRunExitChain();
    EXPECT_EQ(exitTrail, "BAIL");
    EXPECT_EQ(exitProc, nullptr);
    runtimeRunExitChain();
    EXPECT_EQ(exitTrail, "BAIL");
}

void exitSaysBye() { std::fputs("bye\n", stderr); }

TEST(ExitChainDeathTest, FatalReportsRunsTheChainAndExitsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            exitProc = exitSaysBye;
            runtimeFatal("out of memory");
        },
        ::testing::ExitedWithCode(1), "^peruz: out of memory\nbye\n$");
}

TEST(Parameters, AsTheShellGaveThem) {
    runtimeSetParameters({"a.txt", "B C", ""});
    EXPECT_EQ(paramCount(), 3);
    EXPECT_EQ(paramStr(1), "a.txt");
    EXPECT_EQ(paramStr(2), "B C");
    EXPECT_EQ(paramStr(3), "");
    EXPECT_EQ(paramStr(0), "");
    EXPECT_EQ(paramStr(4), "");
    runtimeSetParameters({});
    EXPECT_EQ(paramCount(), 0);
}

}  // namespace
