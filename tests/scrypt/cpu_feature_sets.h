// The processor feature sets that the SHA-256, HMAC and PBKDF2 tests run
// under: none, which chooses the portable compression, and this processor's,
// which chooses the fastest form it runs. Both can run here.
#ifndef VARDHASH_TESTS_SCRYPT_CPU_FEATURE_SETS_H
#define VARDHASH_TESTS_SCRYPT_CPU_FEATURE_SETS_H

#include <cstdio>
#include <string>
#include <vector>

#include "scrypt/cpu_features.h"

inline std::vector<CpuFeatures> FeatureSetsHere() {
  const CpuFeatures here = detect_cpu_features();
  if (here == 0) return {0};
  return {0, here};
}

// For a trace: "features 0x104".
inline std::string FeatureSetName(CpuFeatures cpu) {
  char text[32];
  std::snprintf(text, sizeof text, "features %#x", static_cast<unsigned>(cpu));
  return text;
}

#endif  // VARDHASH_TESTS_SCRYPT_CPU_FEATURE_SETS_H
