// The vector variant against the portable one, byte for byte: its word
// order, its BlockMix in the vector layout and its whole ROMix, on seeded
// random blocks. Skipped where the processor has no SSE2.
#include "scrypt/romix_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scrypt/cpu_features.h"
#include "scrypt/endian.h"
#include "scrypt/romix_loop.h"
#include "scrypt/romix_portable.h"
#include "tests/scrypt/aligned_bytes.h"
#include "tests/scrypt/bytes.h"

#if VARDHASH_CPU_X86

namespace {

// Replays as is: the seed is fixed, and every test that uses it prints it.
constexpr uint32_t kSeed = 0x7ec70a2d;

class RomixVector : public ::testing::Test {
 protected:
  void SetUp() override {
    if ((detect_cpu_features() & HasSSE2) == 0) GTEST_SKIP() << "no SSE2 on this processor";
    RecordProperty("seed", std::to_string(kSeed));
  }
  std::mt19937 rng_{kSeed};
};

// Natural word k of a sub-block sits at position kPositionOfWord[k] in the
// vector layout. The layout is a product of swaps, so this is also the
// natural word held at each position.
constexpr size_t kPositionOfWord[16] = {0, 5, 10, 15, 12, 1, 6, 11,
                                        8, 13, 2, 7, 4, 9, 14, 3};

std::vector<uint8_t> ToVectorLayout(std::vector<uint8_t> block) {
  word_order_vector(block.data(), static_cast<uint32_t>(block.size() / 64));
  return block;
}

TEST_F(RomixVector, WordOrderPlacesEveryWordOfTheLayout) {
  std::vector<uint8_t> natural(2 * 64);
  for (uint32_t k = 0; k < 32; ++k) store32_le(natural.data() + 4 * k, 100 + k);
  const std::vector<uint8_t> vector = ToVectorLayout(natural);
  for (uint32_t sub = 0; sub < 2; ++sub) {
    for (uint32_t k = 0; k < 16; ++k) {
      EXPECT_EQ(load32_le(vector.data() + 64 * sub + 4 * kPositionOfWord[k]),
                100 + 16 * sub + k)
          << "sub-block " << sub << ", natural word " << k;
    }
  }
}

TEST_F(RomixVector, WordOrderIsItsOwnInverseAndKeepsTheFixedPositions) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  const std::vector<uint8_t> block = RandomBytes(rng_, 6 * 64);
  const std::vector<uint8_t> once = ToVectorLayout(block);
  EXPECT_NE(once, block);
  EXPECT_EQ(ToVectorLayout(once), block);
  for (size_t sub = 0; sub < 6; ++sub) {
    for (size_t position : {0u, 6u, 8u, 14u}) {
      const size_t at = 64 * sub + 4 * position;
      EXPECT_EQ(load32_le(once.data() + at), load32_le(block.data() + at))
          << "sub-block " << sub << ", position " << position;
    }
  }
}

// The ROMix loop reads its table index from the first word of the last
// sub-block; both variants must read the same value there.
TEST_F(RomixVector, IndexWordIsTheSameInBothLayouts) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (uint32_t r : {1u, 2u, 3u}) {
    const std::vector<uint8_t> block = RandomBytes(rng_, 128 * r);
    EXPECT_EQ(romix_index_word(ToVectorLayout(block).data(), block.size()),
              romix_index_word(block.data(), block.size()))
        << "r = " << r;
  }
}

// blockmix_vector in the vector layout is the vector layout of what
// blockmix_portable gives in the natural layout, with and without mix.
TEST_F(RomixVector, BlockMixMatchesPortableInVectorLayout) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (uint32_t r : {1u, 2u, 3u, 8u}) {
    for (bool with_mix : {false, true}) {
      SCOPED_TRACE("r = " + std::to_string(r) + (with_mix ? ", with mix" : ", no mix"));
      const size_t bytes = 128 * size_t{r};
      const std::vector<uint8_t> in = RandomBytes(rng_, bytes);
      const std::vector<uint8_t> mix = RandomBytes(rng_, bytes);

      std::vector<uint8_t> expected(bytes);
      blockmix_portable(expected.data(), in.data(), with_mix ? mix.data() : nullptr, r);

      const AlignedBytes in_v(ToVectorLayout(in)), mix_v(ToVectorLayout(mix));
      AlignedBytes out_v(bytes);
      blockmix_vector(out_v.data(), in_v.data(), with_mix ? mix_v.data() : nullptr, r);
      EXPECT_EQ(out_v.bytes(), ToVectorLayout(expected));
    }
  }
}

// Whole ROMix on the table of N and r, N = 6 and 7 included: not powers of
// two, so the mask N - 1 skips entries and odd N adds a BlockMix; not RFC
// 7914 values, but the same in both variants.
TEST_F(RomixVector, RomixMatchesPortable) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (uint32_t r : {1u, 2u, 3u}) {
    for (uint32_t N : {1u, 2u, 4u, 8u, 16u, 6u, 7u}) {
      SCOPED_TRACE("N = " + std::to_string(N) + ", r = " + std::to_string(r));
      const size_t bytes = 128 * size_t{r};
      const std::vector<uint8_t> block = RandomBytes(rng_, bytes);

      AlignedBytes b_portable(block), y(bytes), v(N * bytes);
      romix_portable(b_portable.data(), y.data(), v.data(), N, r);

      AlignedBytes b_vector(block);
      romix_vector(b_vector.data(), y.data(), v.data(), N, r);
      EXPECT_EQ(b_vector.bytes(), b_portable.bytes());
      EXPECT_NE(b_vector.bytes(), block);
    }
  }
}

}  // namespace

#endif  // VARDHASH_CPU_X86
