// What scrypt_derive takes from the heap and what it leaves there, seen
// through the heap watch (tests/scrypt/heap_watch.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scrypt/fatal.h"
#include "scrypt/region.h"
#include "scrypt/scrypt.h"
#include "tests/scrypt/bytes.h"
#include "tests/scrypt/heap_watch.h"

namespace {

struct Parameters {
  uint32_t N, r, p;
};

void Derive(const Parameters& params) {
  uint8_t out[32];
  scrypt_derive(Bytes("password"), 8, Bytes("NaCl"), 4, params.N, params.r, params.p, out,
                sizeof out);
}

// One derivation of a single run, watched from an empty slot to its end:
// the call, then the release of the table it left for a next run.
std::vector<FreedRegion> WatchDerivation(const Parameters& params, size_t refused_request = 0) {
  scrypt_release_kept_region();
  StartHeapWatch(refused_request);
  Derive(params);
  scrypt_release_kept_region();
  StopHeapWatch();
  return WatchedFrees();
}

// Y and every block X, all derived from the password, and the table, whose
// first block is too, are zero by the time their region goes back to the
// heap; both regions do go back.
TEST(ScryptDeriveHeap, EveryRegionIsZeroWhenItGoesBack) {
  const Parameters cases[] = {{16, 1, 1}, {16, 2, 3}, {1024, 8, 16}, {512, 256, 1}};
  for (const Parameters& params : cases) {
    SCOPED_TRACE(testing::Message() << "N " << params.N << " r " << params.r << " p "
                                    << params.p);
    const std::vector<FreedRegion> freed = WatchDerivation(params);
    ASSERT_EQ(WatchedAllocationCount(), 2u);
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(freed[0].nonzero_bytes, 0u);
    EXPECT_EQ(freed[1].nonzero_bytes, 0u);
  }
}

// The table (N·128·r bytes) is requested first, then the work region (Y and
// the p blocks X: (p + 1)·128·r bytes), each with 63 bytes of slack for its
// 64-byte alignment. The work region goes back when the call returns; the
// table waits for a next run until the derivation releases it.
TEST(ScryptDeriveHeap, RegionSizesAndTheOrderOfTheirRelease) {
  const Parameters cases[] = {{16, 1, 1}, {16, 2, 3}, {512, 256, 1}};
  for (const Parameters& params : cases) {
    SCOPED_TRACE(testing::Message() << "N " << params.N << " r " << params.r << " p "
                                    << params.p);
    const size_t table = size_t{params.N} * 128 * params.r;
    const size_t work = (size_t{params.p} + 1) * 128 * params.r;
    scrypt_release_kept_region();
    StartHeapWatch();
    Derive(params);
    StopHeapWatch();
    const std::vector<FreedRegion> freed_by_the_call = WatchedFrees();
    ResumeHeapWatch();
    scrypt_release_kept_region();
    StopHeapWatch();
    EXPECT_EQ(WatchedRequests(), (std::vector<size_t>{table + 63, work + 63}));
    ASSERT_EQ(freed_by_the_call.size(), 1u);
    EXPECT_EQ(freed_by_the_call[0].usable, work);
    const std::vector<FreedRegion> freed = WatchedFrees();
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(freed[1].usable, table);
  }
}

// The runs of a derivation after its first take the table the run before
// left: each asks the heap for its work region alone.
TEST(ScryptDeriveHeap, LaterRunsTakeTheTableTheRunBeforeLeft) {
  const Parameters params{512, 256, 1};
  const size_t work = 2 * 128 * 256;
  scrypt_release_kept_region();
  Derive(params);
  StartHeapWatch();
  Derive(params);
  Derive(params);
  StopHeapWatch();
  EXPECT_EQ(WatchedRequests(), (std::vector<size_t>{work + 63, work + 63}));
  scrypt_release_kept_region();
}

// Whichever of the two requests the heap refuses, the call ends the process
// with exactly the out-of-memory message and exit code 1.
TEST(ScryptDeriveHeapDeathTest, EitherRefusedRequestIsOutOfMemory) {
  for (const size_t refused : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(testing::Message() << "request " << refused << " refused");
    EXPECT_EXIT(WatchDerivation({16, 2, 3}, refused), testing::ExitedWithCode(1),
                "^scrypt: out of memory\n$");
  }
}

// The same refusals through scrypt_try_derive, the library's engine: the
// call returns before it has touched the password or written the output,
// and a table granted before the work region was refused waits in the
// slot, as any table does, until the derivation releases it.
TEST(ScryptDeriveHeap, ARefusedRequestIsReturnedAndLeavesTheOutputAlone) {
  const size_t table = 16 * 128 * 2 + 63;
  for (const size_t refused : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(testing::Message() << "request " << refused << " refused");
    scrypt_release_kept_region();
    uint8_t out[32];
    std::fill(out, out + sizeof out, uint8_t{0xA5});
    StartHeapWatch(refused);
    const ScryptStatus status =
        scrypt_try_derive(Bytes("password"), 8, Bytes("NaCl"), 4, 16, 2, 3, out, sizeof out);
    StopHeapWatch();
    EXPECT_EQ(status, ScryptStatus::OutOfMemory);
    EXPECT_EQ(std::count(out, out + sizeof out, 0xA5), static_cast<long>(sizeof out));
    EXPECT_TRUE(WatchedFrees().empty());
    EXPECT_EQ(region_kept_bytes(), refused == 2 ? table : 0u);
    scrypt_release_kept_region();
  }
}

// A table of 2^32 bytes or more is refused before anything is taken from
// the heap: the fatal path runs with no allocation made by the call.
TEST(ScryptDeriveHeapDeathTest, AddressSpaceRefusalAllocatesNothing) {
  const Parameters refused[] = {{1u << 25, 1, 1}, {1, 1u << 25, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu, 1}};
  for (const Parameters& params : refused) {
    EXPECT_EXIT(
        {
          fatal_handler = [](const char* message) {
            std::fprintf(stderr, "%s after %zu allocation(s)\n", message,
                         WatchedAllocationCount());
            std::exit(1);
          };
          WatchDerivation(params);
        },
        testing::ExitedWithCode(1),
        "^scrypt: not enough address space on this CPU to allocate required memory "
        "after 0 allocation\\(s\\)\n$");
  }
}

}  // namespace
