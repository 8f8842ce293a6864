// scrypt_derive on several threads at once. Each call owns its regions, and
// what the engine keeps from one call to the next is kept per thread, so
// every thread gets the results it would get alone. Built with the other
// unit tests, and on its own under ThreadSanitizer (the tsan preset, run by
// the asan stage), which reports memory that two threads touch in no set
// order even when no result comes out wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "core/self_test_vectors.h"
#include "scrypt/scrypt.h"
#include "tests/scrypt/bytes.h"

namespace {

bool DerivesAsPublished(const ScryptVector& v) {
  std::vector<uint8_t> out(v.output.size());
  scrypt_derive(scrypt_vector_bytes(v.password), Len(v.password), scrypt_vector_bytes(v.salt),
                Len(v.salt), v.N, v.r, v.p, out.data(), static_cast<uint32_t>(out.size()));
  return std::equal(out.begin(), out.end(), v.output.begin());
}

// RFC 7914's vectors 1 and 2, each twice in a row (the second call of a
// size takes the block the first one left), on threads that start together
// and end with a block still kept.
TEST(ScryptDeriveThreads, EachThreadGetsThePublishedResults) {
  constexpr int kThreads = 3;
  std::atomic<int> waiting{kThreads};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (const size_t vector : {0u, 0u, 1u, 1u, 0u}) {
        if (!DerivesAsPublished(kScryptVectors[vector])) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
