#include "scrypt/region.h"

#include <cstddef>
#include <cstdlib>

#include "scrypt/fatal.h"

AlignedRegion region_alloc(uint64_t size) {
  // Compared before the 63 bytes are added, so that no size can wrap.
  if (size > kRegionMaxSize)
    fatal("scrypt: not enough address space on this CPU to allocate required memory");
  const auto total = static_cast<std::size_t>(size + 63);
  auto* base = static_cast<uint8_t*>(std::malloc(total));
  if (base == nullptr) fatal("scrypt: out of memory");
  // Advance within the block rather than round an integer and convert it
  // back, so Aligned stays a pointer into the heap block.
  const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % 64;
  const std::size_t offset = misalignment == 0 ? 0 : 64 - misalignment;
  return AlignedRegion{base, base + offset};
}

void region_free(AlignedRegion region) { std::free(region.Base); }
