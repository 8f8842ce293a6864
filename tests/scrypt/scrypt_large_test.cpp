// RFC 7914 section 12, vector 4: a 1 GiB table. Labelled "large" so that
// `ctest -LE large` leaves it out.
#include "scrypt/scrypt.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/self_test_vectors.h"

namespace {

TEST(ScryptDeriveLarge, Rfc7914Section12Vector4) {
  const ScryptVector& v = kScryptVectors[3];
  std::vector<uint8_t> out(64);
  scrypt_derive(scrypt_vector_bytes(v.password), static_cast<uint32_t>(v.password.size()),
                scrypt_vector_bytes(v.salt), static_cast<uint32_t>(v.salt.size()), v.N,
                v.r, v.p, out.data(), 64);
  EXPECT_EQ(out, std::vector<uint8_t>(v.output.begin(), v.output.end()));
}

}  // namespace
