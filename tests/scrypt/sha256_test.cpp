// SHA-256 against FIPS 180-4's example messages, the padding boundaries,
// and every way of splitting a message across absorbs, under each feature
// set that chooses a compression form this processor runs.
#include "scrypt/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tests/scrypt/bytes.h"
#include "tests/scrypt/cpu_feature_sets.h"
#include "tests/scrypt/sha256_digest_cases.h"

namespace {

std::vector<uint8_t> Digest(const std::vector<uint8_t>& message, CpuFeatures cpu) {
  std::vector<uint8_t> digest(32);
  sha256_digest(digest.data(), message.data(), static_cast<uint32_t>(message.size()), cpu);
  return digest;
}

TEST(Sha256, PublishedAndBoundaryDigests) {
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    for (const DigestCase& c : kDigestCases) {
      SCOPED_TRACE(FeatureSetName(cpu) + ", " + c.name);
      EXPECT_EQ(Digest(Vec(c.message), cpu), Hex(c.digest));
    }
  }
}

// Absorbs message in pieces of the given sizes (cut short at the end of the
// message; a last piece takes the rest), then finishes.
std::vector<uint8_t> DigestInPieces(const std::vector<uint8_t>& message,
                                    const std::vector<uint32_t>& pieces, CpuFeatures cpu) {
  Sha256State st;
  sha256_init(&st, cpu);
  size_t at = 0;
  for (uint32_t piece : pieces) {
    piece = std::min<uint32_t>(piece, static_cast<uint32_t>(message.size() - at));
    sha256_update(&st, message.data() + at, piece);
    at += piece;
  }
  sha256_update(&st, message.data() + at, static_cast<uint32_t>(message.size() - at));
  std::vector<uint8_t> digest(32);
  sha256_finish(&st, digest.data());
  return digest;
}

TEST(Sha256, AnySplitGivesTheSameDigest) {
  // The 896-bit example is 112 bytes; a 300-byte message spans five blocks.
  const std::vector<uint8_t> fips = Vec(kDigestCases[3].message);
  std::vector<uint8_t> long_message(300);
  std::iota(long_message.begin(), long_message.end(), uint8_t{0});
  const std::vector<std::vector<uint32_t>> splits = {
      {},
      {0, 0, 0},
      {1, 1, 1, 1, 1, 1, 1},
      {55, 1, 8},
      {63, 1},
      {64},
      {64, 0, 64},
      {10, 54, 0, 30},
      {65, 47},
      {100, 0, 1},
  };
  const std::vector<uint32_t> byte_by_byte(long_message.size(), 1);
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    SCOPED_TRACE(FeatureSetName(cpu));
    for (const auto& split : splits) {
      SCOPED_TRACE(::testing::PrintToString(split));
      EXPECT_EQ(DigestInPieces(fips, split, cpu), Hex(kDigestCases[3].digest));
      EXPECT_EQ(DigestInPieces(long_message, split, cpu), Digest(long_message, cpu));
    }
    EXPECT_EQ(DigestInPieces(long_message, byte_by_byte, cpu), Digest(long_message, cpu));
  }
}

TEST(Sha256, CountsAndBufferAfterAbsorbs) {
  std::vector<uint8_t> message(70, 0x61);
  Sha256State st;
  sha256_init(&st, detect_cpu_features());
  sha256_update(&st, message.data(), 64);
  EXPECT_EQ(st.bit_count, 512u);  // compressed during the absorb
  EXPECT_EQ(st.buffer_len, 0u);
  sha256_init(&st, detect_cpu_features());
  sha256_update(&st, message.data(), 70);
  EXPECT_EQ(st.bit_count, 512u);
  EXPECT_EQ(st.buffer_len, 6u);
  sha256_update(&st, nullptr, 0);  // an empty absorb may pass no data at all
  EXPECT_EQ(st.buffer_len, 6u);
}

TEST(Sha256, CopiedStateContinuesIndependently) {
  const std::vector<uint8_t> abc = Vec("abc");
  Sha256State st;
  sha256_init(&st, detect_cpu_features());
  sha256_update(&st, abc.data(), 1);
  Sha256State copy = st;
  std::vector<uint8_t> d1(32), d2(32);
  sha256_update(&st, abc.data() + 1, 2);
  sha256_finish(&st, d1.data());
  sha256_update(&copy, abc.data() + 1, 2);
  sha256_finish(&copy, d2.data());
  EXPECT_EQ(d1, Hex(kDigestCases[1].digest));
  EXPECT_EQ(d2, d1);
}

}  // namespace
