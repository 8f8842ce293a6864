#include "derive/self_test.h"

#include <cstdint>
#include <cstring>

#include "derive/self_test_vectors.h"
#include "frontend/console_output.h"

namespace {

// Runs one known answer into output and stops the program when the engine
// gives anything else.
void CheckKnownAnswer(ScryptFunction derive, const ScryptVector& vector,
                      const uint8_t* expected, uint8_t (&output)[64]) {
  derive(ScryptVectorBytes(vector.password),
         static_cast<uint32_t>(vector.password.size()),
         ScryptVectorBytes(vector.salt), static_cast<uint32_t>(vector.salt.size()),
         vector.N, vector.r, vector.p, output, sizeof output);
  if (std::memcmp(output, expected, sizeof output) != 0) WriteErrorAndExit(SelfTestFailedMessage);
}

}  // namespace

void RunSelfTestWith(ScryptFunction derive) {
  // One buffer serves both runs; the second overwrites the first.
  uint8_t output[64];
  CheckKnownAnswer(derive, kSelfTestRun1, SelfTestExpected.data(), output);
  CheckKnownAnswer(derive, kSelfTestRun2, SelfTestExpected.data() + 64, output);
}

void RunSelfTest() { RunSelfTestWith(scrypt_derive); }
