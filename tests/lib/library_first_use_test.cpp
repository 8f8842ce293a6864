// The first-use gate: while one caller's self-test runs, a second caller
// waits for its verdict and derives nothing before it. The engine is made
// slow through the test seam of the ROMix choice (a stand-in that sleeps,
// then mixes as it should), and every ROMix call is logged with the thread
// that made it. In a process of its own: the first use must be this one.
#include "vardhash.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "scrypt/romix_portable.h"
#include "scrypt/romix_selection_seam.h"

namespace {

using Clock = std::chrono::steady_clock;

struct RomixCall {
  std::thread::id thread;
  Clock::time_point start;
  Clock::time_point end;
};

std::mutex log_guard;
std::vector<RomixCall> calls;
std::atomic<bool> first_call_made{false};

// ROMix as it should be, 20 ms late.
void SlowRomix(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  const Clock::time_point start = Clock::now();
  first_call_made.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  romix_portable(B, Y, V, N, r);
  const std::lock_guard<std::mutex> lock(log_guard);
  calls.push_back({std::this_thread::get_id(), start, Clock::now()});
}

TEST(LibraryFirstUseGate, ASecondCallerWaitsForTheSelfTestToFinish) {
  const ScopedRomixOverride slow(SlowRomix);
  int first_status = 1;
  std::thread first([&] { first_status = vardhash_self_test(); });
  // The second caller comes while the first one's self-test runs.
  while (!first_call_made.load()) std::this_thread::yield();
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  int second_status = 1;
  std::thread second([&] {
    second_status = vardhash_derive("pw", 2, nullptr, 1, key.data());
  });
  const std::thread::id first_id = first.get_id();
  const std::thread::id second_id = second.get_id();
  first.join();
  second.join();
  EXPECT_EQ(first_status, VARDHASH_OK);
  EXPECT_EQ(second_status, VARDHASH_OK);

  // The self-test's calls (both vectors: one and sixteen), then the
  // derivation's one, after the last of them had ended.
  Clock::time_point self_test_end{};
  size_t self_test_calls = 0;
  for (const RomixCall& call : calls)
    if (call.thread == first_id) {
      ++self_test_calls;
      self_test_end = std::max(self_test_end, call.end);
    }
  EXPECT_EQ(self_test_calls, 17u);
  size_t derivation_calls = 0;
  for (const RomixCall& call : calls)
    if (call.thread == second_id) {
      ++derivation_calls;
      EXPECT_GE(call.start, self_test_end) << "a derivation ran before the self-test had finished";
    }
  EXPECT_EQ(derivation_calls, 1u);
}

}  // namespace
