#include "derive/iterated_derivation.h"

#include <cstring>

#include "derive/elapsed_text.h"
#include "frontend/console_output.h"
#include "frontend/front_end_secrets.h"
#include "frontend/number_format.h"
#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "frontend/timer.h"
#include "scrypt/fatal.h"

namespace {

static_assert(DerivedKeyLength == SaltLength, "each output is the next salt");

constexpr uint64_t MsPerSecond = 1000;

void WriteGroupedLine(const char* label, uint32_t value) {
  WriteText(label);
  FormatGroupedLine(LineBuffer, value, 1);
  WriteText(LineBuffer);
}

// Lines 1 to 4 of the report.
void WriteParameterLines() {
  WriteCrLf();
  WriteText("  Password: ");
  WriteText(Settings.Password[0] == '\0' ? "<null>" : Settings.Password);
  WriteCrLf();

  WriteText("      Salt: ");
  if ((Settings.Flags & HaveSalt) != 0) {
    WriteHex32(Settings.Salt);
  } else {
    WriteText("<null>");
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

// The bound of the runs: the count, or the duration (the default one
// stored by WriteParameterLines when none was given).
ChainLimit LimitOfSettings() {
  if ((Settings.Flags & HaveIterations) != 0) return ChainLimit{Settings.IterationCount, 0};
  return ChainLimit{0, uint64_t{Settings.DurationSeconds} * MsPerSecond};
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

void BeginDerivation(DerivationInProgress* derivation) {
  WriteParameterLines();
  const bool salted = (Settings.Flags & HaveSalt) != 0;
  chain_begin(&derivation->chain, reinterpret_cast<const uint8_t*>(Settings.Password),
              static_cast<uint32_t>(std::strlen(Settings.Password)),
              salted ? Settings.Salt : nullptr, LimitOfSettings(), Calibration.Frequency);
  derivation->elapsed_ms = 0;
}

bool DeriveNextRun(DerivationInProgress* derivation, ScryptFunction derive) {
  bool another = false;
  const ScryptStatus status = chain_next_run(&derivation->chain, derive, &another);
  if (status != ScryptStatus::Ok) {
    // The program cannot go on without the run: it stops with the engine's
    // message, leaving nothing of the password behind.
    chain_wipe(&derivation->chain);
    WipeFrontEndSecrets();
    fatal(scrypt_status_message(status));
  }
  return another;
}

void EndDerivation(DerivationInProgress* derivation) {
  derivation->elapsed_ms =
      TicksToMs(chain_elapsed_ticks(&derivation->chain), Calibration.TicksPerMs);
  // The engine keeps the last run's table for a next run; there is none.
  // Wiped now, outside the timed span, nothing of it outlives the
  // derivation.
  chain_release(&derivation->chain);
  WriteResultLines(derivation->chain.accumulator, derivation->chain.runs,
                   derivation->elapsed_ms);
}

void RunDerivationWith(ScryptFunction derive) {
  DerivationInProgress derivation;
  BeginDerivation(&derivation);
  while (DeriveNextRun(&derivation, derive)) {
  }
  EndDerivation(&derivation);
  chain_wipe(&derivation.chain);
}

void RunDerivation() { RunDerivationWith(scrypt_try_derive); }
