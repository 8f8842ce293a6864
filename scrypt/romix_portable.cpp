#include "scrypt/romix_portable.h"

#include <cstddef>
#include <type_traits>

#include "scrypt/endian.h"
#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8.h"

namespace {

// The running Salsa20/8 state of the portable BlockMix (the State of
// blockmix_loop): 16 native words in the natural order.
class PortableState {
 public:
  template <bool kWithMix>
  void xor_sub_block(const uint8_t* p, const uint8_t* q) {
    for (size_t k = 0; k < 16; ++k) {
      x_[k] ^= load32_le(p + 4 * k);
      if constexpr (kWithMix) x_[k] ^= load32_le(q + 4 * k);
    }
  }
  // Fused: the XOR lands straight in the core's registers, and each sum of
  // the feed-forward goes out while it is still in one. Forced inline like
  // the core itself, or the core is kept whole behind this call.
  template <bool kWithMix>
  VARDHASH_ALWAYS_INLINE void xor_salsa20_8_store(const uint8_t* p, const uint8_t* q, uint8_t* y) {
    salsa20_8_xor<true, kWithMix, true>(x_, p, q, y);
  }

 private:
  uint32_t x_[16] = {};
};

}  // namespace

void blockmix_portable(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                       uint32_t r) {
  blockmix_with_state<PortableState>(out, in, mix, r);
}

void word_order_portable(uint8_t*, uint32_t) {}

void romix_portable(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_portable, blockmix_portable>(B, Y, V, N, r);
}

static_assert(std::is_same_v<decltype(&romix_portable), RomixRoutine>);
