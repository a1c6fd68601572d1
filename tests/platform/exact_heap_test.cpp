// The exact heap of sanitizer builds (PERUZ_EXACT_HEAP): the accounting is
// the arena's in both builds; in the exact one a block freed with another
// size ends the program, and AddressSanitizer sees a write past the end of
// a line's buffer.
#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "support/session.h"
#include "text/line_store.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

TEST(ExactHeap, AccountingIsTheArenas) {
    heapInit(4096);
    void* a = heapAlloc(13);
    void* b = heapAlloc(24);
    void* c = heapAlloc(40);
    EXPECT_EQ(heapFigures().highWater, 80u);
    heapFree(b, 24);
    EXPECT_EQ(heapFigures().freeTotal, 24u);
    EXPECT_EQ(heapFigures().largestFree, 24u);
    void* d = heapAlloc(20);  // takes the freed block
    EXPECT_EQ(heapFigures().freeTotal, 0u);
    EXPECT_EQ(heapFigures().highWater, 80u);
    heapFree(c, 40);          // the mark falls
    EXPECT_EQ(heapFigures().highWater, 40u);
    EXPECT_EQ(heapAlloc(4096), nullptr);
    heapFree(a, 13);
    heapFree(d, 20);
    EXPECT_EQ(heapFigures().highWater, 0u);
    heapInit(1 << 20);
}

TEST(ExactHeapDeathTest, FreeWithAnotherSizeEndsTheProgram) {
    if (!heapIsExact()) GTEST_SKIP() << "only the exact heap checks the size given back";
    heapInit(4096);
    void* p = heapAlloc(16);
    EXPECT_DEATH(heapFree(p, 24), "a block is freed with another size");
    EXPECT_DEATH(heapFree(reinterpret_cast<char*>(p) + 8, 8), "never handed out");
    heapFree(p, 16);
}

TEST(ExactHeapDeathTest, SanitizerSeesPastALineBuffer) {
    if (!heapIsExact() || !AddressSanitizer) GTEST_SKIP() << "needs the exact heap and AddressSanitizer";
    resetProgram();
    LineDesc* line = newLine(10);
    ASSERT_NE(line, nullptr);
    EXPECT_DEATH(lineText(line)[line->capacity] = 'x', "heap-buffer-overflow");
}

}  // namespace
