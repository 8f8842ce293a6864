#include "scrypt/word_order_vector.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kSubBlockBytes = 64;

// The six word swaps that turn the natural order into the vector layout.
constexpr size_t kSwaps[6][2] = {{1, 5}, {2, 10}, {3, 15}, {4, 12}, {7, 11}, {9, 13}};

}  // namespace

void word_order_vector(uint8_t* block, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t* const sub_block = block + kSubBlockBytes * k;
    for (const auto& swap : kSwaps) {
      uint8_t a[4], b[4];
      std::memcpy(a, sub_block + 4 * swap[0], 4);
      std::memcpy(b, sub_block + 4 * swap[1], 4);
      std::memcpy(sub_block + 4 * swap[0], b, 4);
      std::memcpy(sub_block + 4 * swap[1], a, 4);
    }
  }
}
