// The high-resolution timer: the platform's counter, calibrated once at
// start. Times are raw 64-bit counter ticks; they become milliseconds only
// for the report.
#ifndef VARDHASH_FRONTEND_TIMER_H
#define VARDHASH_FRONTEND_TIMER_H

#include <cstdint>

struct TimerCalibration {
  uint64_t Frequency;   // ticks per second; low 32 bits never all zero
  uint32_t TicksPerMs;  // Frequency / 1000, halves up; 0 = unusable counter
};

// The one instance of the process, written once by CalibrateTimer.
extern TimerCalibration Calibration;

// The calibration for a counter that reports reported_frequency ticks per
// second. When the low 32 bits of the frequency are zero they become 1 (so
// 0 becomes 1); TicksPerMs is the frequency divided by 1000, plus 1 when the
// remainder is 500 or more. Below 500 ticks per second TicksPerMs is 0. A
// frequency so high that TicksPerMs exceeds 32 bits gives 0xFFFFFFFF.
TimerCalibration CalibrationFor(uint64_t reported_frequency);

// Fills Calibration from the platform's counter frequency and returns its
// TicksPerMs; 0 means the counter cannot be used.
uint32_t CalibrateTimer();

// Ticks from start to now; 0 when the counter reads below start.
uint64_t TicksBetween(uint64_t start, uint64_t now);

// Whole milliseconds in ticks at ticks_per_ms (at least 1). The result is
// 64 bits wide so that a span of 2^32 milliseconds (about 49.7 days) or more
// is reported truly rather than wrapped.
uint64_t TicksToMs(uint64_t ticks, uint32_t ticks_per_ms);

// Counter ticks and whole milliseconds since the start stamp, a raw counter
// value. ElapsedMs needs a successful CalibrateTimer first.
uint64_t ElapsedTicks(uint64_t start);
uint64_t ElapsedMs(uint64_t start);

#endif  // VARDHASH_FRONTEND_TIMER_H
