// PBKDF2-HMAC-SHA256: RFC 7914 section 11, round counts, output lengths.
// The known outputs run under each feature set that chooses a SHA-256
// compression form this processor runs.
#include "scrypt/pbkdf2_hmac_sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scrypt/bytes.h"
#include "tests/scrypt/cpu_feature_sets.h"

namespace {

// Each size is narrowed to uint32_t for the call, so inputs must fit in 32 bits; the default
// feature set is detected afresh on each call that omits it.
std::vector<uint8_t> Pbkdf2(const std::vector<uint8_t>& password,
                            const std::vector<uint8_t>& salt, uint64_t rounds,
                            size_t out_len, CpuFeatures cpu = detect_cpu_features()) {
  std::vector<uint8_t> out(out_len);
  pbkdf2_hmac_sha256(password.data(), static_cast<uint32_t>(password.size()),
                     salt.data(), static_cast<uint32_t>(salt.size()), rounds,
                     out.data(), static_cast<uint32_t>(out_len), cpu);
  return out;
}

// The hex length of output decides how many bytes are derived and checked: 128 hex digits give 64
// bytes, which is two 32-byte SHA-256 blocks.
struct Pbkdf2Case {
  const char* name;
  std::vector<uint8_t> password;
  std::vector<uint8_t> salt;
  uint64_t rounds;
  const char* output;
};

// Bytes count up from 0 and wrap after 250: index 251 holds 0 again and index 300 holds 49.
std::vector<uint8_t> Pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

TEST(Pbkdf2HmacSha256, KnownOutputs) {
  // The first two are RFC 7914 section 11; the rest were taken from OpenSSL.
  const Pbkdf2Case cases[] = {
      {"rfc7914_passwd", Vec("passwd"), Vec("salt"), 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"rfc7914_80000_rounds", Vec("Password"), Vec("NaCl"), 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      {"rounds_1", Vec("password"), Vec("salt"), 1,
       "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"rounds_2", Vec("password"), Vec("salt"), 2,
       "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"rounds_3", Vec("password"), Vec("salt"), 3,
       "ad35240ac683febfaf3cd49d845473fbbbaa2437f5f82d5a415ae00ac76c6bfc"},
      {"salt_of_1000_bytes", Vec("password"), Pattern(1000), 1,
       "3ebd6511b12f46db6e6712c730737ae7fe11c47e4c4aecf4ee019dddf8a92f20"
       "02b89b2185bc22a7"},
      {"password_of_100_bytes", Pattern(100), Vec("salt"), 2,
       "4556b112863cb40855469dfa326e0c9ebee3d578fcef3a7d4b6af375fb7a341c"},
  };
  // Every case runs under every feature set, and the trace names both, so a failure points at one
  // form and one case.
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    for (const Pbkdf2Case& c : cases) {
      SCOPED_TRACE(FeatureSetName(cpu) + ", " + c.name);
      // The expected length sets out_len. For salt_of_1000_bytes, 80 hex digits give 40 bytes: one
      // full block plus 8 bytes of a second.
      const std::vector<uint8_t> expected = Hex(c.output);
      EXPECT_EQ(Pbkdf2(c.password, c.salt, c.rounds, expected.size(), cpu), expected);
    }
  }
}

// A round count of 0 must derive the same bytes as 1.
TEST(Pbkdf2HmacSha256, ZeroRoundsBehavesAsOne) {
  EXPECT_EQ(Pbkdf2(Vec("password"), Vec("salt"), 0, 32),
            Pbkdf2(Vec("password"), Vec("salt"), 1, 32));
}

// The output is written exactly: a guard of sentinel bytes after out_len
// must survive, and a shorter output is a prefix of a longer one.
TEST(Pbkdf2HmacSha256, WritesExactlyOutLenBytes) {
  // The 64-byte reference, two blocks long, whose prefix each shorter length must match.
  const std::vector<uint8_t> full = Pbkdf2(Vec("passwd"), Vec("salt"), 1, 64);
  // The lengths sit around the 32-byte block edge: none, one byte, one short of a block, one exact
  // block, one past it, and one short of two blocks.
  for (uint32_t out_len : {0u, 1u, 31u, 32u, 33u, 63u}) {
    SCOPED_TRACE(out_len);
    // 16 guard bytes of 0xA5 follow out_len. With out_len 0, the buffer holds only the guard.
    std::vector<uint8_t> buffer(out_len + 16, 0xA5);
    pbkdf2_hmac_sha256(Bytes("passwd"), 6, Bytes("salt"), 4, 1, buffer.data(), out_len,
                       detect_cpu_features());
    const uint8_t* written = buffer.data();
    EXPECT_EQ(std::vector<uint8_t>(written, written + out_len),
              std::vector<uint8_t>(full.data(), full.data() + out_len));
    EXPECT_EQ(std::vector<uint8_t>(written + out_len, written + out_len + 16),
              std::vector<uint8_t>(16, 0xA5));
  }
}

TEST(Pbkdf2HmacSha256, OutputMayBeTheSaltBuffer) {
  std::vector<uint8_t> buffer = Pattern(48);
  // The expected bytes come from a separate copy of the salt, made before the shared buffer is
  // overwritten.
  const std::vector<uint8_t> expected = Pbkdf2(Vec("pw"), buffer, 2, 48);
  // Output and salt are the same 48 bytes, so the result matches only if the salt is read before
  // any output lands on it.
  pbkdf2_hmac_sha256(Bytes("pw"), 2, buffer.data(), 48, 2, buffer.data(), 48,
                     detect_cpu_features());
  EXPECT_EQ(buffer, expected);
}

}  // namespace
