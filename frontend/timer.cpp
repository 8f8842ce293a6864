#include "frontend/timer.h"

#include <limits>

#include "platform/platform.h"

namespace {
constexpr uint64_t LowHalfMask = 0xFFFFFFFFu;
constexpr uint32_t MaxU32 = std::numeric_limits<uint32_t>::max();

uint32_t SaturateToU32(uint64_t value) {
  return value > MaxU32 ? MaxU32 : static_cast<uint32_t>(value);
}
}  // namespace

TimerCalibration CalibrationFor(uint64_t reported_frequency) {
  TimerCalibration result{};
  result.Frequency = reported_frequency;
  // A frequency whose low half is zero (a reported 0 among them) gains 1,
  // so the division below never sees a counter that claims no ticks.
  if ((result.Frequency & LowHalfMask) == 0) result.Frequency |= 1;
  const uint64_t quotient = result.Frequency / 1000;
  const uint64_t remainder = result.Frequency % 1000;
  result.TicksPerMs = SaturateToU32(quotient + (remainder >= 500 ? 1 : 0));
  return result;
}

uint32_t CalibrateTimer() {
  Calibration = CalibrationFor(platform::CounterFrequency());
  return Calibration.TicksPerMs;
}

uint64_t TicksBetween(uint64_t start, uint64_t now) {
  return now >= start ? now - start : 0;
}

uint64_t TicksToMs(uint64_t ticks, uint32_t ticks_per_ms) {
  return ticks / ticks_per_ms;
}

uint64_t ElapsedTicks(uint64_t start) {
  return TicksBetween(start, platform::CounterNow());
}

uint64_t ElapsedMs(uint64_t start) {
  return TicksToMs(ElapsedTicks(start), Calibration.TicksPerMs);
}
