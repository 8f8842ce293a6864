// The choice of ROMix routine: a pure function of the features, made anew
// on every scrypt_derive call from the features it detected, and the seam
// that tests and benchmarks use.
#include "scrypt/select_romix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "scrypt/cpu_features.h"
#include "scrypt/romix_portable.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/romix_vector.h"
#include "scrypt/scrypt.h"

namespace {

std::string Name(RomixRoutine routine) { return romix_name(routine); }

// Which routine a feature set selects: SSE2 decides between vector and
// portable (only on x86), and among the vector forms AVX-512VL, with the
// system's consent folded into its bit, decides the widest.
TEST(RomixFor, Sse2DecidesTheVariantAndAvx512TheForm) {
  struct Case {
    CpuFeatures features;
    RomixRoutine expected;
  };
#if VARDHASH_CPU_X86
  const RomixRoutine sse2 = romix_vector, avx512 = romix_vector_avx512;
#else
  const RomixRoutine sse2 = romix_portable, avx512 = romix_portable;
#endif
  const Case cases[] = {
      {0, romix_portable},
      {HasMMX, romix_portable},
      {HasMMX | HasSSE, romix_portable},
      {0x5F & ~HasSSE2, romix_portable},
      {(0x5F & ~HasSSE2) | HasSHA | HasAVX512VL, romix_portable},
      {HasSSE2, sse2},
      {0x5F, sse2},
      {0x5F | HasSHA, sse2},
      {HasSSE2 | HasAVX512VL, avx512},
      {0x5F | HasSHA | HasAVX512VL, avx512},
  };
  for (const Case& c : cases)
    EXPECT_EQ(romix_for(c.features), c.expected)
        << "features " << c.features << ": got " << Name(romix_for(c.features));
}

TEST(SelectRomix, FollowsTheFeaturesItIsHanded) {
  for (const CpuFeatures features : {CpuFeatures{0}, HasSSE2, HasSSE2 | HasAVX512VL,
                                     detect_cpu_features()}) {
    EXPECT_EQ(select_romix(features), romix_for(features)) << "features " << features;
    EXPECT_EQ(romix_last_selected(), romix_for(features));
  }
}

void DeriveOnce() {
  std::array<uint8_t, 32> out{};
  scrypt_derive(nullptr, 0, nullptr, 0, 4, 1, 1, out.data(), 32);
}

TEST(SelectRomix, OverrideForcesTheRoutineOfEachDerivation) {
  const RomixRoutine detected = romix_for(detect_cpu_features());
  {
    ScopedRomixOverride force(romix_portable);
    DeriveOnce();
    EXPECT_EQ(Name(romix_last_selected()), "portable");
  }
  DeriveOnce();
  EXPECT_EQ(romix_last_selected(), detected);
}

TEST(SelectRomix, RoutinesHereArePortableThenTheDetectedOne) {
  const RomixRoutines here = romix_routines_here();
  ASSERT_GE(here.count, 1u);
  EXPECT_EQ(Name(here.routines[0]), "portable");
  const bool has_vector = VARDHASH_CPU_X86 && (detect_cpu_features() & HasSSE2) != 0;
  ASSERT_EQ(here.count, has_vector ? 2u : 1u);
  if (has_vector) {
    EXPECT_EQ(Name(here.routines[1]), "vector");
  }
}

// The emulated test runs name the processor model's routine in
// VARDHASH_EXPECT_ROMIX ("portable" or "vector"); a derivation must run it.
TEST(SelectRomix, RunsTheRoutineExpectedOfThisProcessor) {
  const char* expected = std::getenv("VARDHASH_EXPECT_ROMIX");
  if (expected == nullptr) GTEST_SKIP() << "VARDHASH_EXPECT_ROMIX not set";
  DeriveOnce();
  EXPECT_EQ(Name(romix_last_selected()), expected)
      << "detected features " << detect_cpu_features();
}

}  // namespace
