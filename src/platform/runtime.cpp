// The run-time: the heap arena and its accounting, the I/O result of the last
// file operation, the exit chain and the program's parameters.
//
// The heap is one arena reserved as virtual memory at heapInit, so pages that
// were never handed out cost nothing. Blocks carry no headers (the caller gives
// the size back on free); the records of freed blocks live outside the arena,
// in two ordered maps: by address for merging with neighbours, by size for
// best fit and for the largest freed block.

#include "platform/runtime.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "platform/console.h"

// ==== Heap arena ====

namespace {

struct HeapArena {
    bool ready = false;          // heapInit has run (the arena may still be empty)
    uint8_t* base = nullptr;     // start of the reservation
    uint64_t mappedBytes = 0;    // length of the reservation (whole pages)
    uint64_t top = 0;            // usable size of the arena
    uint64_t highWater = 0;      // first never-used byte
    uint64_t touchedMark = 0;    // highest high-water mark since pages were last given back
    uint64_t populatedMark = 0;  // pages below this were asked for ahead of use
    bool aheadPaused = false;    // growth stopped (heapSettle): the next chunk is asked for alone
    uint64_t freeTotal = 0;      // sum of the freed blocks
    std::map<uint64_t, uint64_t> freeByOffset;          // offset -> size
    std::set<std::pair<uint64_t, uint64_t>> freeBySize;  // (size, offset)
};

HeapArena heap;

#ifndef PERUZ_EXACT_HEAP
#define PERUZ_EXACT_HEAP 0
#endif

#if PERUZ_EXACT_HEAP
// The checking heap of sanitizer runs: every block handed out is also an
// allocation of its own, of exactly the size asked for, so that the
// sanitizer sees a write past the end of one line's buffer, which inside
// the arena would land on the next block unseen. The arena keeps the
// accounting as it always does (an offset per block), so hasRoom and
// freeMemory answer exactly as without the switch.
struct ExactBlock {
    uint64_t offset;  // the block's place in the arena's accounting
    uint64_t bytes;   // the size handed out
};
// Never destroyed, like the arena: blocks still handed out at exit stay
// reachable through it, as they stay inside the arena.
std::unordered_map<void*, ExactBlock>& exactBlocks = *new std::unordered_map<void*, ExactBlock>;
// The other way round, for links: arena offset -> the block of its own.
std::unordered_map<uint64_t, void*>& exactByOffset = *new std::unordered_map<uint64_t, void*>;

[[noreturn]] void exactHeapFault(const char* what, uint64_t given, uint64_t handedOut) {
    std::fprintf(stderr, "peruz heap: %s (size given back %llu, handed out %llu)\n", what,
                 static_cast<unsigned long long>(given), static_cast<unsigned long long>(handedOut));
    std::abort();
}

void releaseExactBlocks() {
    for (auto& [block, info] : exactBlocks) std::free(block);
    exactBlocks.clear();
    exactByOffset.clear();
}
#endif

// Pages above the high-water mark are given back to the host once this much
// lies between the mark and the highest point reached.
constexpr uint64_t ReleaseThreshold = 4u << 20;

// Fresh space is asked of the host this much at a time ahead of use: one
// call instead of a page fault for every 4 KB while a big text is read.
constexpr uint64_t PopulateChunk = 2u << 20;

uint64_t roundUp8(uint64_t bytes) {
    if (bytes == 0) return 8;
    return (bytes + 7) & ~uint64_t(7);
}

uint64_t pageSize() {
    static const uint64_t size = [] {
        long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? uint64_t(s) : uint64_t(4096);
    }();
    return size;
}

// MemAvailable from /proc/meminfo in bytes; 0 when unknown.
uint64_t hostAvailableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemAvailable:") return value * 1024;
    }
    long pages = sysconf(_SC_AVPHYS_PAGES);
    if (pages > 0) return uint64_t(pages) * pageSize();
    return 0;
}

// A figure in kB from /proc/self/status ("VmData:   1234 kB"), in bytes;
// 0 when unknown.
uint64_t processStatusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        uint64_t value = 0;
        if (key == field + ":" && in >> value) return value * 1024;
        std::getline(in, key);
    }
    return 0;
}

// The room a limit leaves beside what is in use.
uint64_t roomUnder(uint64_t limit, uint64_t used) {
    return limit > used ? limit - used : 0;
}

// What the C library (the freed-block records among it), the terminal
// library and the stack may still need beside the arena: a quarter of the
// memory there is, at least 8 MB and at most 32 MB, but never more than
// half of it.
uint64_t hostRoom(uint64_t avail) {
    constexpr uint64_t least = uint64_t(8) << 20;
    constexpr uint64_t most = uint64_t(32) << 20;
    return std::min(std::clamp(avail / 4, least, most), avail / 2);
}

// The memory available to the process: the smallest of the host's available
// memory, the room under the address-space and data limits, and the room
// its memory cgroup leaves; less the host room the arena must not take.
uint64_t processAvailableMemory() {
    uint64_t avail = hostAvailableMemory();
    if (avail == 0) avail = uint64_t(256) << 20;
    rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        avail = std::min(avail, roomUnder(lim.rlim_cur, processStatusBytes("VmSize")));
    if (getrlimit(RLIMIT_DATA, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        avail = std::min(avail, roomUnder(lim.rlim_cur, processStatusBytes("VmData")));
    std::ifstream in("/proc/self/cgroup");
    std::string cgroups((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    avail = std::min(avail, cgroupMemoryRoom(cgroups, "/sys/fs/cgroup"));
    return avail - std::min(avail, hostRoom(avail));
}

// ---- Memory cgroups ----

// The first number in a file; false when there is none ("max", no file).
bool readNumber(const std::string& path, uint64_t& value) {
    std::ifstream in(path);
    return static_cast<bool>(in >> value);
}

// The value of a "key value" line of a memory.stat file; 0 when absent.
uint64_t statValue(const std::string& path, const std::string& wanted) {
    std::ifstream in(path);
    std::string key;
    uint64_t value = 0;
    while (in >> key >> value)
        if (key == wanted) return value;
    return 0;
}

bool isFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files of one cgroup version: the limit, the usage, and the counters
// of the file pages in it, which the host takes back before it runs out
// (tmpfs and shared memory, kept apart from them, count as used).
struct CgroupFiles {
    const char* limit;
    const char* usage;
    const char* activeFile;
    const char* inactiveFile;
};
constexpr CgroupFiles CgroupV1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_active_file",
                               "total_inactive_file"};
constexpr CgroupFiles CgroupV2{"memory.max", "memory.current", "active_file", "inactive_file"};

// The smallest room over the cgroup at base + path and those above it up to
// base. A path not under base (the cgroup itself mounted at base, as in a
// container) is taken as base alone.
uint64_t roomAlongPath(const std::string& base, std::string path, const CgroupFiles& files) {
    if (!isFolder(base + path)) path.clear();
    uint64_t room = UINT64_MAX;
    for (;;) {
        std::string dir = base + path;
        uint64_t limit = 0;
        uint64_t usage = 0;
        if (readNumber(dir + "/" + files.limit, limit) && readNumber(dir + "/" + files.usage, usage)) {
            uint64_t reclaimable = statValue(dir + "/memory.stat", files.activeFile) +
                                   statValue(dir + "/memory.stat", files.inactiveFile);
            room = std::min(room, roomUnder(limit, usage - std::min(usage, reclaimable)));
        }
        size_t slash = path.find_last_of('/');
        if (path.empty() || slash == std::string::npos) break;
        path.resize(slash);
    }
    return room;
}

}  // namespace

uint64_t cgroupMemoryRoom(const std::string& procSelfCgroup, const std::string& cgroupRoot) {
    uint64_t room = UINT64_MAX;
    std::istringstream lines(procSelfCgroup);
    std::string line;
    while (std::getline(lines, line)) {
        // "hierarchy:controllers:path"
        size_t first = line.find(':');
        size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        std::string path = line.substr(second + 1);
        if (path == "/") path.clear();
        if (line.compare(0, first, "0") == 0 && controllers == ",,") {
            std::string base = isFolder(cgroupRoot + "/unified") ? cgroupRoot + "/unified" : cgroupRoot;
            room = std::min(room, roomAlongPath(base, path, CgroupV2));
        } else if (controllers.find(",memory,") != std::string::npos) {
            room = std::min(room, roomAlongPath(cgroupRoot + "/memory", path, CgroupV1));
        }
    }
    return room;
}

namespace {

void holdPageHelper(uint8_t* base, uint64_t from);

void heapRelease() {
    holdPageHelper(nullptr, 0);
    if (heap.base != nullptr) munmap(heap.base, heap.mappedBytes);
    heap = HeapArena{};
#if PERUZ_EXACT_HEAP
    releaseExactBlocks();
#endif
}

void removeFree(std::map<uint64_t, uint64_t>::iterator it) {
    heap.freeBySize.erase({it->second, it->first});
    heap.freeTotal -= it->second;
    heap.freeByOffset.erase(it);
}

void addFree(uint64_t offset, uint64_t size) {
    heap.freeByOffset.emplace(offset, size);
    heap.freeBySize.emplace(size, offset);
    heap.freeTotal += size;
}

// Grows or shrinks a freed block that keeps its start.
void resizeFree(std::map<uint64_t, uint64_t>::iterator it, uint64_t newSize) {
    auto node = heap.freeBySize.extract({it->second, it->first});
    node.value().first = newSize;
    heap.freeBySize.insert(std::move(node));
    heap.freeTotal = heap.freeTotal - it->second + newSize;
    it->second = newSize;
}

// ==== Pages asked for ahead ====

// Every fresh page costs the host a fault and a page of zeroing. While a
// big text is read a helper thread asks for the pages a little ahead of the
// high-water mark, so that the zeroing runs on a second processor beside
// the reading (two threads: one alone zeroes about as fast as a text is
// read); the heap itself stays single-threaded, and a page no helper has
// reached yet is simply faulted in on use. With one processor the pages are
// asked for in line, a chunk at a time.
constexpr int PageHelperThreads = 2;
struct PageHelper {
    std::mutex lock;
    std::condition_variable wake;   // there is work, or the arena changes
    std::condition_variable idle;   // a request ended
    bool started = false;
    int busy = 0;                   // requests with the host, the lock not held
    uint8_t* base = nullptr;        // the arena the requests are for
    uint64_t doneTo = 0;            // pages below this were asked for or are being asked for
    uint64_t wantTo = 0;            // pages below this are wanted
};
// Never destroyed: the detached thread may still wait on it at exit.
PageHelper& pageHelper = *new PageHelper;

// Pages kept asked for above the high-water mark while it rises.
constexpr uint64_t PopulateAheadBytes = 4 * PopulateChunk;

void pageHelperLoop() {
    PageHelper& h = pageHelper;
    std::unique_lock<std::mutex> held(h.lock);
    for (;;) {
        h.wake.wait(held, [&] { return h.base != nullptr && h.doneTo < h.wantTo; });
        uint8_t* base = h.base;
        uint64_t from = h.doneTo;
        uint64_t to = std::min(h.wantTo, from + PopulateChunk);
        h.doneTo = to;
        ++h.busy;
        held.unlock();
        madvise(base + from, to - from, MADV_POPULATE_WRITE);
        held.lock();
        --h.busy;
        h.idle.notify_all();
    }
}

// Starts the helper once, with every signal blocked in it so that signals
// reach the main thread alone. False when there is no second processor or
// no thread could be made.
bool startPageHelper() {
    PageHelper& h = pageHelper;
    if (h.started) return true;
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2) return false;
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        for (int i = 0; i < PageHelperThreads; ++i) {
            std::thread(pageHelperLoop).detach();
            h.started = true;
        }
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return h.started;
}

// Stops the helper's requests at offset `from` of the arena (all of them
// when base changes too) and waits for a request under way to end.
void holdPageHelper(uint8_t* base, uint64_t from) {
    PageHelper& h = pageHelper;
    if (!h.started) return;
    std::unique_lock<std::mutex> held(h.lock);
    h.idle.wait(held, [&] { return h.busy == 0; });
    h.base = base;
    h.doneTo = std::min(h.doneTo, from);
    h.wantTo = std::min(h.wantTo, from);
}

// Gives the pages between the high-water mark and the highest point reached
// back to the host once that range is large, so resident memory falls.
void releasePagesAboveMark(uint64_t threshold = ReleaseThreshold) {
    if (heap.touchedMark < heap.highWater + threshold) return;
    uint64_t from = (heap.highWater + pageSize() - 1) & ~(pageSize() - 1);
    uint64_t to = heap.touchedMark & ~(pageSize() - 1);
    holdPageHelper(heap.base, from);
    if (to > from) madvise(heap.base + from, to - from, MADV_DONTNEED);
    heap.touchedMark = heap.highWater;
    if (heap.populatedMark > from) heap.populatedMark = from;
}

// Asks for the pages above the high-water mark ahead of use: up to the end
// of the chunk it is in, and with the helper some chunks more. Hosts
// without the request simply fault the pages in on use.
void populateAhead() {
#if PERUZ_EXACT_HEAP
    return;  // the arena's pages are never written: the blocks live elsewhere
#endif
    uint64_t from = heap.populatedMark > heap.highWater ? heap.populatedMark : heap.highWater & ~(PopulateChunk - 1);
    uint64_t to = (heap.highWater + PopulateChunk) & ~(PopulateChunk - 1);
    // The first chunk is asked for in line: a small text needs no thread.
    // So is the next one once growth has stopped, so that a line or two
    // added later take no pages ahead with them.
    if (heap.highWater >= PopulateChunk && !heap.aheadPaused && startPageHelper()) {
        uint64_t ahead = std::min(to + PopulateAheadBytes, heap.mappedBytes);
        PageHelper& h = pageHelper;
        {
            std::lock_guard<std::mutex> held(h.lock);
            if (h.base != heap.base) {
                h.base = heap.base;
                h.doneTo = h.wantTo = from;
            }
            if (h.doneTo < from) h.doneTo = from;
            h.wantTo = std::max(h.wantTo, ahead);
        }
        h.wake.notify_all();
        heap.populatedMark = std::min(to, heap.mappedBytes);
        if (ahead > heap.touchedMark) heap.touchedMark = ahead;
        return;
    }
    if (to > heap.mappedBytes) to = heap.mappedBytes;
    if (to > from) madvise(heap.base + from, to - from, MADV_POPULATE_WRITE);
    heap.populatedMark = to;
    heap.aheadPaused = false;
    if (to > heap.touchedMark) heap.touchedMark = to;
}

}  // namespace

void heapInit(uint64_t arenaBytes) {
    heapRelease();
    heap.ready = true;
    uint64_t want = arenaBytes != 0 ? arenaBytes : processAvailableMemory();
    want = std::min(want, HeapLinkReach);
    want &= ~uint64_t(7);
    // The reservation may still be refused (strict overcommit, address-space
    // limits): halve it until the host accepts it.
    while (want >= 8) {
        uint64_t mapped = (want + pageSize() - 1) & ~(pageSize() - 1);
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            // Large pages, where the host gives them on request, spare a
            // page fault and a page of zeroing for every 4 KB a big text
            // fills; without them nothing changes but the speed.
            madvise(p, mapped, MADV_HUGEPAGE);
            heap.base = static_cast<uint8_t*>(p);
#if !PERUZ_EXACT_HEAP
            heapLinkOrigin = reinterpret_cast<uintptr_t>(p) - 8;
#endif
            heap.mappedBytes = mapped;
            heap.top = want;
            return;
        }
        if (arenaBytes != 0 && want < (uint64_t(1) << 20)) break;
        want = (want / 2) & ~uint64_t(7);
    }
}

namespace {

void* arenaAlloc(uint64_t bytes) {
    if (heap.base == nullptr || bytes > heap.top) return nullptr;
    uint64_t size = roundUp8(bytes);
    if (!heap.freeBySize.empty()) {
        auto fit = heap.freeBySize.lower_bound({size, 0});
        if (fit != heap.freeBySize.end()) {
            uint64_t offset = fit->second;
            uint64_t rest = fit->first - size;
            auto it = heap.freeByOffset.find(offset);
            if (rest == 0) {
                removeFree(it);
            } else {
                // The block is split: what is left keeps its records, moved
                // to start after the part handed out.
                auto sizeNode = heap.freeBySize.extract(fit);
                sizeNode.value() = {rest, offset + size};
                heap.freeBySize.insert(std::move(sizeNode));
                auto hint = std::next(it);
                auto node = heap.freeByOffset.extract(it);
                node.key() = offset + size;
                node.mapped() = rest;
                heap.freeByOffset.insert(hint, std::move(node));
                heap.freeTotal -= size;
            }
            return heap.base + offset;
        }
    }
    if (size > heap.top - heap.highWater) return nullptr;
    uint64_t offset = heap.highWater;
    heap.highWater += size;
    if (heap.highWater > heap.touchedMark) heap.touchedMark = heap.highWater;
    if (heap.highWater > heap.populatedMark) populateAhead();
    return heap.base + offset;
}

void arenaFree(void* block, uint64_t bytes) {
    if (block == nullptr || heap.base == nullptr) return;
    uint8_t* p = static_cast<uint8_t*>(block);
    if (p < heap.base || p >= heap.base + heap.highWater) return;
    uint64_t offset = uint64_t(p - heap.base);
    uint64_t size = roundUp8(bytes);
    if ((offset & 7) != 0 || size > heap.highWater - offset) return;

    // Merge with the freed neighbours on either side. A block that overlaps
    // one already free is a caller fault; it is ignored rather than let it
    // corrupt the records. The records are changed in place where they can
    // be: freeing a text returns its blocks in address order, each one
    // joining the block before it.
    auto next = heap.freeByOffset.lower_bound(offset);
    if (next != heap.freeByOffset.end() && next->first < offset + size) return;
    auto prev = heap.freeByOffset.end();
    if (next != heap.freeByOffset.begin()) {
        prev = std::prev(next);
        if (prev->first + prev->second > offset) return;
        if (prev->first + prev->second != offset) prev = heap.freeByOffset.end();
    }
    bool joinsNext = next != heap.freeByOffset.end() && next->first == offset + size;
    uint64_t end = offset + size;
    if (joinsNext) end += next->second;

    if (end == heap.highWater) {
        // The freed range reaches the mark: the mark falls to its start.
        if (prev != heap.freeByOffset.end()) {
            offset = prev->first;
            removeFree(prev);
        }
        heap.highWater = offset;
        releasePagesAboveMark();
        return;
    }

    if (prev != heap.freeByOffset.end()) {
        uint64_t grown = prev->second + size + (joinsNext ? next->second : 0);
        if (joinsNext) removeFree(next);
        resizeFree(prev, grown);
    } else if (joinsNext) {
        // The block after grows downward: its key changes, its place in the
        // address order does not.
        uint64_t grown = next->second + size;
        auto hint = std::next(next);
        heap.freeBySize.erase({next->second, next->first});
        auto node = heap.freeByOffset.extract(next);
        node.key() = offset;
        node.mapped() = grown;
        heap.freeByOffset.insert(hint, std::move(node));
        heap.freeBySize.emplace(grown, offset);
        heap.freeTotal += size;
    } else {
        addFree(offset, size);
    }
}

}  // namespace

namespace {

#if PERUZ_EXACT_HEAP
// The allocation of its own for the bytes at this place of the arena.
void* exactBlockAt(void* arenaBlock, uint64_t bytes) {
    void* exact = std::malloc(bytes != 0 ? bytes : 1);
    if (exact != nullptr) {
        uint64_t offset = uint64_t(static_cast<uint8_t*>(arenaBlock) - heap.base);
        exactBlocks.emplace(exact, ExactBlock{offset, bytes});
        exactByOffset[offset] = exact;
    }
    return exact;
}
#endif

}  // namespace

void* heapAlloc(uint64_t bytes) {
    if (!heap.ready) heapInit(0);
    void* block = arenaAlloc(bytes);
#if PERUZ_EXACT_HEAP
    if (block == nullptr) return nullptr;
    void* exact = exactBlockAt(block, bytes);
    if (exact == nullptr) arenaFree(block, bytes);
    return exact;
#else
    return block;
#endif
}

bool heapAllocJoined(uint64_t firstBytes, uint64_t secondBytes, void*& first, void*& second) {
    if (!heap.ready) heapInit(0);
    first = second = nullptr;
    uint64_t head = roundUp8(firstBytes);
    uint8_t* block = static_cast<uint8_t*>(arenaAlloc(head + roundUp8(secondBytes)));
    if (block == nullptr) return false;
#if PERUZ_EXACT_HEAP
    first = exactBlockAt(block, firstBytes);
    second = first != nullptr ? exactBlockAt(block + head, secondBytes) : nullptr;
    if (second == nullptr) {
        if (first != nullptr) {
            exactByOffset.erase(exactBlocks.at(first).offset);
            exactBlocks.erase(first);
            std::free(first);
            first = nullptr;
        }
        arenaFree(block, head + roundUp8(secondBytes));
        return false;
    }
#else
    first = block;
    second = block + head;
#endif
    return true;
}

void heapFree(void* block, uint64_t bytes) {
#if PERUZ_EXACT_HEAP
    if (block == nullptr) return;
    auto it = exactBlocks.find(block);
    if (it == exactBlocks.end()) exactHeapFault("a block that was never handed out is freed", bytes, 0);
    if (it->second.bytes != bytes) exactHeapFault("a block is freed with another size", bytes, it->second.bytes);
    arenaFree(heap.base + it->second.offset, bytes);
    exactByOffset.erase(it->second.offset);
    exactBlocks.erase(it);
    std::free(block);
#else
    arenaFree(block, bytes);
#endif
}

uint64_t heapBlockSize(uint64_t bytes) { return roundUp8(bytes); }

void heapSettle() {
    if (heap.base == nullptr) return;
    releasePagesAboveMark(1);
    heap.aheadPaused = true;
}

#if PERUZ_EXACT_HEAP
uint32_t heapLinkOf(const void* block) {
    if (block == nullptr) return 0;
    auto it = exactBlocks.find(const_cast<void*>(block));
    if (it == exactBlocks.end()) exactHeapFault("a link is asked for a block that was never handed out", 0, 0);
    return static_cast<uint32_t>(it->second.offset / 8 + 1);
}

void* heapAtLink(uint32_t link) {
    if (link == 0) return nullptr;
    auto it = exactByOffset.find((uint64_t(link) - 1) * 8);
    if (it == exactByOffset.end()) exactHeapFault("a link names no block handed out", 0, 0);
    return it->second;
}
#else
uintptr_t heapLinkOrigin = 0;
#endif

bool heapIsExact() { return PERUZ_EXACT_HEAP != 0; }

HeapFigures heapFigures() {
    HeapFigures f{};
    f.top = heap.top;
    f.highWater = heap.highWater;
    f.freeRecordsLow = heap.top;  // the records live outside the arena
    f.largestFree = heap.freeBySize.empty() ? 0 : heap.freeBySize.rbegin()->first;
    f.freeTotal = heap.freeTotal;
    return f;
}

// ==== I/O result ====

namespace {
uint16_t ioResult = 0;
}

void runtimeSetIoResult(uint16_t result) { ioResult = result; }

uint16_t runtimeTakeIoResult() {
    uint16_t r = ioResult;
    ioResult = 0;
    return r;
}

// ==== Exit chain ====

ExitProc exitProc = nullptr;

void runtimeRunExitChain() {
    // Each handler is taken off before it runs; one that chains to its
    // predecessor leaves it as the new head.
    while (exitProc != nullptr) {
        ExitProc handler = exitProc;
        exitProc = nullptr;
        handler();
    }
}

// The terminal is given back first, so that the message stays readable
// after the program.
void runtimeWriteOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void runtimeWriteError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void runtimeFatal(const char* what) {
    consoleStop();
    std::fprintf(stderr, "peruz: %s\n", what);
    std::fflush(stderr);
    runtimeRunExitChain();
    std::exit(1);
}

// ==== Parameters ====

namespace {
std::vector<std::string> parameters;
}

void runtimeSetParameters(const std::vector<std::string>& params) { parameters = params; }

int paramCount() { return int(parameters.size()); }

std::string paramStr(int i) {
    if (i < 1 || i > int(parameters.size())) return "";
    return parameters[size_t(i - 1)];
}
