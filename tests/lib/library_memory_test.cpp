// No secret outlives a call of the library: every heap block it gives back
// and the stack below its caller's frame are searched, after each call,
// for the password, every run's output, the first block PBKDF2 spreads
// each run's password and salt over (the table's first block) and the key,
// each computed with OpenSSL. The heap goes through heap_scan.cpp (GNU ld
// --wrap), which can also refuse a request: the library then returns its
// out-of-memory status, still leaving nothing behind.
#include "vardhash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "heap_scan.h"
#include "core/leftover_scrub.h"
#include "scrypt/region.h"
#include "scrypt/romix_portable.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/scrypt.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARDHASH_TEST_STACK_IS_REAL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDHASH_TEST_STACK_IS_REAL 0
#endif
#endif
#ifndef VARDHASH_TEST_STACK_IS_REAL
#define VARDHASH_TEST_STACK_IS_REAL 1
#endif

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kPassword = "memory-scan-Tr0ub4dor&3-correct-horse";
const Bytes kSalt(VARDHASH_SALT_BYTES, 0x3C);
constexpr uint32_t kRuns = 2;

Bytes Scrypt(const std::string& password, const Bytes& salt) {
  Bytes out(VARDHASH_KEY_BYTES);
  EXPECT_EQ(EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), 512, 256,
                           1, 64u << 20, out.data(), out.size()),
            1);
  return out;
}

Bytes FirstTableBlock(const std::string& password, const Bytes& salt) {
  Bytes out(64);
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                              static_cast<int>(salt.size()), 1, EVP_sha256(),
                              static_cast<int>(out.size()), out.data()),
            1);
  return out;
}

// The digest bytes as SHA-256's state holds them: 32-bit words, big-endian
// in the digest, native in memory.
Bytes AsNativeWords(const Bytes& digest) {
  Bytes words(digest.size());
  for (size_t i = 0; i < digest.size(); i += 4) {
    const uint32_t word = uint32_t{digest[i]} << 24 | uint32_t{digest[i + 1]} << 16 |
                          uint32_t{digest[i + 2]} << 8 | digest[i + 3];
    std::memcpy(&words[i], &word, 4);
  }
  return words;
}

// Everything of a derivation of runs runs that must not outlive it.
std::vector<Needle> SecretsOf(const std::string& password, const Bytes& salt, uint32_t runs) {
  std::vector<Needle> needles{{"the password", Bytes(password.begin(), password.end())}};
  Bytes run_salt = salt;
  Bytes key(VARDHASH_KEY_BYTES, 0);
  for (uint32_t run = 1; run <= runs; ++run) {
    needles.push_back({"run " + std::to_string(run) + "'s first table block",
                       FirstTableBlock(password, run_salt)});
    run_salt = Scrypt(password, run_salt);
    needles.push_back({"run " + std::to_string(run) + "'s output", run_salt});
    // SHA-256 holds the output as native 32-bit words while it makes it:
    // on a little-endian processor, each four bytes reversed.
    needles.push_back({"run " + std::to_string(run) + "'s output as SHA-256 words",
                       AsNativeWords(run_salt)});
    for (size_t i = 0; i < key.size(); ++i) key[i] ^= run_salt[i];
  }
  needles.push_back({"the key", key});
  return needles;
}

// The stack below the caller's frame: painted before a call, read after.
constexpr size_t kStackScanBytes = 64 * 1024;
constexpr uint8_t kPaint = 0x5A;

// The painted stretch reaches further down than the one read, since the
// two functions' frames differ a little.
[[gnu::noinline]] void PaintStack() {
  uint8_t area[kStackScanBytes + 4096];
  std::memset(area, kPaint, sizeof area);
  // The stores must stay, though nothing here reads them.
  __asm__ volatile("" : : "r"(area) : "memory");
}

// Read into a buffer made beforehand: the read must be the first call
// after the library's, and allocate nothing (which would go deeper).
[[gnu::noinline]] void ReadStackBelow(Bytes* copy) {
  uint8_t area[kStackScanBytes];
  // What the stretch holds is what earlier calls left there: the compiler
  // is not told that nothing here wrote it.
  const uint8_t* left = area;
  __asm__ volatile("" : "+r"(left) : : "memory");
  std::memcpy(copy->data(), left, kStackScanBytes);
}

std::vector<std::string> Findings(const Bytes& memory, const std::vector<Needle>& needles) {
  std::vector<std::string> found;
  for (const Needle& needle : needles) {
    if (std::search(memory.begin(), memory.end(), needle.bytes.begin(), needle.bytes.end()) !=
        memory.end())
      found.push_back(needle.name);
  }
  return found;
}

// How far below the frame a call wrote: the deepest byte that is no longer
// the paint (the area's end lies next to the frame).
size_t DepthWritten(const Bytes& stack) {
  const auto deepest =
      std::find_if(stack.begin(), stack.end(), [](uint8_t byte) { return byte != kPaint; });
  return static_cast<size_t>(stack.end() - deepest);
}

// The checks after a call: nothing found on the stack below, and the
// stack written no deeper than the library scrubs (with room for the
// interface's own frames above the scrubbed stretch).
void ExpectCleanStack(const Bytes& stack, const std::vector<Needle>& needles,
                      const std::string& call) {
  if (!VARDHASH_TEST_STACK_IS_REAL) return;
  EXPECT_EQ(Findings(stack, needles), std::vector<std::string>{}) << "on the stack after " << call;
  EXPECT_LE(DepthWritten(stack), StackScrubBytes + 2048) << call;
}

void ExpectCleanHeap(const HeapScanRecord& heap, const std::string& call) {
  EXPECT_EQ(heap.findings, std::vector<std::string>{}) << "in the heap after " << call;
  EXPECT_EQ(heap.given_back, heap.granted) << call << ": a block was kept";
}

// Makes the kRuns runs of derivation one step at a time, and after each
// step scans the stack below (into stack, made beforehand) and checks that
// no thread keeps a table.
void StepAndScanEachRun(vardhash_derivation* derivation, const std::vector<Needle>& needles,
                        const std::string& call, Bytes* stack) {
  for (uint32_t run = 1; run <= kRuns; ++run) {
    PaintStack();
    const int more = vardhash_next_run(derivation);
    ReadStackBelow(stack);
    EXPECT_EQ(more, run < kRuns ? 1 : 0);
    ExpectCleanStack(*stack, needles, call + " " + std::to_string(run));
    EXPECT_EQ(region_kept_bytes(), 0u);
  }
}

class LibraryMemory : public testing::Test {
 protected:
  // The self-test runs before any scan: its regions are public vectors.
  void SetUp() override { ASSERT_EQ(vardhash_self_test(), VARDHASH_OK); }
  const std::vector<Needle> needles = SecretsOf(kPassword, kSalt, kRuns);
};

// The first use chooses the ROMix routine by measuring it, then runs the
// self-test; either one without its memory is no result, and the next use
// runs both again. Requests 1 and 2 are the measurement's, 3 and 5 the
// tables of the self-test's two vectors. (Each case in its own process, as every test
// here under CTest: the first use has not been made yet.)
class LibraryFirstUse : public testing::TestWithParam<size_t> {};

TEST_P(LibraryFirstUse, AFirstUseWithoutMemoryIsTriedAgain) {
  const std::vector<Needle> none;
  StartHeapScan(&none, GetParam());
  const int first = vardhash_self_test();
  const HeapScanRecord refused = StopHeapScan();
  if (refused.refused == 0) GTEST_SKIP() << "the first use was made before this test";
  EXPECT_EQ(first, VARDHASH_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(vardhash_self_test(), VARDHASH_OK);
}

INSTANTIATE_TEST_SUITE_P(RefusedRequest, LibraryFirstUse, testing::Values(1, 2, 3, 5));

TEST_F(LibraryMemory, TheOneCallLeavesNothing) {
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  Bytes stack(kStackScanBytes);
  PaintStack();
  StartHeapScan(&needles);
  const int status = vardhash_derive(kPassword.data(), kPassword.size(), kSalt.data(), kRuns,
                                     key.data());
  ReadStackBelow(&stack);
  const HeapScanRecord heap = StopHeapScan();
  ASSERT_EQ(status, VARDHASH_OK);
  EXPECT_EQ(Bytes(key.begin(), key.end()), needles.back().bytes);
  ExpectCleanHeap(heap, "vardhash_derive");
  ExpectCleanStack(stack, needles, "vardhash_derive");
  EXPECT_EQ(region_kept_bytes(), 0u);
}

TEST_F(LibraryMemory, TheTimedCallLeavesNothing) {
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  Bytes stack(kStackScanBytes);
  PaintStack();
  StartHeapScan(&needles);
  const int status = vardhash_derive_timed(
      kPassword.data(), kPassword.size(), kSalt.data(), 30'000,
      [](void*, uint32_t runs, uint64_t) -> int { return runs >= kRuns ? 1 : 0; }, nullptr,
      key.data(), nullptr, nullptr);
  ReadStackBelow(&stack);
  const HeapScanRecord heap = StopHeapScan();
  ASSERT_EQ(status, VARDHASH_OK);
  EXPECT_EQ(Bytes(key.begin(), key.end()), needles.back().bytes);
  ExpectCleanHeap(heap, "vardhash_derive_timed");
  ExpectCleanStack(stack, needles, "vardhash_derive_timed");
}

// Between its steps a derivation holds the password's copy and its table
// on the heap, and nothing on the stack; its end gives them back wiped.
TEST_F(LibraryMemory, TheStepsLeaveNothingOnTheStackAndTheEndNothingAtAll) {
  Bytes stack(kStackScanBytes);
  StartHeapScan(&needles);
  vardhash_derivation* derivation = nullptr;
  ASSERT_EQ(vardhash_begin(&derivation, kPassword.data(), kPassword.size(), kSalt.data(), kRuns),
            VARDHASH_OK);
  StepAndScanEachRun(derivation, needles, "vardhash_next_run", &stack);
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  ASSERT_EQ(vardhash_end(derivation, key.data(), nullptr, nullptr), VARDHASH_OK);
  const HeapScanRecord heap = StopHeapScan();
  EXPECT_EQ(Bytes(key.begin(), key.end()), needles.back().bytes);
  ExpectCleanHeap(heap, "vardhash_end");
}

// A stand-in engine that leaves a secret on the stack, as a compiler's
// spill might: ROMix as it should be, but it first copies the block it is
// given (the table's first block, which PBKDF2 spreads the password over)
// into the deepest bytes of a frame of its own, and leaves it there. The
// frame is large, so that the calls after it (the second PBKDF2 pass) do
// not happen to overwrite it: only the library's scrub does.
constexpr size_t kLeakyFrameBytes = 4096;

[[gnu::noinline]] void LeakyRomix(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  uint8_t frame[kLeakyFrameBytes];
  std::memcpy(frame, B, 64);
  __asm__ volatile("" : : "r"(frame) : "memory");
  romix_portable(B, Y, V, N, r);
}

// The stand-in leaks: a run through the engine alone, with no scrub after
// it, leaves the table's first block on the stack. (Without this, a clean
// stack below could mean only that nothing was left to find.)
TEST_F(LibraryMemory, TheLeakyStandInLeavesItsSecretWithoutAScrub) {
  if (!VARDHASH_TEST_STACK_IS_REAL) GTEST_SKIP() << "the sanitizer's stack is not the real one";
  const ScopedRomixOverride leaky(LeakyRomix);
  Bytes stack(kStackScanBytes);
  uint8_t out[VARDHASH_KEY_BYTES];
  PaintStack();
  const ScryptStatus status =
      scrypt_try_derive(reinterpret_cast<const uint8_t*>(kPassword.data()),
                        static_cast<uint32_t>(kPassword.size()), kSalt.data(),
                        static_cast<uint32_t>(kSalt.size()), 512, 256, 1, out, sizeof out);
  ReadStackBelow(&stack);
  ASSERT_EQ(status, ScryptStatus::Ok);
  scrypt_release_kept_region();
  const std::vector<Needle> first_block = {{"the table's first block",
                                            FirstTableBlock(kPassword, kSalt)}};
  EXPECT_EQ(Findings(stack, first_block), std::vector<std::string>{"the table's first block"});
}

// Whatever the engine leaves on the stack, every form of the library
// scrubs before it returns.
TEST_F(LibraryMemory, WhatAnEngineLeavesOnTheStackIsScrubbed) {
  const ScopedRomixOverride leaky(LeakyRomix);
  Bytes stack(kStackScanBytes);
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  PaintStack();
  ASSERT_EQ(vardhash_derive(kPassword.data(), kPassword.size(), kSalt.data(), kRuns, key.data()),
            VARDHASH_OK);
  ReadStackBelow(&stack);
  ExpectCleanStack(stack, needles, "vardhash_derive over a leaky engine");

  PaintStack();
  ASSERT_EQ(vardhash_derive_timed(
                kPassword.data(), kPassword.size(), kSalt.data(), 30'000,
                [](void*, uint32_t runs, uint64_t) -> int { return runs >= kRuns ? 1 : 0; },
                nullptr, key.data(), nullptr, nullptr),
            VARDHASH_OK);
  ReadStackBelow(&stack);
  ExpectCleanStack(stack, needles, "vardhash_derive_timed over a leaky engine");

  vardhash_derivation* derivation = nullptr;
  ASSERT_EQ(vardhash_begin(&derivation, kPassword.data(), kPassword.size(), kSalt.data(), kRuns),
            VARDHASH_OK);
  StepAndScanEachRun(derivation, needles, "vardhash_next_run over a leaky engine", &stack);
  ASSERT_EQ(vardhash_end(derivation, key.data(), nullptr, nullptr), VARDHASH_OK);
  EXPECT_EQ(Bytes(key.begin(), key.end()), needles.back().bytes);
}

// An abandoned derivation: ended after one of its runs.
TEST_F(LibraryMemory, AnAbandonedDerivationLeavesNothing) {
  const std::vector<Needle> one_run = SecretsOf(kPassword, kSalt, 1);
  StartHeapScan(&one_run);
  vardhash_derivation* derivation = nullptr;
  ASSERT_EQ(vardhash_begin(&derivation, kPassword.data(), kPassword.size(), kSalt.data(), 5),
            VARDHASH_OK);
  EXPECT_EQ(vardhash_next_run(derivation), 1);
  ASSERT_EQ(vardhash_end(derivation, nullptr, nullptr, nullptr), VARDHASH_OK);
  ExpectCleanHeap(StopHeapScan(), "an abandoned derivation");
}

// The heap refuses the second run's work region (the third request: the
// first run's table and work region, then the second's work region, the
// table being carried over): the call returns the out-of-memory status
// with the key all zero, having given back everything, wiped.
TEST_F(LibraryMemory, ARunWithoutMemoryFailsAndLeavesNothing) {
  std::array<uint8_t, VARDHASH_KEY_BYTES> key;
  key.fill(0xA5);
  Bytes stack(kStackScanBytes);
  PaintStack();
  StartHeapScan(&needles, 3);
  const int status = vardhash_derive(kPassword.data(), kPassword.size(), kSalt.data(), kRuns,
                                     key.data());
  ReadStackBelow(&stack);
  const HeapScanRecord heap = StopHeapScan();
  EXPECT_EQ(status, VARDHASH_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(heap.refused, 1u);
  EXPECT_EQ(key, (std::array<uint8_t, VARDHASH_KEY_BYTES>{}));
  ExpectCleanHeap(heap, "a failed vardhash_derive");
  ExpectCleanStack(stack, needles, "a failed vardhash_derive");

  // The same in steps: the run fails, the derivation stays as it was and
  // its next try succeeds.
  StartHeapScan(&needles, 2);
  vardhash_derivation* derivation = nullptr;
  ASSERT_EQ(vardhash_begin(&derivation, kPassword.data(), kPassword.size(), kSalt.data(), kRuns),
            VARDHASH_OK);
  EXPECT_EQ(vardhash_next_run(derivation), VARDHASH_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(vardhash_runs(derivation), 0u);
  EXPECT_EQ(vardhash_next_run(derivation), 1);
  EXPECT_EQ(vardhash_next_run(derivation), 0);
  ASSERT_EQ(vardhash_end(derivation, key.data(), nullptr, nullptr), VARDHASH_OK);
  const HeapScanRecord stepped = StopHeapScan();
  EXPECT_EQ(Bytes(key.begin(), key.end()), needles.back().bytes);
  ExpectCleanHeap(stepped, "a stepwise derivation with a failed run");
}

}  // namespace
