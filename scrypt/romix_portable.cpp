#include "scrypt/romix_portable.h"

#include <cstddef>
#include <type_traits>

#include "scrypt/endian.h"
#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8.h"

namespace {

constexpr size_t kSubBlockBytes = 64;

inline void store_sub_block(uint8_t* p, const uint32_t x[16]) {
  for (size_t k = 0; k < 16; ++k) store32_le(p + 4 * k, x[k]);
}

// scryptBlockMix with the XOR of the table entry fused in. Instantiated
// with and without mix, so the hot loop carries no test of it.
template <bool kWithMix>
inline void blockmix(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                     uint32_t r) {
  const size_t count = 2 * size_t{r};
  auto at = [](const uint8_t* block, size_t k) { return block + kSubBlockBytes * k; };

  // 1. X = B_{2r-1}
  uint32_t x[16];
  for (size_t k = 0; k < 16; ++k) {
    x[k] = load32_le(at(in, count - 1) + 4 * k);
    if constexpr (kWithMix) x[k] ^= load32_le(at(mix, count - 1) + 4 * k);
  }

  // 2. for i = 0 to 2r - 1: T = X xor B_i; X = Salsa(T); Y_i = X
  // 3. B' = (Y_0, Y_2, ..., Y_{2r-2}, Y_1, Y_3, ..., Y_{2r-1}): even i land in
  //    the first half of out, odd i in the second.
  size_t half = 0;
  for (size_t i = 0; i < count; ++i) {
    salsa20_8_xor<true, kWithMix>(x, at(in, i), kWithMix ? at(mix, i) : nullptr);
    store_sub_block(out + kSubBlockBytes * (i / 2 + half), x);
    half ^= r;
  }
}

}  // namespace

void blockmix_portable(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                       uint32_t r) {
  if (mix != nullptr)
    blockmix<true>(out, in, mix, r);
  else
    blockmix<false>(out, in, nullptr, r);
}

void word_order_portable(uint8_t*, uint32_t) {}

void romix_portable(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_portable, blockmix_portable>(B, Y, V, N, r);
}

static_assert(std::is_same_v<decltype(&romix_portable), RomixRoutine>);
