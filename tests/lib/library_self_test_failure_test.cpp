// A library whose self-test fails derives nothing: every derivation says
// so with its own status, and leaves the key all zero. The engine is made
// wrong through the test seam of the ROMix choice before the library's
// first use, in a program of its own (the self-test runs once a process).
#include "vardhash.h"

#include <gtest/gtest.h>

#include <array>

#include "scrypt/romix_portable.h"
#include "scrypt/romix_selection_seam.h"

namespace {

// ROMix as it should be, but for one bit of its result.
void OneBitOffRomix(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_portable(B, Y, V, N, r);
  B[0] ^= 0x01;
}

// ROMix as it should be at vector 1's cost (N = 16) and at the
// derivation's, but a bit off at vector 2's (N = 1024): only a self-test
// that checks vector 2 finds it.
void WrongAtVectorTwoRomix(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_portable(B, Y, V, N, r);
  if (N == 1024) B[0] ^= 0x01;
}

// Each case runs in a process of its own under CTest; the engine is wrong
// from the first use on.
TEST(LibrarySelfTestFailure, AFaultOnlyVectorTwoShowsIsFound) {
  const ScopedRomixOverride wrong(WrongAtVectorTwoRomix);
  EXPECT_EQ(vardhash_self_test(), VARDHASH_ERROR_SELF_TEST);
}

TEST(LibrarySelfTestFailure, NothingIsDerivedAndEveryFormSaysWhy) {
  const ScopedRomixOverride wrong(OneBitOffRomix);
  std::array<uint8_t, VARDHASH_KEY_BYTES> key;
  key.fill(0xA5);
  EXPECT_EQ(vardhash_derive("pw", 2, nullptr, 1, key.data()), VARDHASH_ERROR_SELF_TEST);
  EXPECT_EQ(key, (std::array<uint8_t, VARDHASH_KEY_BYTES>{}));
  key.fill(0xA5);
  EXPECT_EQ(vardhash_derive_timed("pw", 2, nullptr, 1000, nullptr, nullptr, key.data(), nullptr,
                                  nullptr),
            VARDHASH_ERROR_SELF_TEST);
  EXPECT_EQ(key, (std::array<uint8_t, VARDHASH_KEY_BYTES>{}));
  vardhash_derivation* derivation = nullptr;
  EXPECT_EQ(vardhash_begin(&derivation, "pw", 2, nullptr, 1), VARDHASH_ERROR_SELF_TEST);
  EXPECT_EQ(derivation, nullptr);
  EXPECT_EQ(vardhash_self_test(), VARDHASH_ERROR_SELF_TEST);
}

// The result stands for the process: a failed engine is not trusted again
// because a later check might pass.
TEST(LibrarySelfTestFailure, TheVerdictHoldsForTheProcess) {
  {
    const ScopedRomixOverride wrong(OneBitOffRomix);
    EXPECT_EQ(vardhash_self_test(), VARDHASH_ERROR_SELF_TEST);
  }
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  EXPECT_EQ(vardhash_derive("pw", 2, nullptr, 1, key.data()), VARDHASH_ERROR_SELF_TEST);
}

}  // namespace
