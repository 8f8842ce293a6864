// The library on several threads at once, from its first use: the
// self-test that the first calls share, derivations that run side by side,
// and stepwise derivations handed from thread to thread. Each must give the
// key it gives alone. Built with the other tests, and on its own under
// ThreadSanitizer (the tsan preset, run by the asan stage), which reports
// memory that two threads touch in no set order even when no key comes out
// wrong.
#include "vardhash.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "openssl_chain.h"

namespace {

using Key = std::array<uint8_t, VARDHASH_KEY_BYTES>;

constexpr size_t kThreads = 4;
constexpr uint32_t kRuns = 2;

std::string PasswordOf(size_t thread) { return "thread-" + std::to_string(thread) + "-password"; }

Key Expected(size_t thread) {
  const std::string password = PasswordOf(thread);
  return OpenSslChainedKey(reinterpret_cast<const uint8_t*>(password.data()), password.size(),
                           nullptr, 0, kRuns);
}

// Starts body(t) on kThreads threads that begin together, and joins them.
template <typename Body>
void OnThreadsAtOnce(Body body) {
  std::atomic<size_t> waiting{kThreads};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// The first test of the process: its threads are the library's first
// users, so they meet in its self-test too.
TEST(LibraryThreads, DerivationsSideBySideFromTheFirstUse) {
  std::vector<Key> expected;
  for (size_t t = 0; t < kThreads; ++t) expected.push_back(Expected(t));
  std::vector<Key> keys(kThreads);
  std::vector<int> statuses(kThreads, -100);
  OnThreadsAtOnce([&](size_t t) {
    const std::string password = PasswordOf(t);
    statuses[t] = vardhash_derive(password.data(), password.size(), nullptr, kRuns,
                                  keys[t].data());
  });
  for (size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(statuses[t], VARDHASH_OK) << t;
    EXPECT_EQ(keys[t], expected[t]) << t;
  }
}

// Each thread begins a derivation and makes its first run; the derivations
// then change hands (thread t takes derivation t + 1) for the second run
// and the end.
TEST(LibraryThreads, StepsOfOneDerivationOnDifferentThreads) {
  std::vector<vardhash_derivation*> derivations(kThreads, nullptr);
  std::vector<int> first(kThreads, -100), second(kThreads, -100);
  OnThreadsAtOnce([&](size_t t) {
    const std::string password = PasswordOf(t);
    ASSERT_EQ(vardhash_begin(&derivations[t], password.data(), password.size(), nullptr, kRuns),
              VARDHASH_OK);
    first[t] = vardhash_next_run(derivations[t]);
  });
  std::vector<Key> keys(kThreads);
  OnThreadsAtOnce([&](size_t t) {
    const size_t mine = (t + 1) % kThreads;
    second[mine] = vardhash_next_run(derivations[mine]);
    vardhash_end(derivations[mine], keys[mine].data(), nullptr, nullptr);
  });
  for (size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(first[t], 1) << t;
    EXPECT_EQ(second[t], 0) << t;
    EXPECT_EQ(keys[t], Expected(t)) << t;
  }
}

}  // namespace
