// The run-time: the heap arena with its accounting, the I/O result of the
// last file operation, the exit chain, and the program's parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Heap arena. One arena whose size is fixed at start. Fresh space is handed
// out upward from a high-water mark; freed blocks are kept for re-use and
// merged with their neighbours. Blocks have no headers: the caller gives the
// size back on free, as it was asked. Sizes are rounded up to 8 bytes.
void heapInit(uint64_t arenaBytes);          // 0: the memory available to the process, less room for the libraries

// The memory a memory cgroup leaves the process, from the text of
// /proc/self/cgroup and the folder the cgroup file systems are mounted on:
// the smallest limit less usage (file pages, which the host takes back,
// not counted) over its cgroups and those above them; UINT64_MAX when none.
uint64_t cgroupMemoryRoom(const std::string& procSelfCgroup, const std::string& cgroupRoot);
// A block of bytes from the arena (a freed block that fits, else fresh
// space); null when nothing fits. heapFree gives it back with the same size.
void* heapAlloc(uint64_t bytes);
void heapFree(void* block, uint64_t bytes);
// One block of the arena for two parts, the second right after the first
// (which takes heapBlockSize(firstBytes)): one search for room instead of
// two. The parts are given back one by one, each with its own size. False,
// both null, when nothing fits.
bool heapAllocJoined(uint64_t firstBytes, uint64_t secondBytes, void*& first, void*& second);
// A spell of growth has ended: the pages above the high-water mark, also
// those asked for ahead of use, go back to the host.
void heapSettle();
// What a block of this many bytes takes of the arena.
uint64_t heapBlockSize(uint64_t bytes);
// Links: a block of the arena named in 32 bits, so that records pointing
// at one another stay small. A link counts 8-byte steps from the arena's
// start, plus one; 0 names nothing. The arena is never made larger than
// links reach (HeapLinkReach). heapLinkOf takes a block as heapAlloc (or
// heapAllocJoined) handed it out; heapAtLink gives it back.
constexpr uint64_t HeapLinkReach = (uint64_t{1} << 35) - 8;
#if PERUZ_EXACT_HEAP
uint32_t heapLinkOf(const void* block);
void* heapAtLink(uint32_t link);
#else
extern uintptr_t heapLinkOrigin;  // the arena's start less 8
inline uint32_t heapLinkOf(const void* block) {
    return block ? static_cast<uint32_t>((reinterpret_cast<uintptr_t>(block) - heapLinkOrigin) >> 3) : 0;
}
inline void* heapAtLink(uint32_t link) {
    return link ? reinterpret_cast<void*>(heapLinkOrigin + (static_cast<uintptr_t>(link) << 3)) : nullptr;
}
#endif
// Built with PERUZ_EXACT_HEAP, every block is also an allocation of its own
// of exactly the size asked, so the sanitizers see past a block's end; a
// block freed with another size than it was handed out with, or never
// handed out, ends the program with a message. The accounting is the same,
// and a link names the block of its own (heapAtLink looks it up).
bool heapIsExact();

// What hasRoom and freeMemory are computed from, as offsets from the
// arena's start.
struct HeapFigures {
    uint64_t top;             // size of the arena
    uint64_t highWater;       // first never-used byte
    uint64_t freeRecordsLow;  // lowest address used by freed-block records inside the arena (top when none)
    uint64_t largestFree;     // size of the largest freed block
    uint64_t freeTotal;       // sum of the freed blocks
};
// The arena's figures now.
HeapFigures heapFigures();

// I/O result of the last file operation; taking it resets it to 0.
void runtimeSetIoResult(uint16_t result);
uint16_t runtimeTakeIoResult();

// Exit chain: exitProc is the head. At the end the run-time calls it after
// setting it to null, and repeats while a handler leaves a new head.
using ExitProc = void (*)();
extern ExitProc exitProc;
// Calls the handlers of the chain, last registered first, until none is left.
void runtimeRunExitChain();
// Text to standard output or standard error as it stands, written at once
// (the usage, the version, the report at the end; never while the screen is
// taken).
void runtimeWriteOutput(const std::string& text);
void runtimeWriteError(const std::string& text);
[[noreturn]] void runtimeFatal(const char* what);  // "peruz: <what>" on stderr, exit chain, exit 1

// Parameters as the shell gave them (argv[1..]).
void runtimeSetParameters(const std::vector<std::string>& params);
// The number of parameters, and parameter i from 1 ("" past the end).
int paramCount();
std::string paramStr(int i);
