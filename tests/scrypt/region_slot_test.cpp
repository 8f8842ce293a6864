// The slot in which the largest region a thread released waits for the
// next request of its size, seen through the heap watch
// (tests/scrypt/heap_watch.h): which block is handed out again, which goes
// back to the heap, and that every block that leaves the slot is wiped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "scrypt/region.h"
#include "scrypt/scrypt.h"
#include "tests/scrypt/heap_watch.h"

namespace {

// The derivation's table and work region.
constexpr size_t kTable = 512 * 128 * 256;
constexpr size_t kWork = 2 * 128 * 256;

// A region as a derivation leaves it: full of values it derived.
AlignedRegion Used(size_t size) {
  const AlignedRegion region = region_alloc_or_empty(size);
  std::memset(region.Aligned, 0xA5, size);
  return region;
}

// Runs the engine's calls in body with the heap watched, adding to the
// record of the test's watch.
template <typename Body>
void Watched(Body body) {
  ResumeHeapWatch();
  body();
  StopHeapWatch();
}

// Where the test program is linked statically, the blocks the C++ library
// takes for a thread of its own go through the watch too; a case that
// starts a thread keeps to the records of its table and work regions.
bool IsRegionRequest(size_t request) { return request == kTable + 63 || request == kWork + 63; }

std::vector<size_t> RegionRequests() {
  std::vector<size_t> requests;
  for (const size_t request : WatchedRequests())
    if (IsRegionRequest(request)) requests.push_back(request);
  return requests;
}

std::vector<FreedRegion> RegionFrees() {
  std::vector<FreedRegion> freed;
  for (const FreedRegion& region : WatchedFrees())
    if (IsRegionRequest(region.usable + 63)) freed.push_back(region);
  return freed;
}

// Every case starts with nothing kept and an empty record, and leaves
// nothing kept.
class RegionSlot : public testing::Test {
 protected:
  void SetUp() override { StartOver(); }
  void TearDown() override { scrypt_release_kept_region(); }
  static void StartOver() {
    scrypt_release_kept_region();
    StartHeapWatch();
    StopHeapWatch();
  }
};

// A request of the kept block's size takes it, from the heap nothing.
TEST_F(RegionSlot, TheSameSizeTakesTheKeptBlock) {
  for (const size_t size : {size_t{2048}, kTable}) {
    SCOPED_TRACE(size);
    StartOver();
    AlignedRegion first{}, second{};
    Watched([&] {
      first = Used(size);
      region_free(first);
      second = region_alloc_or_empty(size);
    });
    EXPECT_EQ(second.Base, first.Base);
    EXPECT_EQ(second.Aligned, first.Aligned);
    EXPECT_EQ(WatchedRequests(), (std::vector<size_t>{size + 63}));
    region_free(second);
  }
}

// A request of any other size, smaller or larger by as little as a byte,
// comes from the heap; the kept block goes back to it first, wiped.
TEST_F(RegionSlot, AnotherSizeNeverTakesTheKeptBlock) {
  for (const size_t other : {size_t{1}, kTable / 2, kTable - 1, kTable + 1, 2 * kTable}) {
    SCOPED_TRACE(other);
    StartOver();
    AlignedRegion kept{}, region{};
    Watched([&] {
      kept = Used(kTable);
      region_free(kept);
      region = region_alloc_or_empty(other);
    });
    EXPECT_EQ(WatchedRequests(), (std::vector<size_t>{kTable + 63, other + 63}));
    const std::vector<FreedRegion> freed = WatchedFrees();
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0].block, kept.Base);
    EXPECT_EQ(freed[0].nonzero_bytes, 0u);
    region_free(region);
  }
}

// A region of the kept block's own size, released while that block waits
// (two derivations on one thread, each holding a table), takes its place:
// the block it displaces goes back to the heap wiped, and the one released
// last, still full of what its caller left in it, waits in the slot
// rather than going back to the heap as it is.
TEST_F(RegionSlot, ARegionOfTheKeptSizeTakesThePlaceOfTheKeptBlock) {
  AlignedRegion first{}, second{};
  Watched([&] {
    first = Used(kTable);
    second = Used(kTable);
    region_free(first);
    region_free(second);
  });
  const std::vector<FreedRegion> freed = WatchedFrees();
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].block, first.Base);
  EXPECT_EQ(freed[0].nonzero_bytes, 0u);
  EXPECT_EQ(region_kept_bytes(), kTable + 63);
  const AlignedRegion next = region_alloc_or_empty(kTable);
  EXPECT_EQ(next.Base, second.Base);
  region_free(next);
}

// Of a call's two regions it is the table, the larger, that waits for the
// next call, whichever goes back first; the work region goes to the heap
// (its caller has wiped it), or, released first, is displaced and wiped.
TEST_F(RegionSlot, TheTableWaitsNotTheWorkRegion) {
  for (const bool table_first : {true, false}) {
    SCOPED_TRACE(table_first ? "table released first" : "work region released first");
    StartOver();
    AlignedRegion table{}, work{}, next{};
    size_t kept_bytes = 0;
    Watched([&] {
      table = Used(kTable);
      work = Used(kWork);
      if (table_first) {
        region_free(table);
        region_free(work);
      } else {
        region_free(work);
        region_free(table);
      }
      kept_bytes = region_kept_bytes();
      next = region_alloc_or_empty(kTable);
    });
    const std::vector<FreedRegion> freed = WatchedFrees();
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0].block, work.Base);
    if (!table_first) {
      EXPECT_EQ(freed[0].nonzero_bytes, 0u);
    }
    EXPECT_EQ(kept_bytes, kTable + 63);
    EXPECT_EQ(next.Base, table.Base);
    EXPECT_EQ(WatchedRequests().size(), 2u);
    region_free(next);
  }
}

// scrypt_release_kept_region wipes the kept block, every usable byte of
// it, and gives it back to the heap; the next request of its size comes
// from the heap. With nothing kept it does nothing.
TEST_F(RegionSlot, ReleaseWipesTheKeptBlockAndGivesItBack) {
  AlignedRegion table{};
  Watched([&] {
    table = Used(kTable);
    region_free(table);
  });
  EXPECT_TRUE(WatchedFrees().empty());
  Watched([] { scrypt_release_kept_region(); });
  const std::vector<FreedRegion> freed = WatchedFrees();
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].block, table.Base);
  EXPECT_EQ(freed[0].usable, kTable);
  EXPECT_EQ(freed[0].nonzero_bytes, 0u);
  EXPECT_EQ(region_kept_bytes(), 0u);

  Watched([] {
    scrypt_release_kept_region();
    region_free(region_alloc_or_empty(kTable));
  });
  EXPECT_EQ(WatchedFrees().size(), 1u);
  EXPECT_EQ(WatchedRequests().size(), 2u);
}

// Each thread has a slot of its own: another thread's request of the same
// size comes from the heap, and what a thread still keeps when it ends
// goes back to the heap then, wiped.
TEST_F(RegionSlot, EachThreadKeepsItsOwnBlock) {
  AlignedRegion mine{}, again{};
  const void* theirs = nullptr;
  size_t kept_there_at_start = 1;
  Watched([&] {
    mine = Used(kTable);
    region_free(mine);
    std::thread other([&] {
      kept_there_at_start = region_kept_bytes();
      const AlignedRegion region = Used(kTable);
      theirs = region.Base;
      region_free(region);
    });
    other.join();
  });
  EXPECT_EQ(kept_there_at_start, 0u);
  EXPECT_NE(theirs, mine.Base);
  EXPECT_EQ(RegionRequests(), (std::vector<size_t>{kTable + 63, kTable + 63}));
  const std::vector<FreedRegion> freed = RegionFrees();
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].block, theirs);
  EXPECT_EQ(freed[0].nonzero_bytes, 0u);
  EXPECT_EQ(region_kept_bytes(), kTable + 63);
  again = region_alloc_or_empty(kTable);
  EXPECT_EQ(again.Base, mine.Base);
  region_free(again);
}

// A region of the thread released by a destructor that runs after the
// slot has closed (as a static one does at the process's exit, after the
// thread's own) is wiped and goes back at once; the block the slot held
// goes back wiped, and once.
struct HeldToTheEnd {
  AlignedRegion region{};
  ~HeldToTheEnd() {
    if (region.Base != nullptr) region_free(region);
  }
};
thread_local HeldToTheEnd held;

TEST_F(RegionSlot, ARegionReleasedAfterTheSlotClosedGoesBackWiped) {
  const void* kept_block = nullptr;
  const void* late_block = nullptr;
  Watched([&] {
    std::thread other([&] {
      held.region = AlignedRegion{};  // its end is now registered before the slot's
      const AlignedRegion table = Used(kTable);
      region_free(table);
      kept_block = table.Base;
      held.region = Used(kWork);
      late_block = held.region.Base;
    });
    other.join();
  });
  const std::vector<FreedRegion> freed = RegionFrees();
  ASSERT_EQ(freed.size(), 2u);
  EXPECT_EQ(freed[0].block, kept_block);
  EXPECT_EQ(freed[0].nonzero_bytes, 0u);
  EXPECT_EQ(freed[1].block, late_block);
  EXPECT_EQ(freed[1].nonzero_bytes, 0u);
}

}  // namespace
