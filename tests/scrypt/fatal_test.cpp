// The engine's failures: the program's fatal path (messages on standard
// error, exit code 1), the statuses the library gets instead, and the
// parameters that would otherwise take the engine outside its regions.
#include "scrypt/fatal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "scrypt/region.h"
#include "scrypt/scrypt.h"

namespace {

constexpr const char* kAddressSpace =
    "^scrypt: not enough address space on this CPU to allocate required memory\n$";
constexpr const char* kBadParameters = "^scrypt: N and r must be at least 1\n$";

void Derive(uint32_t N, uint32_t r, uint32_t p) {
  uint8_t out[32];
  scrypt_derive(nullptr, 0, nullptr, 0, N, r, p, out, sizeof out);
}

TEST(FatalDeathTest, WritesMessageAndExitsWithOne) {
  EXPECT_EXIT(fatal_error("scrypt: out of memory"), ::testing::ExitedWithCode(1),
              "^scrypt: out of memory\n$");
}

TEST(FatalDeathTest, HandlerThatReturnsStillEndsTheProcess) {
  EXPECT_DEATH(
      {
        fatal_handler = [](const char*) {};
        fatal("scrypt: test");
      },
      "");
}

struct RefusedParameters {
  const char* name;
  uint32_t N, r, p;
  const char* message;
};

// Every case is refused before a region larger than a few bytes exists.
const RefusedParameters kRefused[] = {
    {"N_zero", 0, 1, 1, kBadParameters},
    {"r_zero", 16, 0, 1, kBadParameters},
    {"table_of_exactly_4_GiB", 1u << 25, 1, 1, kAddressSpace},
    {"block_size_past_32_bits", 1, 1u << 25, 1, kAddressSpace},
    {"table_size_past_64_bits", 0xFFFFFFFFu, 0xFFFFFFFFu, 1, kAddressSpace},
    {"lanes_past_32_bits", 1, 1, 1u << 25, kAddressSpace},
    {"lane_count_plus_one_wraps", 1, 1, 0xFFFFFFFFu, kAddressSpace},
};

TEST(ScryptDeriveDeathTest, RefusesParametersOutsideItsRegions) {
  for (const RefusedParameters& c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(Derive(c.N, c.r, c.p), ::testing::ExitedWithCode(1), c.message);
  }
}

// The same parameters through scrypt_try_derive: each refusal is returned,
// the output is not written, and the process goes on.
TEST(ScryptTryDerive, ReturnsEachRefusal) {
  for (const RefusedParameters& c : kRefused) {
    SCOPED_TRACE(c.name);
    uint8_t out[32];
    std::memset(out, 0xA5, sizeof out);
    const ScryptStatus status = scrypt_try_derive(nullptr, 0, nullptr, 0, c.N, c.r, c.p, out,
                                                  sizeof out);
    EXPECT_NE(status, ScryptStatus::Ok);
    // The message is the one the fatal path writes ("^message\n$").
    const std::string_view pattern = c.message;
    EXPECT_EQ(scrypt_status_message(status), pattern.substr(1, pattern.size() - 3));
    EXPECT_EQ(std::count(out, out + sizeof out, 0xA5), static_cast<long>(sizeof out));
  }
  EXPECT_EQ(scrypt_status_message(ScryptStatus::Ok), nullptr);
  EXPECT_STREQ(scrypt_status_message(ScryptStatus::OutOfMemory), "scrypt: out of memory");
}

TEST(Region, LimitIsThatOfA32BitSize) {
  for (const uint64_t size : {kRegionMaxSize + 1, uint64_t{UINT64_MAX}}) {
    AlignedRegion region{};
    EXPECT_EQ(region_alloc(size, &region), ScryptStatus::TooLarge) << size;
    EXPECT_EQ(region.Base, nullptr);
    EXPECT_EQ(region.Aligned, nullptr);
  }
  // The largest size passes the address check; whether the heap then has
  // 4 GiB to give depends on the build, so either outcome is accepted.
  AlignedRegion largest{};
  const ScryptStatus status = region_alloc(kRegionMaxSize, &largest);
  EXPECT_TRUE(status == ScryptStatus::Ok || status == ScryptStatus::OutOfMemory);
  EXPECT_EQ(largest.Base == nullptr, status != ScryptStatus::Ok);
  // Never written, it goes straight back to the heap: through the slot it
  // would be wiped, 4 GiB touched for nothing.
  std::free(largest.Base);
}

TEST(Region, AlignedStartWithinTheSlack) {
  for (uint64_t size : {1u, 63u, 64u, 100u, 4096u, 65536u}) {
    const AlignedRegion region = region_alloc_or_empty(size);
    ASSERT_NE(region.Base, nullptr);
    const auto offset = static_cast<size_t>(region.Aligned - region.Base);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region.Aligned) % 64, 0u);
    EXPECT_LT(offset, 64u);
    region.Aligned[size - 1] = 1;  // the whole size is usable
    region_free(region);
  }
}

TEST(Region, SizesSaturateInsteadOfWrapping) {
  EXPECT_EQ(region_bytes(1u << 25, 128), uint64_t{1} << 32);
  EXPECT_EQ(region_bytes(0xFFFFFFFFu, 128ull * 0xFFFFFFFFu), UINT64_MAX);
  EXPECT_EQ(region_bytes(0, 0), 0u);
}

}  // namespace
