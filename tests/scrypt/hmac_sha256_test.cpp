// HMAC-SHA256 against the test cases of RFC 4231, under each feature set
// that chooses a SHA-256 compression form this processor runs.
#include "scrypt/hmac_sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scrypt/bytes.h"
#include "tests/scrypt/cpu_feature_sets.h"

namespace {

// Feeds the whole message in a single update, after an init whose cpu argument chooses the
// compression form, and returns all 32 bytes of the tag.
std::vector<uint8_t> Mac(const std::vector<uint8_t>& key,
                         const std::vector<uint8_t>& data, CpuFeatures cpu) {
  HmacSha256State st;
  hmac_sha256_init(&st, key.data(), static_cast<uint32_t>(key.size()), cpu);
  hmac_sha256_update(&st, data.data(), static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> mac(32);
  hmac_sha256_finish(&st, mac.data());
  return mac;
}

struct MacCase {
  int number;
  std::vector<uint8_t> key;
  std::vector<uint8_t> data;
  const char* mac;  // case 5 publishes only the first 128 bits
};

std::vector<uint8_t> Repeat(uint8_t byte, size_t count) {
  return std::vector<uint8_t>(count, byte);
}

TEST(HmacSha256, Rfc4231TestCases) {
  std::vector<uint8_t> key4;
  // Case 4's key is the 25 bytes 0x01 through 0x19.
  for (uint8_t b = 1; b <= 25; ++b) key4.push_back(b);
  const MacCase cases[] = {
      {1, Repeat(0x0b, 20), Vec("Hi There"),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {2, Vec("Jefe"), Vec("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {3, Repeat(0xaa, 20), Repeat(0xdd, 50),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {4, key4, Repeat(0xcd, 50),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {5, Repeat(0x0c, 20), Vec("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
      {6, Repeat(0xaa, 131), Vec("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {7, Repeat(0xaa, 131),
       Vec("This is a test using a larger than block-size key and a larger than "
           "block-size data. The key needs to be hashed before being used by the "
           "HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  // The feature-set loop is outermost, so each compression form meets every case, including the
  // 131-byte keys that are longer than SHA-256's 64-byte block and so are hashed first.
  for (const CpuFeatures cpu : FeatureSetsHere()) {
    for (const MacCase& c : cases) {
      SCOPED_TRACE(FeatureSetName(cpu) + ", RFC 4231 case " + std::to_string(c.number));
      const std::vector<uint8_t> expected = Hex(c.mac);
      std::vector<uint8_t> mac = Mac(c.key, c.data, cpu);
      // Cuts the tag to the published length. Case 5's 32 hex digits give 16 bytes, so only the
      // first half is compared; the other cases give 32 bytes, and nothing is cut.
      mac.resize(expected.size());
      EXPECT_EQ(mac, expected);
    }
  }
}

TEST(HmacSha256, StateIsAllZeroAfterFinish) {
  HmacSha256State st;
  const std::vector<uint8_t> key = Vec("Jefe");
  // Uses this processor's features, so the check covers the form that would be chosen here.
  hmac_sha256_init(&st, key.data(), 4, detect_cpu_features());
  hmac_sha256_update(&st, key.data(), 4);
  uint8_t mac[32];
  hmac_sha256_finish(&st, mac);
  // Reads the state as raw bytes, padding included, so any byte left nonzero in any field fails
  // the test.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&st);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof st),
            std::vector<uint8_t>(sizeof st, 0));
}

}  // namespace
