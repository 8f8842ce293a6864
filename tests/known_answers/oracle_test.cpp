// Every line of the known-answer file, recomputed with OpenSSL's scrypt
// chained as the iterated key is defined: a wrong line cannot stand, and
// the file cannot drift from the definition, whoever regenerates it.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "known_answers_file.h"

namespace known_answers {
namespace {

constexpr uint64_t kN = 512;
constexpr uint64_t kR = 256;
constexpr uint64_t kP = 1;
// ROMix needs 128 * r * N = 16 MiB; OpenSSL's default cap is 32 MiB, which
// would do, but the limit is stated rather than relied upon.
constexpr uint64_t kMaxMemory = 64ull * 1024 * 1024;

Key OpenSslScrypt(const std::vector<uint8_t>& password, const uint8_t* salt, size_t salt_len) {
  // OpenSSL takes a null pointer as "no bytes"; a valid pointer is passed
  // anyway so that a zero length alone says "empty".
  static const uint8_t kNothing = 0;
  Key out{};
  const int ok = EVP_PBE_scrypt(
      reinterpret_cast<const char*>(password.empty() ? &kNothing : password.data()),
      password.size(), salt_len == 0 ? &kNothing : salt, salt_len, kN, kR, kP, kMaxMemory,
      out.data(), out.size());
  EXPECT_EQ(ok, 1) << "EVP_PBE_scrypt failed";
  return out;
}

// D1 = scrypt(P, S), D(k+1) = scrypt(P, Dk); the key is their XOR. S is
// empty (not 32 zero bytes) when the case has no salt.
Key IteratedKey(const KnownAnswer& known) {
  Key key{};
  Key output = OpenSslScrypt(known.password, known.salt ? known.salt->data() : nullptr,
                             known.salt ? known.salt->size() : 0);
  for (uint32_t run = 1;; ++run) {
    for (size_t i = 0; i < key.size(); ++i) key[i] ^= output[i];
    if (run == known.runs) return key;
    output = OpenSslScrypt(known.password, output.data(), output.size());
  }
}

class KnownAnswerOracle : public testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownAnswerOracle, OpenSslAgrees) {
  const KnownAnswer& known = GetParam();
  const Key expected = IteratedKey(known);
  EXPECT_EQ(ToHex(known.key.data(), known.key.size()), ToHex(expected.data(), expected.size()))
      << "line " << known.line << " of the known-answer file";
}

INSTANTIATE_TEST_SUITE_P(File, KnownAnswerOracle,
                         testing::ValuesIn(ProjectKnownAnswers().cases), CaseNamer());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownAnswerOracle);

}  // namespace
}  // namespace known_answers
