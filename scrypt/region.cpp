#include "scrypt/region.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "scrypt/secure_zero.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Every iteration of the derivation allocates a 16 MiB table and releases
// it before it returns. A C runtime that hands a block that large to the
// system, and takes it back on free (glibc's heap by default; the Windows
// heaps, which give every block beyond a size well below the table's its
// own virtual memory), makes every call fault the table's 4,096 pages in
// afresh, each one zeroed by the system first. So the largest region a
// call releases waits in a slot of its thread (KeptBlock) for the next
// request of the same size: the table of one run is the warm memory of the
// next.
//
// A call does not wipe its table (that would be one more pass over 16 MiB
// per run), but the table's first block is PBKDF2 of the password, a cheap
// test of a guess. So a block leaves the slot only wiped: when a request of
// another size or a larger released region displaces it, when the
// derivation ends (scrypt_release_kept_region) and when its thread ends.
// The heap then holds nothing of it but zeros. What a region that is not
// kept held is its caller's to wipe before it releases the region, as
// scrypt_derive does with its work region.

// KeptBlock: a released heap block, whole, as region_free was given it.
// One slot a thread is enough for the derivation: a call's largest region
// is its table, which the next call on that thread asks for again at the
// same size. A slot of the thread rather than of the process, so that
// calls on two threads never take the same block, and need no lock.
using KeptBlock = ScryptKeptTable;

// discard: wipes the block and gives it back to the heap; an empty block
// (null, 0 bytes) is left alone. A block is at most 0xFFFFFFFF bytes
// (kRegionMaxSize and its slack), so its size fits the wipe's count.
void discard(KeptBlock block) {
  secure_zero(block.block, static_cast<uint32_t>(block.bytes));
  std::free(block.block);
}

// The slot of the calling thread: plain data, there from the thread's
// first instruction to its last, so that a region released after the slot
// has closed (by a destructor that runs after SlotCloser's, a static one
// at the process's exit among them) still finds it.
thread_local KeptBlock kept{nullptr, 0};
thread_local bool slot_closed = false;

// SlotCloser: when its thread ends, discards the block the slot still
// holds and closes the slot; a region released after that is discarded at
// once, since no next call will take it. Its end is registered with the
// thread on its first use, which give_back_block makes.
struct SlotCloser {
  bool armed = false;
  SlotCloser() = default;
  SlotCloser(const SlotCloser&) = delete;
  SlotCloser& operator=(const SlotCloser&) = delete;
  ~SlotCloser() {
    slot_closed = true;
    discard(std::exchange(kept, KeptBlock{nullptr, 0}));
  }
};
thread_local SlotCloser slot_closer;

// take_block: a heap block of the given size, the kept one when it fits
// exactly; null when the heap has none. A kept block of another size is
// discarded first, so that the two are never held at once.
uint8_t* take_block(std::size_t bytes) {
  const KeptBlock block = std::exchange(kept, KeptBlock{nullptr, 0});
  if (block.block != nullptr && block.bytes == bytes) return block.block;
  discard(block);
  return static_cast<uint8_t*>(std::malloc(bytes));
}

// give_back_block: the block waits in the slot when it is at least as large
// as the one there (which is then discarded), or goes back to the heap.
void give_back_block(uint8_t* base, std::size_t bytes) {
  if (slot_closed) {
    discard(KeptBlock{base, bytes});
  } else if (bytes >= kept.bytes) {
    slot_closer.armed = true;
    discard(std::exchange(kept, KeptBlock{base, bytes}));
  } else {
    std::free(base);
  }
}

// ROMix reads the table in 32 KiB blocks at random, so with 4 KiB pages
// nearly every block costs address-translation misses, and under a
// hypervisor each miss is a two-level page walk. So the kernel is asked for
// 2 MiB pages over the table (before its first touch; later calls only
// repeat the hint), which brings the ROMix closer to its floor, the time of
// its Salsa20/8 cores alone: bench/compare_scrypt shows the ratio of each
// ROMix to its floor. Only the whole 2 MiB pages inside the block are
// named, so nothing outside it changes; a kernel that does not offer them
// ignores the hint, and so does the engine.
void prefer_large_pages(uint8_t* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t start = (first + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (first + size) & ~(kLargePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  static_cast<void>(block);
  static_cast<void>(size);
#endif
}

}  // namespace

ScryptStatus region_alloc(uint64_t size, AlignedRegion* region) {
  *region = AlignedRegion{nullptr, nullptr, 0};
  // Compared before the 63 bytes are added, so that no size can wrap.
  if (size > kRegionMaxSize) return ScryptStatus::TooLarge;
  const auto total = static_cast<std::size_t>(size + 63);
  uint8_t* const base = take_block(total);
  if (base == nullptr) return ScryptStatus::OutOfMemory;
  prefer_large_pages(base, total);
  // Advance within the block rather than round an integer and convert it
  // back, so Aligned stays a pointer into the heap block.
  const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % 64;
  const std::size_t offset = misalignment == 0 ? 0 : 64 - misalignment;
  *region = AlignedRegion{base, base + offset, total};
  return ScryptStatus::Ok;
}

void region_free(AlignedRegion region) { give_back_block(region.Base, region.BlockBytes); }

void region_release_kept() { discard(std::exchange(kept, KeptBlock{nullptr, 0})); }

ScryptKeptTable region_take_kept() { return std::exchange(kept, KeptBlock{nullptr, 0}); }

void region_keep(ScryptKeptTable block) {
  if (block.block == nullptr) return;
  if (slot_closed) {
    discard(block);
    return;
  }
  slot_closer.armed = true;
  discard(std::exchange(kept, block));
}

void region_discard(ScryptKeptTable block) { discard(block); }

std::size_t region_kept_bytes() { return kept.bytes; }
