// The engine against OpenSSL, an implementation written by others: scrypt
// over a table of parameter sets, and SHA-256, HMAC and PBKDF2 over sweeps
// of lengths under each feature set that chooses a SHA-256 compression form
// this processor runs.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scrypt/hmac_sha256.h"
#include "scrypt/pbkdf2_hmac_sha256.h"
#include "scrypt/scrypt.h"
#include "scrypt/sha256.h"
#include "tests/scrypt/bytes.h"
#include "tests/scrypt/cpu_feature_sets.h"

namespace {

// One fixed seed. Each test builds its own generator from it, so every test draws the same bytes
// whatever order the tests run in.
constexpr uint32_t kSeed = 0x0551c0de;

std::vector<uint8_t> OpensslScrypt(const std::vector<uint8_t>& password,
                                   const std::vector<uint8_t>& salt, uint64_t N,
                                   uint64_t r, uint64_t p, size_t out_len) {
  std::vector<uint8_t> out(out_len);
  // The 1 GiB limit is OpenSSL's memory cap. The largest table here is 128 × r × N = 128 × 256 ×
  // 512 bytes, which is 16 MiB, far under it. A result other than 1 fails the calling test through
  // EXPECT, because an ASSERT cannot be used in a function that returns a value.
  const int ok = EVP_PBE_scrypt(reinterpret_cast<const char*>(password.data()),
                                password.size(), salt.data(), salt.size(), N, r, p,
                                uint64_t{1} << 30, out.data(), out.size());
  EXPECT_EQ(ok, 1);
  return out;
}

struct ScryptCase {
  const char* name;
  size_t password_len, salt_len;
  uint32_t N, r, p;
  size_t out_len;
};

// Inputs are drawn from one generator in table order, password then salt for each case, so a case
// added in the middle changes the bytes of every later case. The last two cases share N 512, r 256
// and p 1, and differ only in whether there is a 32-byte salt.
const ScryptCase kScryptCases[] = {
    {"r_and_p_above_one", 8, 4, 4, 2, 3, 64},
    {"output_of_100_bytes", 8, 4, 16, 1, 1, 100},
    {"password_longer_than_a_block", 100, 16, 16, 1, 1, 32},
    {"odd_r", 3, 7, 32, 3, 2, 32},
    {"derivation_parameters_with_salt", 12, 32, 512, 256, 1, 32},
    {"derivation_parameters_without_salt", 12, 0, 512, 256, 1, 32},
};

TEST(OpensslCrossCheck, Scrypt) {
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (const ScryptCase& c : kScryptCases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> password = RandomBytes(rng, c.password_len);
    const std::vector<uint8_t> salt = RandomBytes(rng, c.salt_len);
    std::vector<uint8_t> out(c.out_len);
    scrypt_derive(password.data(), static_cast<uint32_t>(password.size()), salt.data(),
                  static_cast<uint32_t>(salt.size()), c.N, c.r, c.p, out.data(),
                  static_cast<uint32_t>(out.size()));
    EXPECT_EQ(out, OpensslScrypt(password, salt, c.N, c.r, c.p, c.out_len));
  }
}

TEST(OpensslCrossCheck, ScryptWithOutputInTheSaltBuffer) {
  std::mt19937 rng(kSeed);
  const std::vector<uint8_t> password = RandomBytes(rng, 9);
  std::vector<uint8_t> buffer = RandomBytes(rng, 32);
  // The expected key is taken first, while the buffer still holds the salt. The engine then reads
  // its salt from the same buffer it writes the key into.
  const std::vector<uint8_t> expected = OpensslScrypt(password, buffer, 512, 256, 1, 32);
  scrypt_derive(password.data(), 9, buffer.data(), 32, 512, 256, 1, buffer.data(), 32);
  EXPECT_EQ(buffer, expected);
}

TEST(OpensslCrossCheck, Sha256EveryLengthUpTo300) {
  std::mt19937 rng(kSeed);
  const std::vector<uint8_t> message = RandomBytes(rng, 300);
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    // Lengths 0 to 300 are prefixes of one message. They cross the 55/56 byte mark, where padding
    // needs a second block, and each of the four 64-byte block edges up to 256.
    for (uint32_t len = 0; len <= 300; ++len) {
      SCOPED_TRACE(FeatureSetName(cpu) + ", " + std::to_string(len) + " bytes");
      std::vector<uint8_t> ours(32), theirs(32);
      sha256_digest(ours.data(), message.data(), len, cpu);
      SHA256(message.data(), len, theirs.data());
      EXPECT_EQ(ours, theirs);
    }
  }
}

TEST(OpensslCrossCheck, HmacEveryKeyLengthUpTo150) {
  std::mt19937 rng(kSeed);
  const std::vector<uint8_t> key = RandomBytes(rng, 150);
  const std::vector<uint8_t> data = RandomBytes(rng, 77);
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    // Keys of up to 64 bytes are used as they are, and longer keys are hashed first, so the sweep
    // passes through both key paths and their edge at 64.
    for (uint32_t key_len = 0; key_len <= 150; ++key_len) {
      SCOPED_TRACE(FeatureSetName(cpu) + ", key of " + std::to_string(key_len) + " bytes");
      HmacSha256State st;
      hmac_sha256_init(&st, key.data(), key_len, cpu);
      hmac_sha256_update(&st, data.data(), 77);
      std::vector<uint8_t> ours(32), theirs(32);
      hmac_sha256_finish(&st, ours.data());
      unsigned int theirs_len = 0;
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key_len), data.data(), data.size(),
           theirs.data(), &theirs_len);
      EXPECT_EQ(ours, theirs);
    }
  }
}

TEST(OpensslCrossCheck, Pbkdf2LengthsAndRounds) {
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    // The generator is reseeded inside the feature-set loop, so each feature set gets the same
    // passwords and salts in the same order.
    std::mt19937 rng(kSeed);
    // These lengths straddle PBKDF2's 32-byte blocks: 31, 32 and 33 sit at the first edge, 95 is
    // two blocks plus 31 bytes, and 200 takes seven blocks, the last of which gives 8 bytes.
    for (uint32_t out_len : {1u, 31u, 32u, 33u, 95u, 200u}) {
      for (uint32_t rounds : {1u, 2u, 3u, 17u}) {
        SCOPED_TRACE(FeatureSetName(cpu) + ", " + std::to_string(out_len) + " bytes, " +
                     std::to_string(rounds) + " rounds");
        // Each length is drawn before its bytes: a password of 0 to 99 bytes, then a salt of 0 to
        // 299 bytes.
        const std::vector<uint8_t> password = RandomBytes(rng, rng() % 100);
        const std::vector<uint8_t> salt = RandomBytes(rng, rng() % 300);
        std::vector<uint8_t> ours(out_len), theirs(out_len);
        pbkdf2_hmac_sha256(password.data(), static_cast<uint32_t>(password.size()),
                           salt.data(), static_cast<uint32_t>(salt.size()), rounds,
                           ours.data(), out_len, cpu);
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                          static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(rounds),
                          EVP_sha256(), static_cast<int>(out_len), theirs.data());
        EXPECT_EQ(ours, theirs);
      }
    }
  }
}

}  // namespace
