// Each form of SHA-256 compression run directly, not through the choice
// sha256_compress makes: on FIPS 180-4's example messages and the padding
// boundaries (padded here, so that the forms alone do the hashing) and
// against each other on seeded random runs of blocks, from random chaining
// values. Forms the processor lacks are skipped with a message, never run.
// Then the choice itself, over processors described by their features.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scrypt/cpu_features.h"
#include "scrypt/sha256.h"
#include "scrypt/sha256_compress_forms.h"
#include "tests/scrypt/bytes.h"
#include "tests/scrypt/sha256_digest_cases.h"

namespace {

// Replays as is: the seed is fixed, and the tests that use it print it.
constexpr uint32_t kSeed = 0x5a256c01;

struct Form {
  const char* name;
  Sha256CompressRoutine compress;  // null: not built for this processor
  bool runs_here;
};

// The SHA-extension form where this build has it; null elsewhere.
Sha256CompressRoutine ShaniForm() {
  if constexpr (VARDHASH_CPU_X86) return sha256_compress_shani;
  return nullptr;
}

// The forms this processor runs; each one it lacks is named once, with a
// message, by the test that asks.
std::vector<Form> FormsThatRunHere() {
  const bool has_sha = (detect_cpu_features() & HasSHA) != 0;
  const Form all[] = {{"portable", sha256_compress_portable, true},
                      {"shani", ShaniForm(), ShaniForm() != nullptr && has_sha}};
  std::vector<Form> runnable;
  for (const Form& form : all) {
    if (form.runs_here)
      runnable.push_back(form);
    else
      std::printf("form %s: not on this processor, skipped\n", form.name);
  }
  return runnable;
}

// The message padded to whole blocks as FIPS 180-4 section 5.1.1 pads it:
// 0x80, zeros to 56 mod 64, the length in bits big-endian.
std::vector<uint8_t> Padded(const std::string& message) {
  std::vector<uint8_t> blocks(message.begin(), message.end());
  const uint64_t bits = 8 * uint64_t{message.size()};
  blocks.push_back(0x80);
  while (blocks.size() % 64 != 56) blocks.push_back(0);
  for (int shift = 56; shift >= 0; shift -= 8) blocks.push_back(static_cast<uint8_t>(bits >> shift));
  return blocks;
}

std::vector<uint8_t> DigestWith(Sha256CompressRoutine compress, const std::string& message) {
  const std::vector<uint8_t> blocks = Padded(message);
  Sha256State st;
  sha256_init(&st, 0);
  compress(&st, blocks.data(), static_cast<uint32_t>(blocks.size() / 64));
  EXPECT_EQ(st.bit_count, 8 * uint64_t{blocks.size()});
  std::vector<uint8_t> digest;
  for (uint32_t word : st.h)
    for (int shift = 24; shift >= 0; shift -= 8) digest.push_back(static_cast<uint8_t>(word >> shift));
  return digest;
}

TEST(Sha256Forms, EachFormGivesThePublishedDigests) {
  for (const Form& form : FormsThatRunHere()) {
    for (const DigestCase& c : kDigestCases)
      EXPECT_EQ(DigestWith(form.compress, c.message), Hex(c.digest)) << form.name << ": " << c.name;
  }
}

// Random chaining values, block counts 0..9 in one call and blocks at odd
// addresses: every form must leave the same h and bit_count as the portable
// one, which the published digests above pin down.
TEST(Sha256Forms, FormsAgreeOnRandomRunsOfBlocks) {
  std::printf("seed %#x\n", kSeed);
  RecordProperty("seed", std::to_string(kSeed));
  std::mt19937 rng(kSeed);
  const std::vector<Form> forms = FormsThatRunHere();
  for (int trial = 0; trial < 200; ++trial) {
    const uint32_t n = static_cast<uint32_t>(trial % 10);
    const size_t offset = rng() % 16;  // the forms may not assume alignment
    const std::vector<uint8_t> buffer = RandomBytes(rng, offset + 64 * size_t{n});
    Sha256State start;
    sha256_init(&start, 0);
    for (uint32_t& word : start.h) word = static_cast<uint32_t>(rng());
    start.bit_count = uint64_t{rng()} << 32 | rng();  // carries into the upper half too

    Sha256State expected = start;
    sha256_compress_portable(&expected, buffer.data() + offset, n);
    EXPECT_EQ(expected.bit_count, start.bit_count + 512 * uint64_t{n});
    for (const Form& form : forms) {
      Sha256State st = start;
      form.compress(&st, buffer.data() + offset, n);
      EXPECT_EQ(std::memcmp(st.h, expected.h, sizeof st.h), 0)
          << form.name << ", trial " << trial << ", " << n << " blocks, seed " << kSeed;
      EXPECT_EQ(st.bit_count, expected.bit_count) << form.name << ", trial " << trial;
    }
  }
}

// The choice is a pure function of the features: HasSHA alone decides, and
// only in a build that has the SHA-extension form.
TEST(Sha256Forms, HasShaAloneChoosesTheShaExtensionForm) {
  const Sha256CompressRoutine with_sha =
      ShaniForm() != nullptr ? ShaniForm() : sha256_compress_portable;
  const struct {
    CpuFeatures features;
    Sha256CompressRoutine expected;
  } cases[] = {
      {0, sha256_compress_portable},
      {0x5F, sha256_compress_portable},
      {0x5F | HasAVX512VL, sha256_compress_portable},
      {HasSHA, with_sha},
      {HasSHA | 0x5F | HasAVX512VL, with_sha},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sha256_compress_for(c.features), c.expected) << "features " << c.features;
  std::printf("this processor: sha256_compress runs the %s form\n",
              sha256_compress_for(detect_cpu_features()) == sha256_compress_portable ? "portable"
                                                                                     : "shani");
}

}  // namespace
