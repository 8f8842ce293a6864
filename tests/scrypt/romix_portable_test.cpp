// The portable core: Salsa20/8, scryptBlockMix and scryptROMix against
// RFC 7914 sections 8 to 10, and the properties the ROMix loop relies on.
#include "scrypt/romix_portable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "scrypt/endian.h"
#include "scrypt/salsa20_8.h"
#include "tests/scrypt/bytes.h"

namespace {

// RFC 7914 section 9's input block (r = 1), which is also section 10's.
const char* const kMixInput =
    "f7 ce 0b 65 3d 2d 72 a4 10 8c f5 ab e9 12 ff dd"
    "77 76 16 db bb 27 a7 0e 82 04 f3 ae 2d 0f 6f ad"
    "89 f6 8f 48 11 d1 e8 7b cc 3b d7 40 0a 9f fd 29"
    "09 4f 01 84 63 95 74 f3 9a e5 a1 31 52 17 bc d7"
    "89 49 91 44 72 13 bb 22 6c 25 b5 4d a8 63 70 fb"
    "cd 98 43 80 37 46 66 bb 8f fc b5 bf 40 c2 54 b0"
    "67 d2 7c 51 ce 4a d5 fe d8 29 c9 0b 50 5a 57 1b"
    "7f 4d 1c ad 6a 52 3c da 77 0e 67 bc ea af 7e 89";

// Blocks of random bytes; the seed is fixed, so a failure replays as is.
constexpr uint32_t kSeed = 0x5eed7914;

std::vector<uint8_t> Salsa(const std::vector<uint8_t>& in) {
  uint32_t words[16];
  for (size_t k = 0; k < 16; ++k) words[k] = load32_le(in.data() + 4 * k);
  salsa20_8(words);
  std::vector<uint8_t> out(64);
  for (size_t k = 0; k < 16; ++k) store32_le(out.data() + 4 * k, words[k]);
  return out;
}

std::vector<uint8_t> BlockMix(const std::vector<uint8_t>& in,
                              const std::vector<uint8_t>* mix, uint32_t r) {
  std::vector<uint8_t> out(128 * r);
  blockmix_portable(out.data(), in.data(), mix ? mix->data() : nullptr, r);
  return out;
}

std::vector<uint8_t> RoMix(std::vector<uint8_t> block, uint32_t N, uint32_t r) {
  std::vector<uint8_t> scratch(128 * r), table(size_t{N} * 128 * r);
  romix_portable(block.data(), scratch.data(), table.data(), N, r);
  return block;
}

std::vector<uint8_t> Xor(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(a[i] ^ b[i]);
  return a;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t len) {
  return std::vector<uint8_t>(v.begin() + static_cast<std::ptrdiff_t>(at),
                              v.begin() + static_cast<std::ptrdiff_t>(at + len));
}

TEST(Salsa20_8, Rfc7914Section8) {
  EXPECT_EQ(Salsa(Hex("7e 87 9a 21 4f 3e c9 86 7c a9 40 e6 41 71 8f 26"
                      "ba ee 55 5b 8c 61 c1 b5 0d f8 46 11 6d cd 3b 1d"
                      "ee 24 f3 19 df 9b 3d 85 14 12 1e 4b 5a c5 aa 32"
                      "76 02 1d 29 09 c7 48 29 ed eb c6 8d b8 b8 c2 5e")),
            Hex("a4 1f 85 9c 66 08 cc 99 3b 81 ca cb 02 0c ef 05"
                "04 4b 21 81 a2 fd 33 7d fd 7b 1c 63 96 68 2f 29"
                "b4 39 31 68 e3 c9 e6 bc fe 6b c5 b7 a0 6d 96 ba"
                "e4 24 cc 10 2c 91 74 5c 24 ad 67 3d c7 61 8f 81"));
}

TEST(BlockMixPortable, Rfc7914Section9) {
  EXPECT_EQ(BlockMix(Hex(kMixInput), nullptr, 1),
            Hex("a4 1f 85 9c 66 08 cc 99 3b 81 ca cb 02 0c ef 05"
                "04 4b 21 81 a2 fd 33 7d fd 7b 1c 63 96 68 2f 29"
                "b4 39 31 68 e3 c9 e6 bc fe 6b c5 b7 a0 6d 96 ba"
                "e4 24 cc 10 2c 91 74 5c 24 ad 67 3d c7 61 8f 81"
                "20 ed c9 75 32 38 81 a8 05 40 f6 4c 16 2d cd 3c"
                "21 07 7c fe 5f 8d 5f e2 b1 a4 16 8f 95 36 78 b7"
                "7d 3b 3d 80 3b 60 e4 ab 92 09 96 e5 9b 4d 53 b6"
                "5d 2a 22 58 77 d5 ed f5 84 2c b9 f1 4e ef e4 25"));
}

// Even sub-blocks of the chain land in the first half, odd ones in the
// second: for r = 2 the chain is Y0..Y3, written as Y0 Y2 Y1 Y3.
TEST(BlockMixPortable, InterleavesOutputsForLargerR) {
  std::mt19937 rng(kSeed);
  const std::vector<uint8_t> in = RandomBytes(rng, 256);
  std::vector<uint8_t> x = Slice(in, 192, 64), y[4];
  for (size_t i = 0; i < 4; ++i) y[i] = x = Salsa(Xor(x, Slice(in, 64 * i, 64)));
  const std::vector<uint8_t> out = BlockMix(in, nullptr, 2);
  EXPECT_EQ(Slice(out, 0, 64), y[0]);
  EXPECT_EQ(Slice(out, 64, 64), y[2]);
  EXPECT_EQ(Slice(out, 128, 64), y[1]);
  EXPECT_EQ(Slice(out, 192, 64), y[3]);
}

TEST(BlockMixPortable, SecondInputEqualsXorFirst) {
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (uint32_t r : {1u, 2u, 3u}) {
    SCOPED_TRACE("r = " + std::to_string(r));
    const std::vector<uint8_t> in = RandomBytes(rng, 128 * r);
    const std::vector<uint8_t> mix = RandomBytes(rng, 128 * r);
    EXPECT_EQ(BlockMix(in, &mix, r), BlockMix(Xor(in, mix), nullptr, r));
  }
}

TEST(RomixPortable, Rfc7914Section10) {
  EXPECT_EQ(RoMix(Hex(kMixInput), 16, 1),
            Hex("79 cc c1 93 62 9d eb ca 04 7f 0b 70 60 4b f6 b6"
                "2c e3 dd 4a 96 26 e3 55 fa fc 61 98 e6 ea 2b 46"
                "d5 84 13 67 3b 99 b0 29 d6 65 c3 57 60 1f b4 26"
                "a0 b2 f4 bb a2 00 ee 9f 0a 43 d1 9b 57 1a 9c 71"
                "ef 11 42 e6 5d 5a 26 6f dd ca 83 2c e5 9f aa 7c"
                "ac 0b 9c f1 be 2b ff ca 30 0d 01 ee 38 76 19 c4"
                "ae 12 fd 44 38 f2 03 a0 e4 e1 c4 7e c3 14 86 1f"
                "4e 90 87 cb 33 39 6a 68 73 e8 f9 d2 53 9a 4b 8e"));
}

// N = 1: the table holds entry 0 only, then one double step with j = 0.
TEST(RomixPortable, SingleEntryTable) {
  std::mt19937 rng(kSeed);
  const std::vector<uint8_t> b = RandomBytes(rng, 128);
  const std::vector<uint8_t> x = BlockMix(b, nullptr, 1);
  const std::vector<uint8_t> y = BlockMix(x, &b, 1);
  EXPECT_EQ(RoMix(b, 1, 1), BlockMix(y, &b, 1));
}

// N that is not a power of two is mixed with the mask N - 1; with exactly
// sized regions, a sanitizer build would flag any access past the table.
TEST(RomixPortable, NonPowerOfTwoNStaysInItsTable) {
  std::mt19937 rng(kSeed);
  for (uint32_t N : {3u, 5u, 6u, 7u}) {
    SCOPED_TRACE("N = " + std::to_string(N));
    const std::vector<uint8_t> b = RandomBytes(rng, 256);
    const std::vector<uint8_t> first = RoMix(b, N, 2);
    EXPECT_NE(first, b);
    EXPECT_EQ(RoMix(b, N, 2), first);
  }
}

}  // namespace
