#include "openssl_chain.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kN = 512;
constexpr uint64_t kR = 256;
constexpr uint64_t kP = 1;
// ROMix needs 128 * r * N = 16 MiB; OpenSSL's default cap is 32 MiB, which
// would do, but the limit is stated rather than relied upon.
constexpr uint64_t kMaxMemory = 64ull * 1024 * 1024;

ChainedKey OpenSslScrypt(const uint8_t* password, size_t password_len, const uint8_t* salt,
                         size_t salt_len) {
  // OpenSSL takes a null pointer as "no bytes"; a valid pointer is passed
  // anyway so that a zero length alone says "empty".
  static const uint8_t kNothing = 0;
  ChainedKey out{};
  const int ok = EVP_PBE_scrypt(reinterpret_cast<const char*>(password_len == 0 ? &kNothing : password),
                                password_len, salt_len == 0 ? &kNothing : salt, salt_len, kN, kR,
                                kP, kMaxMemory, out.data(), out.size());
  EXPECT_EQ(ok, 1) << "EVP_PBE_scrypt failed";
  return out;
}

}  // namespace

ChainedKey OpenSslChainedKey(const uint8_t* password, size_t password_len, const uint8_t* salt,
                             size_t salt_len, uint32_t runs) {
  ChainedKey key{};
  ChainedKey output = OpenSslScrypt(password, password_len, salt, salt_len);
  for (uint32_t run = 1;; ++run) {
    for (size_t i = 0; i < key.size(); ++i) key[i] ^= output[i];
    if (run >= runs) return key;
    output = OpenSslScrypt(password, password_len, output.data(), output.size());
  }
}
