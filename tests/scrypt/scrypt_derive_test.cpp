// scrypt_derive: RFC 7914 section 12 and the aliasing the driver allows.
#include "scrypt/scrypt.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/self_test_vectors.h"
#include "scrypt/cpu_features.h"
#include "scrypt/pbkdf2_hmac_sha256.h"
#include "tests/scrypt/bytes.h"

namespace {

std::vector<uint8_t> Derive(const ScryptVector& v) {
  std::vector<uint8_t> out(v.output.size());
  scrypt_derive(scrypt_vector_bytes(v.password), Len(v.password),
                scrypt_vector_bytes(v.salt), Len(v.salt), v.N, v.r, v.p,
                out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> Expected(const ScryptVector& v) {
  return std::vector<uint8_t>(v.output.begin(), v.output.end());
}

// Vectors 1 to 3; vector 4 needs 1 GiB and runs in its own test program.
TEST(ScryptDerive, Rfc7914Section12) {
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("vector " + std::to_string(i + 1));
    EXPECT_EQ(Derive(kScryptVectors[i]), Expected(kScryptVectors[i]));
  }
}

TEST(ScryptDerive, SelfTestTableHoldsVectorsOneAndTwo) {
  EXPECT_EQ(std::vector<uint8_t>(SelfTestExpected.begin(), SelfTestExpected.begin() + 64),
            Expected(kScryptVectors[0]));
  EXPECT_EQ(std::vector<uint8_t>(SelfTestExpected.begin() + 64, SelfTestExpected.end()),
            Expected(kScryptVectors[1]));
}

// The iterated derivation passes its previous output as salt and output.
TEST(ScryptDerive, OutputMayBeTheSaltBuffer) {
  std::array<uint8_t, 32> buffer{};
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(3 * i + 1);
  std::array<uint8_t, 32> separate{};
  scrypt_derive(Bytes("pw"), 2, buffer.data(), 32, 16, 2, 2, separate.data(), 32);
  scrypt_derive(Bytes("pw"), 2, buffer.data(), 32, 16, 2, 2, buffer.data(), 32);
  EXPECT_EQ(buffer, separate);
}

// p = 0 runs no ROMix: the output is PBKDF2 over an empty salt.
TEST(ScryptDerive, NoLanesIsPbkdf2OfEmptySalt) {
  std::array<uint8_t, 40> out{}, expected{};
  scrypt_derive(Bytes("pw"), 2, Bytes("salt"), 4, 16, 1, 0, out.data(), 40);
  pbkdf2_hmac_sha256(Bytes("pw"), 2, nullptr, 0, 1, expected.data(), 40, detect_cpu_features());
  EXPECT_EQ(out, expected);
}

}  // namespace
