// What scrypt_derive takes from the heap and what it leaves there. This
// program is linked with the engine's malloc and free routed through the
// watch below (the linker's --wrap), so it sees every region of a
// derivation as it is taken and as it goes back, with no hook in the engine.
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
