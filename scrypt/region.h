// The engine's working memory: heap regions whose usable part starts on a
// 64-byte boundary.
#ifndef VARDHASH_SCRYPT_REGION_H
#define VARDHASH_SCRYPT_REGION_H

#include <cstddef>
#include <cstdint>

#include "scrypt/scrypt.h"

// AlignedRegion: a heap block and its first 64-byte aligned address.
struct AlignedRegion {
  uint8_t* Base;           // as the heap returned it; what region_free releases
  uint8_t* Aligned;        // Base rounded up to a multiple of 64 (0..63 bytes on)
  std::size_t BlockBytes;  // the size of the block at Base
};

// The address-space limit of a 32-bit size, kept on every build so that
// every build accepts and refuses the same parameters: a request plus its
// 63 bytes of alignment slack must not exceed 0xFFFFFFFF.
inline constexpr uint64_t kRegionMaxSize = 0xFFFFFFFFu - 63u;

// region_bytes: count × unit_bytes in 64 bits, or UINT64_MAX when the
// product does not fit; region_alloc refuses either as too large, so no
// size arithmetic of a caller can wrap into a small request.
constexpr uint64_t region_bytes(uint64_t count, uint64_t unit_bytes) {
  if (unit_bytes != 0 && count > UINT64_MAX / unit_bytes) return UINT64_MAX;
  return count * unit_bytes;
}

// region_alloc: fills *region with a region of which size bytes from
// Aligned on are usable, and returns Ok. Requests size + 63 bytes from the
// C runtime heap. A size above kRegionMaxSize is TooLarge, refused before
// any allocation, and a heap that cannot supply the block is OutOfMemory;
// *region is then empty (all null). The memory is not cleared.
//
// Released regions wait, so that the table of one call is the warm memory
// of the next instead of 4,096 fresh page faults per call: the largest
// region a thread released last waits in that thread's slot and is handed
// out again for a request of the same size on that thread. A kept block
// goes back to the heap only wiped (region_release_kept).
ScryptStatus region_alloc(uint64_t size, AlignedRegion* region);

// region_alloc_or_empty: region_alloc's region, or an empty one (all null)
// when it cannot be had, for a caller that looks at Base itself (the
// benchmarks, the tests).
inline AlignedRegion region_alloc_or_empty(uint64_t size) {
  AlignedRegion region;
  region_alloc(size, &region);
  return region;
}

// region_free: releases the region: into the calling thread's slot when it
// is at least as large as the block waiting there (which is then wiped and
// goes back to the heap), else to the heap. Does not wipe the region
// itself: a caller wipes what must not outlive it before it releases the
// region, or has it wiped when it leaves the slot.
void region_free(AlignedRegion region);

// region_release_kept: wipes the block waiting in the calling thread's slot
// and gives it back to the heap; does nothing when none waits. A thread's
// slot is released so when the thread ends, and closes: a region released
// on the thread after that (by a later destructor) is wiped and goes back
// to the heap at once.
void region_release_kept();

// region_take_kept: the block waiting in the calling thread's slot, which
// is then empty; region_keep: puts such a block into the slot, in place of
// the one waiting there (wiped and given back first); an empty block
// changes nothing, and a closed slot discards it. region_discard: wipes a
// taken block and gives it back to the heap.
ScryptKeptTable region_take_kept();
void region_keep(ScryptKeptTable block);
void region_discard(ScryptKeptTable block);

// region_kept_bytes: the size of the block waiting in the calling thread's
// slot (its heap request, slack included), 0 when none waits.
std::size_t region_kept_bytes();

#endif  // VARDHASH_SCRYPT_REGION_H
