#include "core/known_answer_check.h"

#include <cstring>

#include "core/self_test_vectors.h"

namespace {

constexpr uint32_t OutputLength = 64;

// One known answer into output: the engine's status, and in *matched
// whether output then holds expected.
ScryptStatus check_vector(ScryptFunction derive, const ScryptVector& vector,
                          const uint8_t* expected, uint8_t (&output)[OutputLength],
                          bool* matched) {
  const ScryptStatus status =
      derive(scrypt_vector_bytes(vector.password), static_cast<uint32_t>(vector.password.size()),
             scrypt_vector_bytes(vector.salt), static_cast<uint32_t>(vector.salt.size()), vector.N,
             vector.r, vector.p, output, OutputLength);
  *matched = status == ScryptStatus::Ok && std::memcmp(output, expected, OutputLength) == 0;
  return status;
}

}  // namespace

KnownAnswerOutcome known_answer_check(ScryptFunction derive) {
  // One buffer serves both runs; the second overwrites the first.
  uint8_t output[OutputLength];
  static_assert(SelfTestExpected.size() == 2 * OutputLength);
  KnownAnswerOutcome outcome{ScryptStatus::Ok, false};
  outcome.engine =
      check_vector(derive, kSelfTestRun1, SelfTestExpected.data(), output, &outcome.matched);
  if (outcome.matched) {
    outcome.engine = check_vector(derive, kSelfTestRun2, SelfTestExpected.data() + OutputLength,
                                  output, &outcome.matched);
  }
  scrypt_release_kept_region();
  return outcome;
}
