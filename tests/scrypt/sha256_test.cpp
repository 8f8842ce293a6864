// SHA-256 against FIPS 180-4's example messages, the padding boundaries,
// and every way of splitting a message across absorbs.
#include "scrypt/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tests/scrypt/bytes.h"

namespace {

std::vector<uint8_t> Digest(const std::vector<uint8_t>& message) {
  std::vector<uint8_t> digest(32);
  sha256_digest(digest.data(), message.data(), static_cast<uint32_t>(message.size()));
  return digest;
}

struct DigestCase {
  const char* name;
  std::string message;
  const char* digest;
};

// FIPS 180-4 examples (NIST's SHA-256 example documents), plus 'a' repeated
// across the padding boundaries, whose digests were taken from OpenSSL.
const DigestCase kDigestCases[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448_bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896_bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"million_a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"a55_one_padding_block", std::string(55, 'a'),
     "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"a56_two_padding_blocks", std::string(56, 'a'),
     "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"a63", std::string(63, 'a'),
     "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {"a64_whole_block", std::string(64, 'a'),
     "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
};

TEST(Sha256, PublishedAndBoundaryDigests) {
  for (const DigestCase& c : kDigestCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Digest(Vec(c.message)), Hex(c.digest));
  }
}

// Absorbs message in pieces of the given sizes (cut short at the end of the
// message; a last piece takes the rest), then finishes.
std::vector<uint8_t> DigestInPieces(const std::vector<uint8_t>& message,
                                    const std::vector<uint32_t>& pieces) {
  Sha256State st;
  sha256_init(&st);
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
  for (const auto& split : splits) {
    SCOPED_TRACE(::testing::PrintToString(split));
    EXPECT_EQ(DigestInPieces(fips, split), Hex(kDigestCases[3].digest));
    EXPECT_EQ(DigestInPieces(long_message, split), Digest(long_message));
  }
  std::vector<uint32_t> byte_by_byte(long_message.size(), 1);
  EXPECT_EQ(DigestInPieces(long_message, byte_by_byte), Digest(long_message));
}

TEST(Sha256, CountsAndBufferAfterAbsorbs) {
  std::vector<uint8_t> message(70, 0x61);
  Sha256State st;
  sha256_init(&st);
  sha256_update(&st, message.data(), 64);
  EXPECT_EQ(st.bit_count, 512u);  // compressed during the absorb
  EXPECT_EQ(st.buffer_len, 0u);
  sha256_init(&st);
  sha256_update(&st, message.data(), 70);
  EXPECT_EQ(st.bit_count, 512u);
  EXPECT_EQ(st.buffer_len, 6u);
  sha256_update(&st, nullptr, 0);  // an empty absorb may pass no data at all
  EXPECT_EQ(st.buffer_len, 6u);
}

TEST(Sha256, CopiedStateContinuesIndependently) {
  const std::vector<uint8_t> abc = Vec("abc");
  Sha256State st;
  sha256_init(&st);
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
