// The library with a password of the largest length it takes: 4 GiB, in
// a process of its own (label large: `ctest -LE large` skips it). Built
// for 64-bit processes alone, which can hold two copies of it.
#include "vardhash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// vardhash_begin takes every password vardhash_derive takes, up to
// 4,294,967,295 bytes (where the process can hold two copies of it).
TEST(LibraryStepwise, TakesTheLongestPasswordTheOneCallTakes) {
  const size_t longest = UINT32_MAX;
  // Zero pages from calloc: only the derivation's copy takes memory.
  std::unique_ptr<void, decltype(&std::free)> password(std::calloc(longest, 1), &std::free);
  if (password == nullptr) GTEST_SKIP() << "no 4 GiB for the password here";
  vardhash_derivation* derivation = nullptr;
  const int status = vardhash_begin(&derivation, password.get(), longest, nullptr, 1);
  if (status == VARDHASH_ERROR_OUT_OF_MEMORY) GTEST_SKIP() << "no 4 GiB for its copy here";
  ASSERT_EQ(status, VARDHASH_OK);
  uint32_t runs = 7;
  EXPECT_EQ(vardhash_end(derivation, nullptr, &runs, nullptr), VARDHASH_OK);
  EXPECT_EQ(runs, 0u);
  EXPECT_EQ(vardhash_begin(&derivation, password.get(), longest + 1, nullptr, 1),
            VARDHASH_ERROR_PASSWORD_TOO_LONG);
}

}  // namespace
