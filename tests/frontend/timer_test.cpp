// Calibration and elapsed time over a counter the test controls.
#include <gtest/gtest.h>

#include "front_end_state.h"
#include "frontend/timer.h"
#include "recording_platform.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
  }
  // Calibrates at frequency and then times one span from 0 to ticks.
  uint64_t MsAfter(uint64_t frequency, uint64_t start, uint64_t now) {
    test_platform::SetCounterFrequency(frequency);
    // A zero TicksPerMs fails here, so MsAfter needs a frequency of at least 500.
    EXPECT_NE(CalibrateTimer(), 0u);
    test_platform::QueueCounterValues({now});
    return ElapsedMs(start);
  }
};

// TicksPerMs is frequency / 1000 rounded half up: 500 gives 1, 1500 gives 2, 2500 gives 3, and
// 3579545 gives 3579.545, which rounds to 3580. In this table a reported 0, 2^32 and 0x500000000
// are each stored one higher as Frequency.
TEST_F(TimerTest, CalibrationTable) {
  struct Case {
    uint64_t reported;
    uint64_t frequency;
    uint32_t ticks_per_ms;
  };
  const Case cases[] = {
      {0, 1, 0},
      {499, 499, 0},
      {500, 500, 1},
      {1499, 1499, 1},
      {1500, 1500, 2},
      {2500, 2500, 3},
      {3579545, 3579545, 3580},
      {10000000, 10000000, 10000},
      {1000000000, 1000000000, 1000000},
      {4294967296u, 4294967297u, 4294967},
      {0x500000000u, 0x500000001u, 21474836},  // 21474836.481 rounds down
  };
  for (const auto& c : cases) {
    test_platform::SetCounterFrequency(c.reported);
    EXPECT_EQ(CalibrateTimer(), c.ticks_per_ms) << c.reported;
    EXPECT_EQ(Calibration.Frequency, c.frequency) << c.reported;
    EXPECT_EQ(Calibration.TicksPerMs, c.ticks_per_ms) << c.reported;
  }
}

// 4294967295500 / 1000 is 4294967295.5, which rounds up to 2^32, too big for 32 bits, so the
// result is held at 0xFFFFFFFF; 4294967294.499 rounds down normally.
TEST_F(TimerTest, TicksPerMsBeyondThirtyTwoBitsSaturates) {
  EXPECT_EQ(CalibrationFor(4294967295500u).TicksPerMs, 0xFFFFFFFFu);
  EXPECT_EQ(CalibrationFor(4294967294499u).TicksPerMs, 4294967294u);
  EXPECT_EQ(CalibrationFor(~uint64_t{0}).TicksPerMs, 0xFFFFFFFFu);
}

// The result is ticks / TicksPerMs with the fraction dropped, so one real second at 3579545 Hz is
// 3579545 / 3580, or 999.87, giving 999.
TEST_F(TimerTest, ElapsedMsDropsTheRemainder) {
  EXPECT_EQ(MsAfter(10000000, 0, 9999), 0u);
  EXPECT_EQ(MsAfter(10000000, 0, 10000), 1u);
  EXPECT_EQ(MsAfter(10000000, 5, 10004), 0u);
  EXPECT_EQ(MsAfter(10000000, 5, 10005), 1u);
  // The rounded TicksPerMs decides: one second's worth at 3,579,545 Hz.
  EXPECT_EQ(MsAfter(3579545, 0, 3579545), 999u);
  EXPECT_EQ(MsAfter(1000000000, 1000, 1000 + 5000000000u), 5000u);
}

// A counter reading below the stamp gives 0 instead of a wrapped difference, and each ElapsedTicks
// call reads the counter exactly once.
TEST_F(TimerTest, CounterBelowTheStampGivesZero) {
  test_platform::QueueCounterValues({99, 100, 101});
  EXPECT_EQ(ElapsedTicks(100), 0u);
  EXPECT_EQ(ElapsedTicks(100), 0u);
  EXPECT_EQ(ElapsedTicks(100), 1u);
  EXPECT_EQ(test_platform::CounterReads(), 3);
  EXPECT_EQ(MsAfter(500, ~uint64_t{0}, 0), 0u);
}

TEST_F(TimerTest, ElapsedTicksIsTheFullSixtyFourBitDifference) {
  test_platform::QueueCounterValues({~uint64_t{0}});
  EXPECT_EQ(ElapsedTicks(0), ~uint64_t{0});
}

// TicksToMs returns all 64 bits, so 2^32 milliseconds is not cut to 0.
TEST_F(TimerTest, MillisecondsBeyondThirtyTwoBitsAreNotWrapped) {
  EXPECT_EQ(TicksToMs(uint64_t{0xFFFFFFFF} * 1000, 1000), 0xFFFFFFFFu);
  EXPECT_EQ(TicksToMs(uint64_t{0x100000000} * 1000, 1000), uint64_t{0x100000000});
  EXPECT_EQ(TicksToMs(~uint64_t{0}, 1), ~uint64_t{0});
}

}  // namespace
