// The choice of ROMix routine: a pure function of the features, made anew
// on every scrypt_derive call, and the seam that tests and benchmarks use.
#include "scrypt/select_romix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "scrypt/cpu_features.h"
#include "scrypt/romix_portable.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/scrypt.h"

namespace {

std::string Name(RomixRoutine routine) { return romix_name(routine); }

// Which routine a feature set selects; only SSE2 decides, and only on x86.
TEST(RomixFor, OnlySse2Decides) {
  const std::string with_sse2 = VARDHASH_CPU_X86 ? "vector" : "portable";
  const struct {
    CpuFeatures features;
    std::string expected;
  } cases[] = {
      {0, "portable"},
      {HasMMX, "portable"},
      {HasMMX | HasSSE, "portable"},
      {0x5F & ~HasSSE2, "portable"},
      {HasSSE2, with_sse2},
      {0x5F, with_sse2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Name(romix_for(c.features)), c.expected) << "features " << c.features;
}

TEST(SelectRomix, FollowsDetectionOnEveryCall) {
  const RomixRoutine expected = romix_for(detect_cpu_features());
  EXPECT_EQ(select_romix(), expected);
  EXPECT_EQ(romix_last_selected(), expected);
  EXPECT_EQ(select_romix(), expected);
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
