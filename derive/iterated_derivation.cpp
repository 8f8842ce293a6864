#include "derive/iterated_derivation.h"

#include <cstring>
#include <limits>

#include "derive/elapsed_text.h"
#include "frontend/console_output.h"
#include "frontend/number_format.h"
#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "frontend/timer.h"
#include "platform/platform.h"
#include "scrypt/scrypt.h"

namespace {

static_assert(DerivedKeyLength == SaltLength, "each output is the next salt");

constexpr uint64_t MaxTicks = std::numeric_limits<uint64_t>::max();
constexpr uint32_t MaxRuns = std::numeric_limits<uint32_t>::max();

void WriteGroupedLine(const char* label, uint32_t value) {
  WriteText(label);
  FormatGroupedLine(LineBuffer, value, 1);
  WriteText(LineBuffer);
}

// Lines 1 to 4 of the report. Fills the working buffer with the first
// run's salt (zeros when there is none: its length is then 0).
void WriteParameterLines(DerivedKey working) {
  WriteCrLf();
  WriteText("  Password: ");
  WriteText(Settings.Password[0] == '\0' ? "<null>" : Settings.Password);
  WriteCrLf();

  WriteText("      Salt: ");
  if ((Settings.Flags & HaveSalt) != 0) {
    WriteHex32(Settings.Salt);
    std::memcpy(working, Settings.Salt, DerivedKeyLength);
  } else {
    WriteText("<null>");
    std::memset(working, 0, DerivedKeyLength);
  }
  WriteCrLf();

  if ((Settings.Flags & HaveIterations) != 0) {
    WriteGroupedLine("Iterations: ", Settings.IterationCount);
  } else {
    if ((Settings.Flags & HaveDuration) == 0) Settings.DurationSeconds = DefaultDurationSeconds;
    WriteText("  Duration: ");
    FormatGroupedLine(LineBuffer, Settings.DurationSeconds, 0);
    WriteText(LineBuffer);
    WriteText(" seconds\r\n");
  }
}

// Whether another run follows the runs done so far.
bool RunAgain(uint32_t runs, uint64_t deadline) {
  if ((Settings.Flags & HaveIterations) != 0) return runs < Settings.IterationCount;
  // The count stops at its largest value rather than wrapping to 0.
  return runs < MaxRuns && platform::CounterNow() <= deadline;
}

// Lines 5 to 8 of the report.
void WriteResultLines(const DerivedKey key, uint32_t runs, uint64_t elapsed_ms) {
  WriteCrLf();
  WriteText("Output Key: ");
  WriteHex32(key);
  WriteCrLf();
  WriteGroupedLine("Iterations: ", runs);
  char area[ElapsedTextAreaSize];
  WriteText("   Elapsed: ");
  WriteText(FormatElapsedSeconds(area, elapsed_ms));
  WriteText(" seconds\r\n");
}

}  // namespace

uint64_t DeadlineAfter(uint64_t start, uint64_t frequency, uint32_t duration_seconds) {
  if (duration_seconds != 0 && frequency > MaxTicks / duration_seconds) return MaxTicks;
  const uint64_t span = frequency * duration_seconds;
  return span > MaxTicks - start ? MaxTicks : start + span;
}

void BeginDerivation(DerivationInProgress* derivation) {
  // Each run writes its output over its own salt: the working buffer.
  WriteParameterLines(derivation->working);

  // The timed span covers the runs alone.
  derivation->start = platform::CounterNow();
  derivation->deadline =
      DeadlineAfter(derivation->start, Calibration.Frequency, Settings.DurationSeconds);

  std::memset(derivation->accumulator, 0, DerivedKeyLength);
  derivation->password_len = static_cast<uint32_t>(std::strlen(Settings.Password));
  derivation->salt_len = (Settings.Flags & HaveSalt) != 0 ? DerivedKeyLength : 0;
  derivation->runs = 0;
  derivation->elapsed_ms = 0;
}

bool DeriveNextRun(DerivationInProgress* derivation, ScryptFunction derive) {
  const auto* password = reinterpret_cast<const uint8_t*>(Settings.Password);
  derive(password, derivation->password_len, derivation->working, derivation->salt_len, CostN,
         BlockSizeR, ParallelismP, derivation->working, DerivedKeyLength);
  for (uint32_t i = 0; i < DerivedKeyLength; ++i)
    derivation->accumulator[i] ^= derivation->working[i];
  derivation->salt_len = DerivedKeyLength;
  ++derivation->runs;
  return RunAgain(derivation->runs, derivation->deadline);
}

void EndDerivation(DerivationInProgress* derivation) {
  derivation->elapsed_ms = ElapsedMs(derivation->start);
  // The engine keeps the last run's table for a next run; there is none.
  // Wiped now, outside the timed span, nothing of it outlives the
  // derivation.
  scrypt_release_kept_region();
  WriteResultLines(derivation->accumulator, derivation->runs, derivation->elapsed_ms);
}

void RunDerivationWith(ScryptFunction derive) {
  DerivationInProgress derivation;
  BeginDerivation(&derivation);
  while (DeriveNextRun(&derivation, derive)) {
  }
  EndDerivation(&derivation);
}

void RunDerivation() { RunDerivationWith(scrypt_derive); }
