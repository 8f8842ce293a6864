// The module's entry points, called from web/vardhash.js: the start-up
// check and the program's own derivation with its report. The derivation
// is RunDerivationWith of derive/, on settings filled as the command line
// would fill them, over scrypt_derive wrapped to report progress after
// every run.
#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "derive/iterated_derivation.h"
#include "derive/self_test.h"
#include "frontend/run_settings.h"
#include "frontend/timer.h"
#include "platform/platform.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/scrypt.h"
#include "web/web_output.h"
#include "web/web_romix.h"

namespace {

// Runs done in the current derivation, and the counter at its start.
uint32_t runs_done = 0;
uint64_t derivation_start = 0;

// Tells JavaScript how far the derivation has come.
EM_JS(void, vardhash_progress, (uint32_t runs, double elapsed_ms), {
  if (Module.onVardhashProgress) Module.onVardhashProgress(runs, elapsed_ms);
});

// scrypt_derive, then a progress report: the derivation calls this once a
// run, between the runs, where the console program does nothing else.
void DeriveAndReport(const uint8_t* password, uint32_t password_len, const uint8_t* salt,
                     uint32_t salt_len, uint32_t N, uint32_t r, uint32_t p, uint8_t* out,
                     uint32_t out_len) {
  scrypt_derive(password, password_len, salt, salt_len, N, r, p, out, out_len);
  ++runs_done;
  const uint64_t ticks = ElapsedTicks(derivation_start);
  vardhash_progress(runs_done, static_cast<double>(ticks) * 1000.0 /
                                   static_cast<double>(Calibration.Frequency));
}

}  // namespace

extern "C" {

// Fixes the module's ROMix routine, calibrates the timer and runs the
// program's start-up self-test (RFC 7914 vectors 1 and 2). A wrong engine
// stops with the program's message; returns the routine's name.
EMSCRIPTEN_KEEPALIVE const char* vardhash_start() {
  romix_override(WebRomix());
  CalibrateTimer();
  ClearWebOutput();
  RunSelfTest();
  return WebRomixName();
}

// The derivation of the program's command line "password salt Ni" (or
// "Ns", or neither: the program's 5 seconds). salt is null or 32 bytes;
// at most one of iterations and seconds is other than 0. The password must
// fit the program's settings (at most PasswordCapacity - 1 bytes, no zero
// byte), as the caller has checked; returns 0 when it does not, else 1.
EMSCRIPTEN_KEEPALIVE int vardhash_derive(const uint8_t* password, uint32_t password_len,
                                         const uint8_t* salt, uint32_t iterations,
                                         uint32_t seconds) {
  if (password_len >= PasswordCapacity || std::memchr(password, 0, password_len) != nullptr)
    return 0;
  Settings = RunSettings{};
  std::memcpy(Settings.Password, password, password_len);
  if (password_len > 0) Settings.Flags |= HavePassword;
  if (salt != nullptr) {
    std::memcpy(Settings.Salt, salt, SaltLength);
    Settings.Flags |= HaveSalt;
  }
  if (iterations != 0) {
    Settings.IterationCount = iterations;
    Settings.Flags |= HaveIterations;
  } else if (seconds != 0) {
    Settings.DurationSeconds = seconds;
    Settings.Flags |= HaveDuration;
  }
  ClearWebOutput();
  runs_done = 0;
  derivation_start = platform::CounterNow();
  RunDerivationWith(DeriveAndReport);
  std::memset(Settings.Password, 0, sizeof Settings.Password);
  return 1;
}

// The text written by the last call: the report, or the self-test's message.
EMSCRIPTEN_KEEPALIVE const uint8_t* vardhash_output() { return WebOutputBytes(); }
EMSCRIPTEN_KEEPALIVE uint32_t vardhash_output_length() { return WebOutputLength(); }

}  // extern "C"
