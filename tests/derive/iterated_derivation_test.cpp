// The derivation loop and its report over stand-in engines: which runs are
// made, in which mode, with which salts, and what the report says of them.
#include <cstring>
#include <limits>

#include "derivation_fixture.h"
#include "frontend/run_settings.h"
#include "scrypt/region.h"
#include "small_table_engine.h"

namespace {

// A run of the stand-in engine, in the recording platform's events.
constexpr char RunEvent = 'r';

// A stand-in engine that records its calls and gives run k (from 1) the
// output k, k, ..., k, so the key shows which runs were XOR-ed.
struct EngineLog {
  int runs = 0;
  std::vector<uint32_t> salt_lengths;
  std::vector<std::string> passwords;
  std::vector<bool> salt_is_output;
};
EngineLog engine_log;

ScryptStatus CountingEngine(const uint8_t* password, uint32_t password_len, const uint8_t* salt,
                            uint32_t salt_len, uint32_t N, uint32_t r, uint32_t p, uint8_t* out,
                            uint32_t out_len) {
  EXPECT_EQ(N, 512u);
  EXPECT_EQ(r, 256u);
  EXPECT_EQ(p, 1u);
  EXPECT_EQ(out_len, 32u);
  ++engine_log.runs;
  engine_log.salt_lengths.push_back(salt_len);
  engine_log.passwords.emplace_back(reinterpret_cast<const char*>(password), password_len);
  engine_log.salt_is_output.push_back(salt == out);
  std::memset(out, engine_log.runs, out_len);
  test_platform::Note(RunEvent);
  return ScryptStatus::Ok;
}

class IteratedDerivationTest : public DerivationTest {
 protected:
  void SetUp() override {
    DerivationTest::SetUp();
    engine_log = EngineLog{};
  }
};

std::string Repeat(const std::string& pair, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += pair;
  return text;
}

TEST_F(IteratedDerivationTest, IterationModeRunsExactlyTheCountAndChainsTheSalt) {
  const std::string report = Report("vardhash secret 3i", CountingEngine, 1000, {0, 7});
  EXPECT_EQ(engine_log.runs, 3);
  EXPECT_EQ(engine_log.salt_lengths, (std::vector<uint32_t>{0, 32, 32}));
  EXPECT_EQ(engine_log.passwords, (std::vector<std::string>(3, "secret")));
  EXPECT_EQ(engine_log.salt_is_output, (std::vector<bool>(3, true)));
  // 1 xor 2 xor 3 = 0.
  EXPECT_EQ(OutputKey(report), std::string(64, '0'));
  // Only the start stamp and the elapsed time read the counter.
  EXPECT_EQ(test_platform::CounterReads(), 2);
}

TEST_F(IteratedDerivationTest, TheTimedSpanCoversTheRunsAlone) {
  // Writes (w), counter reads (c) and runs (r) in one sequence: the start
  // stamp follows the last parameter line, the stop stamp the last run, and
  // in duration mode each run is followed by its deadline check.
  struct Case {
    const char* raw;
    std::vector<uint64_t> counter;
    const char* parameter_lines;
    const char* timeline;  // after the parameter lines, up to the result lines
  };
  const Case cases[] = {
      {"vardhash pw 2i", {0, 10},
       "\r\n  Password: pw\r\n      Salt: <null>\r\nIterations: 2\r\n", "crrc"},
      {"vardhash pw 1s", {0, 500, 1001, 1001},
       "\r\n  Password: pw\r\n      Salt: <null>\r\n  Duration: 1 seconds\r\n", "crcrcc"},
  };
  for (const Case& c : cases) {
    SetUp();
    Report(c.raw, CountingEngine, 1000, c.counter);
    const std::string& events = test_platform::Events();
    const size_t start = events.find(test_platform::CounterReadEvent);
    ASSERT_NE(start, std::string::npos) << c.raw;
    std::string written_before_start;
    for (size_t i = 0; i < start; ++i) {
      ASSERT_EQ(events[i], test_platform::WriteEvent) << c.raw << ": " << events;
      written_before_start += test_platform::Writes()[i];
    }
    EXPECT_EQ(written_before_start, c.parameter_lines) << c.raw;
    const size_t results = events.find(test_platform::WriteEvent, start);
    EXPECT_EQ(events.substr(start, results - start), c.timeline) << c.raw << ": " << events;
    EXPECT_EQ(events.find_first_not_of(test_platform::WriteEvent, results), std::string::npos)
        << c.raw << ": " << events;
  }
}

TEST_F(IteratedDerivationTest, TheReportIsExactToTheByte) {
  const std::string salt(64, 'A');
  const std::string raw = "vardhash pw " + salt + " 2i";
  const std::string report = Report(raw.c_str(), CountingEngine, 1000, {100, 5112});
  EXPECT_EQ(report,
            "\r\n"
            "  Password: pw\r\n"
            "      Salt: " + std::string(64, 'a') + "\r\n"
            "Iterations: 2\r\n"
            "\r\n"
            "Output Key: " + Repeat("03", 32) + "\r\n"
            "Iterations: 2\r\n"
            "   Elapsed: 5.012 seconds\r\n");
  EXPECT_EQ(engine_log.salt_lengths, (std::vector<uint32_t>{32, 32}));
}

TEST_F(IteratedDerivationTest, TheStepsWriteTheSameReportAndHoldItsResults) {
  // A caller that takes the runs one at a time (the browser's module) gets
  // the bytes and the event sequence of the one-call loop, and the key, the
  // run count and the time from the derivation's state.
  struct Case {
    const char* raw;
    std::vector<uint64_t> counter;
    uint32_t runs;
    uint64_t elapsed_ms;
  };
  const Case cases[] = {
      {"vardhash pw 3i", {100, 5112}, 3, 5012},
      {"vardhash \"two words\" 2s", {0, 1500, 2000, 2001, 2345}, 3, 2345},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string whole = Report(c.raw, CountingEngine, 1000, c.counter);
    const std::string whole_events = test_platform::Events();

    SetUp();
    test_platform::SetCounterFrequency(1000);
    ASSERT_NE(CalibrateTimer(), 0u);
    test_platform::SetCommandLine(c.raw);
    ParseCommandLine();
    test_platform::QueueCounterValues(c.counter);
    DerivationInProgress derivation;
    BeginDerivation(&derivation);
    uint32_t steps = 1;
    while (DeriveNextRun(&derivation, CountingEngine)) ++steps;
    EndDerivation(&derivation);

    EXPECT_EQ(test_platform::Output(), whole) << c.raw;
    EXPECT_EQ(test_platform::Events(), whole_events) << c.raw;
    EXPECT_EQ(steps, c.runs) << c.raw;
    EXPECT_EQ(derivation.chain.runs, c.runs) << c.raw;
    EXPECT_EQ(derivation.elapsed_ms, c.elapsed_ms) << c.raw;
    std::string key;
    for (const uint8_t byte : derivation.chain.accumulator) {
      constexpr char Digits[] = "0123456789abcdef";
      key += Digits[byte >> 4];
      key += Digits[byte & 0x0f];
    }
    EXPECT_EQ(key, OutputKey(whole)) << c.raw;
  }
}

TEST_F(IteratedDerivationTest, WithoutParametersItRunsFiveSecondsWithNothingSet) {
  // 1000 ticks a second: the deadline is 5000 ticks after the start.
  const std::string output = Report("vardhash", CountingEngine, 1000, {0, 4999, 5000, 5001, 5001});
  // The usage text comes first; the report follows it.
  const std::string report = output.substr(output.find("\r\n  Password: "));
  EXPECT_EQ(report.substr(0, report.find("\r\nOutput Key")),
            "\r\n"
            "  Password: <null>\r\n"
            "      Salt: <null>\r\n"
            "  Duration: 5 seconds\r\n");
  EXPECT_EQ(Settings.DurationSeconds, 5u);
  EXPECT_EQ(Settings.Flags, 0u);
  EXPECT_EQ(engine_log.runs, 3);
  EXPECT_EQ(engine_log.salt_lengths, (std::vector<uint32_t>{0, 32, 32}));
  EXPECT_NE(report.find("Iterations: 3\r\n   Elapsed: 5.001 seconds\r\n"), std::string::npos)
      << report;
}

TEST_F(IteratedDerivationTest, DurationModeComparesTheDeadlineStrictly) {
  // Start at 100, 2 seconds at 1000 ticks a second: the deadline is 2100.
  // A check that reads the deadline itself runs again; one past it stops.
  Report("vardhash 2s", CountingEngine, 1000, {100, 2100, 2101, 3334});
  EXPECT_EQ(engine_log.runs, 2);
  EXPECT_NE(test_platform::Output().find("Iterations: 2\r\n   Elapsed: 3.234 seconds"),
            std::string::npos)
      << test_platform::Output();
}

TEST_F(IteratedDerivationTest, DurationModeAlwaysMakesOneRun) {
  Report("vardhash 1s", CountingEngine, 1000, {0, 1'000'000'000});
  EXPECT_EQ(engine_log.runs, 1);
  EXPECT_EQ(OutputKey(test_platform::Output()), Repeat("01", 32));
}

TEST_F(IteratedDerivationTest, ElapsedMillisecondsFollowTheRoundedTicksPerMs) {
  // 3,579,545 ticks a second round to 3,580 a millisecond: one second's
  // worth of ticks shows as 0.999 seconds.
  Report("vardhash 1i", CountingEngine, 3579545, {0, 3579545});
  EXPECT_NE(test_platform::Output().find("   Elapsed: 0.999 seconds\r\n"), std::string::npos);
}

TEST_F(IteratedDerivationTest, ElapsedTimeBeyondThirtyTwoBitsOfMillisecondsIsNotWrapped) {
  Report("vardhash 1i", CountingEngine, 1000, {0, uint64_t{0x100000000} + 1234});
  EXPECT_NE(test_platform::Output().find("   Elapsed: 4,294,968.530 seconds\r\n"),
            std::string::npos)
      << test_platform::Output();
}

TEST_F(IteratedDerivationTest, ThousandsAreGroupedInTheParameterAndResultLines) {
  Report("vardhash 1000i", CountingEngine, 1000, {0, 0});
  const std::string& report = test_platform::Output();
  EXPECT_NE(report.find("Iterations: 1,000\r\n\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nIterations: 1,000\r\n   Elapsed: "), std::string::npos);
  EXPECT_EQ(engine_log.runs, 1000);

  SetUp();
  Report("vardhash 1000s", CountingEngine, 1000, {0, 2'000'000'000});
  EXPECT_NE(test_platform::Output().find("  Duration: 1,000 seconds\r\n"), std::string::npos);
}

TEST_F(IteratedDerivationTest, AnEmptyQuotedPasswordIsTheEmptyPassword) {
  const std::string report = Report("vardhash \"\" 1i", CountingEngine, 1000, {0, 0});
  EXPECT_NE(report.find("  Password: <null>\r\n"), std::string::npos);
  EXPECT_EQ(engine_log.passwords, (std::vector<std::string>{""}));
}

// Each run takes the table the run before left, and the derivation wipes
// and releases the last one before it returns: nothing of it outlives it.
TEST_F(IteratedDerivationTest, TheTableWaitsBetweenRunsAndIsReleasedAfterTheLast) {
  for (const char* raw : {"vardhash pw 3i", "vardhash pw 1s"}) {
    SCOPED_TRACE(raw);
    SetUp();
    scrypt_release_kept_region();
    kept_before_run.clear();
    Report(raw, SmallTableEngine, 1000, {0, 500, 1000, 1001, 1001});
    EXPECT_EQ(kept_before_run, (std::vector<size_t>{0, kSmallTableRequest, kSmallTableRequest}));
    EXPECT_EQ(region_kept_bytes(), 0u);
  }
}

// The 16 MiB table goes only once the elapsed time is taken: its wipe is no
// part of the runs the report times. The counter is read for the stop
// stamp while the derivation still holds the last run's table.
TEST_F(IteratedDerivationTest, TheTableIsReleasedAfterTheStopStamp) {
  for (const char* raw : {"vardhash pw 2i", "vardhash pw 1s"}) {
    SCOPED_TRACE(raw);
    SetUp();
    test_platform::SetCounterFrequency(1000);
    ASSERT_NE(CalibrateTimer(), 0u);
    test_platform::SetCommandLine(raw);
    ParseCommandLine();
    DerivationInProgress derivation{};
    std::vector<size_t> table_at_read;
    test_platform::SetCounter([&] {
      table_at_read.push_back(derivation.chain.table.bytes);
      return uint64_t{table_at_read.size() < 3 ? 0u : 2000u};
    });
    BeginDerivation(&derivation);
    while (DeriveNextRun(&derivation, SmallTableEngine)) {
    }
    EndDerivation(&derivation);
    ASSERT_FALSE(table_at_read.empty());
    EXPECT_EQ(table_at_read.back(), kSmallTableRequest) << "the stop stamp came after the release";
    EXPECT_EQ(derivation.chain.table.bytes, 0u);
    chain_wipe(&derivation.chain);
  }
}

}  // namespace
