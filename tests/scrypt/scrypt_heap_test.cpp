// What scrypt_derive takes from the heap and what it leaves there. This
// program is linked with the engine's malloc and free routed through the
// watch below (the linker's --wrap), so it sees every region of a
// derivation as it is requested and as it goes back, and can refuse any
// one request, with no hook in the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scrypt/fatal.h"
#include "scrypt/scrypt.h"
#include "tests/scrypt/bytes.h"

extern "C" void* __real_malloc(size_t size);
extern "C" void __real_free(void* block);

namespace {

// A region as it was when it was freed: its usable size (the request less
// the engine's 63 bytes of alignment slack) and how many of its usable
// bytes, from the first 64-byte boundary on, were not zero.
struct FreedRegion {
  size_t usable;
  size_t nonzero_bytes;
};

// The watch allocates nothing itself: a fixed table, filled only while a
// derivation is watched.
constexpr size_t MaxWatched = 16;
struct Allocation {
  void* block;
  size_t size;
};
bool Watching = false;
size_t RequestCount = 0;    // every request while watching, granted or not
size_t RefusedRequest = 0;  // which request (from 1) gets null; 0 for none
size_t Requests[MaxWatched];
Allocation Allocations[MaxWatched];
size_t AllocationCount = 0;
FreedRegion Freed[MaxWatched];
size_t FreedCount = 0;

size_t NonzeroBytes(const uint8_t* bytes, size_t len) {
  return static_cast<size_t>(std::count_if(bytes, bytes + len, [](uint8_t b) { return b != 0; }));
}

void Inspect(const Allocation& allocation) {
  auto* base = static_cast<uint8_t*>(allocation.block);
  const size_t misalignment = reinterpret_cast<uintptr_t>(base) % 64;
  const size_t offset = misalignment == 0 ? 0 : 64 - misalignment;
  const size_t usable = allocation.size - 63;
  if (FreedCount < MaxWatched) Freed[FreedCount++] = {usable, NonzeroBytes(base + offset, usable)};
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
  if (Watching) {
    if (RequestCount < MaxWatched) Requests[RequestCount] = size;
    if (++RequestCount == RefusedRequest) return nullptr;
  }
  void* block = __real_malloc(size);
  if (Watching && block != nullptr && AllocationCount < MaxWatched)
    Allocations[AllocationCount++] = {block, size};
  return block;
}

extern "C" void __wrap_free(void* block) {
  if (Watching) {
    for (size_t i = 0; i < AllocationCount; ++i) {
      if (Allocations[i].block == block) Inspect(Allocations[i]);
    }
  }
  __real_free(block);
}

namespace {

struct Parameters {
  uint32_t N, r, p;
};

std::vector<FreedRegion> WatchDerivation(const Parameters& params) {
  RequestCount = 0;
  AllocationCount = 0;
  FreedCount = 0;
  uint8_t out[32];
  Watching = true;
  scrypt_derive(Bytes("password"), 8, Bytes("NaCl"), 4, params.N, params.r, params.p, out,
                sizeof out);
  Watching = false;
  return std::vector<FreedRegion>(Freed, Freed + FreedCount);
}

// Y and every block X, all derived from the password, are zero by the time
// their region goes back to the heap; both regions do go back.
TEST(ScryptDeriveHeap, WorkRegionIsZeroWhenFreed) {
  const Parameters cases[] = {{16, 1, 1}, {16, 2, 3}, {1024, 8, 16}, {512, 256, 1}};
  for (const Parameters& params : cases) {
    SCOPED_TRACE(testing::Message() << "N " << params.N << " r " << params.r << " p "
                                    << params.p);
    const size_t block = 128u * params.r;
    const std::vector<FreedRegion> freed = WatchDerivation(params);
    ASSERT_EQ(AllocationCount, 2u);
    ASSERT_EQ(freed.size(), 2u);
    const auto work = std::find_if(freed.begin(), freed.end(), [&](const FreedRegion& f) {
      return f.usable == (params.p + 1) * block;
    });
    ASSERT_NE(work, freed.end());
    EXPECT_EQ(work->nonzero_bytes, 0u);
  }
}

// The table (N·128·r bytes) is requested first, then the work region (Y and
// the p blocks X: (p + 1)·128·r bytes), each with 63 bytes of slack for its
// 64-byte alignment; the table goes back first.
TEST(ScryptDeriveHeap, RegionSizesAndTheOrderOfTheirRelease) {
  const Parameters cases[] = {{16, 1, 1}, {16, 2, 3}, {512, 256, 1}};
  for (const Parameters& params : cases) {
    SCOPED_TRACE(testing::Message() << "N " << params.N << " r " << params.r << " p "
                                    << params.p);
    const size_t table = size_t{params.N} * 128 * params.r;
    const size_t work = (size_t{params.p} + 1) * 128 * params.r;
    const std::vector<FreedRegion> freed = WatchDerivation(params);
    EXPECT_EQ(std::vector<size_t>(Requests, Requests + RequestCount),
              (std::vector<size_t>{table + 63, work + 63}));
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(freed[0].usable, table);
    EXPECT_EQ(freed[1].usable, work);
  }
}

// Whichever of the two requests the heap refuses, the call ends the process
// with exactly the out-of-memory message and exit code 1.
TEST(ScryptDeriveHeapDeathTest, EitherRefusedRequestIsOutOfMemory) {
  for (const size_t refused : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(testing::Message() << "request " << refused << " refused");
    EXPECT_EXIT(
        {
          RefusedRequest = refused;
          WatchDerivation({16, 2, 3});
        },
        testing::ExitedWithCode(1), "^scrypt: out of memory\n$");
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
            std::fprintf(stderr, "%s after %zu allocation(s)\n", message, AllocationCount);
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
