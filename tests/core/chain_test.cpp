// The chain of runs over stand-in engines and the recording counter: the
// runs it makes, the salts it passes, its key, its bounds, a failed run,
// the table it carries from run to run, and what its wipe leaves.
#include "core/chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "recording_platform.h"
#include "small_table_engine.h"
#include "scrypt/region.h"

namespace {

// A stand-in engine that records its calls and gives run k (from 1) the
// output k, k, ..., k, so the key shows which runs were XOR-ed; a call
// numbered failing_call (from 1) fails as out of memory instead.
struct EngineLog {
  int calls = 0;
  int failing_call = 0;
  std::vector<uint32_t> salt_lengths;
  std::vector<std::string> passwords;
  std::vector<std::string> salts;
};
EngineLog engine;

ScryptStatus CountingEngine(const uint8_t* password, uint32_t password_len, const uint8_t* salt,
                            uint32_t salt_len, uint32_t N, uint32_t r, uint32_t p, uint8_t* out,
                            uint32_t out_len) {
  EXPECT_EQ(N, CostN);
  EXPECT_EQ(r, BlockSizeR);
  EXPECT_EQ(p, ParallelismP);
  EXPECT_EQ(out_len, DerivedKeyLength);
  if (++engine.calls == engine.failing_call) return ScryptStatus::OutOfMemory;
  engine.salt_lengths.push_back(salt_len);
  engine.passwords.emplace_back(reinterpret_cast<const char*>(password), password_len);
  engine.salts.emplace_back(reinterpret_cast<const char*>(salt), salt_len);
  std::memset(out, static_cast<int>(engine.salt_lengths.size()), out_len);
  return ScryptStatus::Ok;
}

std::string Key(const Chain& chain) {
  return std::string(reinterpret_cast<const char*>(chain.accumulator), DerivedKeyLength);
}

std::string Filled(int value) { return std::string(DerivedKeyLength, static_cast<char>(value)); }

class ChainTest : public testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    test_platform::SetCounterFrequency(1000);
    engine = EngineLog{};
  }
  // Runs the whole chain; returns the runs it made.
  static uint32_t RunAll(Chain* chain) {
    bool another = true;
    while (another) {
      EXPECT_EQ(chain_next_run(chain, CountingEngine, &another), ScryptStatus::Ok);
    }
    return chain->runs;
  }
};

TEST_F(ChainTest, CountModeChainsEachOutputAsTheNextSalt) {
  const uint8_t salt[DerivedKeyLength] = {'s', 'a', 'l', 't'};
  Chain chain;
  chain_begin(&chain, reinterpret_cast<const uint8_t*>("pw"), 2, salt, ChainLimit{3, 0}, 1000);
  EXPECT_EQ(RunAll(&chain), 3u);
  EXPECT_EQ(engine.passwords, (std::vector<std::string>(3, "pw")));
  EXPECT_EQ(engine.salt_lengths, (std::vector<uint32_t>{32, 32, 32}));
  EXPECT_EQ(engine.salts, (std::vector<std::string>{
                              std::string(reinterpret_cast<const char*>(salt), 32), Filled(1),
                              Filled(2)}));
  EXPECT_EQ(Key(chain), Filled(1 ^ 2 ^ 3));
  // Count mode reads the counter once, for the start stamp.
  EXPECT_EQ(test_platform::CounterReads(), 1);
  chain_wipe(&chain);
}

TEST_F(ChainTest, WithoutASaltTheFirstRunHasTheEmptySalt) {
  Chain chain;
  chain_begin(&chain, reinterpret_cast<const uint8_t*>(""), 0, nullptr, ChainLimit{2, 0}, 1000);
  EXPECT_EQ(RunAll(&chain), 2u);
  EXPECT_EQ(engine.salt_lengths, (std::vector<uint32_t>{0, 32}));
  EXPECT_EQ(Key(chain), Filled(1 ^ 2));
  chain_wipe(&chain);
}

TEST_F(ChainTest, DurationModeRunsUntilTheCounterHasPassedTheDeadline) {
  struct Case {
    uint64_t duration_ms;
    std::vector<uint64_t> counter;  // the start, then one read after each run
    uint32_t runs;
  };
  const Case cases[] = {
      // At least one run, however far the counter has moved.
      {1000, {0, 1'000'000}, 1},
      // A check that reads the deadline itself runs again; one past it stops.
      {2000, {100, 2100, 2101}, 2},
      // Milliseconds, not whole seconds: 1.5 s at 1000 ticks a second.
      {1500, {0, 1499, 1500, 1501}, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    test_platform::QueueCounterValues(c.counter);
    Chain chain;
    chain_begin(&chain, reinterpret_cast<const uint8_t*>("pw"), 2, nullptr,
                ChainLimit{0, c.duration_ms}, 1000);
    EXPECT_EQ(RunAll(&chain), c.runs) << c.duration_ms;
    chain_wipe(&chain);
  }
}

TEST_F(ChainTest, AFailedRunLeavesTheChainAsItWasAndMayBeMadeAgain) {
  engine.failing_call = 2;
  Chain chain;
  chain_begin(&chain, reinterpret_cast<const uint8_t*>("pw"), 2, nullptr, ChainLimit{2, 0}, 1000);
  bool another = false;
  ASSERT_EQ(chain_next_run(&chain, CountingEngine, &another), ScryptStatus::Ok);
  const Chain before = chain;
  EXPECT_EQ(chain_next_run(&chain, CountingEngine, &another), ScryptStatus::OutOfMemory);
  EXPECT_FALSE(another);
  EXPECT_EQ(chain.runs, 1u);
  EXPECT_EQ(std::memcmp(chain.working, before.working, DerivedKeyLength), 0);
  EXPECT_EQ(Key(chain), Key(before));
  // Made again, the run is the second, on the first run's output.
  EXPECT_EQ(chain_next_run(&chain, CountingEngine, &another), ScryptStatus::Ok);
  EXPECT_FALSE(another);
  EXPECT_EQ(Key(chain), Filled(1 ^ 2));
  chain_wipe(&chain);
}

// Each run takes the table the run before left, on whichever thread it is
// made; between runs the chain holds it, and no thread keeps anything.
TEST_F(ChainTest, TheTableTravelsWithTheChainFromThreadToThread) {
  scrypt_release_kept_region();
  kept_before_run.clear();
  Chain chain;
  chain_begin(&chain, reinterpret_cast<const uint8_t*>("pw"), 2, nullptr, ChainLimit{3, 0}, 1000);
  std::vector<size_t> kept_on_thread_after_run;
  for (int run = 0; run < 3; ++run) {
    std::thread([&] {
      bool another = false;
      EXPECT_EQ(chain_next_run(&chain, SmallTableEngine, &another), ScryptStatus::Ok);
      kept_on_thread_after_run.push_back(region_kept_bytes());
    }).join();
    EXPECT_EQ(chain.table.bytes, kSmallTableRequest);
  }
  EXPECT_EQ(kept_before_run, (std::vector<size_t>{0, kSmallTableRequest, kSmallTableRequest}));
  EXPECT_EQ(kept_on_thread_after_run, (std::vector<size_t>{0, 0, 0}));
  EXPECT_EQ(region_kept_bytes(), 0u);
  chain_wipe(&chain);
}

TEST_F(ChainTest, TheWipeLeavesNothingButZeros) {
  const uint8_t salt[DerivedKeyLength] = {1, 2, 3};
  Chain chain;
  chain_begin(&chain, reinterpret_cast<const uint8_t*>("pw"), 2, salt, ChainLimit{2, 0}, 1000);
  bool another = true;
  while (another) ASSERT_EQ(chain_next_run(&chain, SmallTableEngine, &another), ScryptStatus::Ok);
  chain_wipe(&chain);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&chain);
  EXPECT_EQ(std::count(bytes, bytes + sizeof chain, 0), static_cast<long>(sizeof chain));
  // A second wipe, on a wiped chain, is harmless.
  chain_wipe(&chain);
}

TEST(ChainDeadline, AddsTheDurationInTicks) {
  EXPECT_EQ(chain_deadline_after(100, 1000, 5000), 5100u);
  EXPECT_EQ(chain_deadline_after(7, 1'000'000'000, uint64_t{0xFFFFFFFF} * 1000),
            7 + 1'000'000'000 * uint64_t{0xFFFFFFFF});
  // Exact for any frequency, whole seconds or not.
  EXPECT_EQ(chain_deadline_after(0, 3'579'545, 1000), 3'579'545u);
  EXPECT_EQ(chain_deadline_after(0, 3'579'545, 1), 3'579u);
  EXPECT_EQ(chain_deadline_after(0, 3'579'545, 2500), 8'948'862u);
}

TEST(ChainDeadline, SaturatesInsteadOfWrappingIntoThePast) {
  constexpr uint64_t Max = std::numeric_limits<uint64_t>::max();
  // The sum passes 2^64 - 1.
  EXPECT_EQ(chain_deadline_after(Max - 10, 1000, 1000), Max);
  EXPECT_EQ(chain_deadline_after(Max - 1000, 1000, 1000), Max);
  EXPECT_EQ(chain_deadline_after(Max - 1001, 1000, 1000), Max - 1);
  // The product alone passes 2^64 - 1 (a counter faster than 2^32 + 1 Hz).
  EXPECT_EQ(chain_deadline_after(0, uint64_t{1} << 40, uint64_t{0x01000000} * 1000), Max);
  EXPECT_EQ(chain_deadline_after(0, 1000, Max), Max);
}

TEST(ChainTicks, WholeMillisecondsRoundedDown) {
  EXPECT_EQ(chain_ticks_to_ms(0, 1'000'000'000), 0u);
  EXPECT_EQ(chain_ticks_to_ms(999'999, 1'000'000'000), 0u);
  EXPECT_EQ(chain_ticks_to_ms(1'000'000, 1'000'000'000), 1u);
  EXPECT_EQ(chain_ticks_to_ms(3'579'545, 3'579'545), 1000u);
  EXPECT_EQ(chain_ticks_to_ms(uint64_t{1} << 63, 1'000'000'000), (uint64_t{1} << 63) / 1'000'000);
  EXPECT_EQ(chain_ticks_to_ms(5, 0), 0u);
}

}  // namespace
