// The module's entry points, called from web/interface.js: the start-up
// self-test, the reading of a request as the program's command line, and
// the derivation of any request, with the program's own report wherever
// the program's command line could carry the request, taken one run a call so
// that JavaScript regains control between runs (to post progress, to
// answer, and to be stopped at once by the page). The steps
// are those of derive/'s RunDerivationWith, so the report is the
// program's, byte for byte; the key, the run count and the time come from
// the derivation's own state, never from the report's text.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "derive/iterated_derivation.h"
#include "derive/self_test.h"
#include "frontend/run_settings.h"
#include "frontend/timer.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/scrypt.h"
#include "scrypt/secure_zero.h"
#include "web/engine/web_output.h"
#include "web/engine/web_request.h"
#include "web/engine/web_romix.h"

namespace {

// The derivation under way or last ended, whether it is under way, and
// whether it writes the program's report.
DerivationInProgress derivation;
bool under_way = false;
bool reported = false;

// The module's own copy of a password the program's settings cannot hold
// (beyond the command line): the chain reads it for as long as it runs.
uint8_t* unreported_password = nullptr;
uint32_t unreported_password_len = 0;

void WipeUnreportedPassword() {
  if (unreported_password == nullptr) return;
  secure_zero(unreported_password, unreported_password_len);
  std::free(unreported_password);
  unreported_password = nullptr;
  unreported_password_len = 0;
}

// The bound of a request's runs: its count, its duration, or the
// program's default duration.
ChainLimit LimitOf(const WebRequest& request) {
  if (request.iterations != 0) return ChainLimit{request.iterations, 0};
  const uint32_t seconds = request.seconds != 0 ? request.seconds : DefaultDurationSeconds;
  return ChainLimit{0, uint64_t{seconds} * 1000};
}

// Begins the chain over the request's own bytes, with no report: the
// program could not have been given this request, so there is no report
// of its to write.
bool BeginUnreported(const WebRequest& request) {
  // One byte more than the password, so that an empty one still has a place.
  unreported_password = static_cast<uint8_t*>(std::malloc(size_t{request.password_len} + 1));
  if (unreported_password == nullptr) return false;
  unreported_password_len = request.password_len;
  if (request.password_len != 0)
    std::memcpy(unreported_password, request.password, request.password_len);
  chain_begin(&derivation.chain, unreported_password, unreported_password_len, request.salt,
              LimitOf(request), Calibration.Frequency);
  derivation.elapsed_ms = 0;
  return true;
}

void EndUnreported() {
  derivation.elapsed_ms =
      TicksToMs(chain_elapsed_ticks(&derivation.chain), Calibration.TicksPerMs);
  chain_release(&derivation.chain);
}

WebRequest RequestOf(const uint8_t* password, uint32_t password_len, const uint8_t* salt,
                     uint32_t iterations, uint32_t seconds) {
  return WebRequest{password, password_len, salt, iterations, seconds};
}

double MillisecondsOf(uint64_t ticks) {
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(Calibration.Frequency);
}

}  // namespace

extern "C" {

// Fixes the module's ROMix routine and calibrates the timer; returns the
// routine's name.
EMSCRIPTEN_KEEPALIVE const char* vardhash_prepare() {
  romix_override(WebRomix());
  CalibrateTimer();
  return WebRomixName();
}

// The program's start-up self-test (RFC 7914 vectors 1 and 2), before the
// module derives anything: a wrong engine stops with the program's message.
EMSCRIPTEN_KEEPALIVE void vardhash_self_test() {
  ClearWebOutput();
  RunSelfTest();
}

// Null when the program's command line "vardhash.exe PASSWORD [SALT] [Ni|Ns]"
// carries the request (salt null or 32 bytes; at most one of iterations
// and seconds other than 0; neither: the program's 5 seconds), else why
// not, as a sentence.
EMSCRIPTEN_KEEPALIVE const char* vardhash_check(const uint8_t* password, uint32_t password_len,
                                                const uint8_t* salt, uint32_t iterations,
                                                uint32_t seconds) {
  RunSettings read;
  const char* refusal =
      ReadWebRequest(RequestOf(password, password_len, salt, iterations, seconds), &read);
  secure_zero(&read, sizeof read);
  return refusal;
}

// Starts the derivation of any request (any password bytes, a salt of
// 32 bytes or none, at most one of iterations and seconds other than 0;
// neither: the program's 5 seconds). Where the program's command line
// carries the request, it is read into the program's settings as its
// parser reads it and the report's parameter lines are written: returns 1.
// Otherwise the chain runs over the request's own bytes and no report is
// written: returns 0. Returns -1 when the module has no memory for the
// password, with nothing begun.
EMSCRIPTEN_KEEPALIVE int vardhash_begin(const uint8_t* password, uint32_t password_len,
                                        const uint8_t* salt, uint32_t iterations,
                                        uint32_t seconds) {
  const WebRequest request = RequestOf(password, password_len, salt, iterations, seconds);
  ClearWebOutput();
  reported = ReadWebRequest(request, &Settings) == nullptr;
  if (reported) {
    BeginDerivation(&derivation);
  } else if (!BeginUnreported(request)) {
    return -1;
  }
  under_way = true;
  return reported ? 1 : 0;
}

// One run. Returns 1 when another run follows; after the last one it
// writes the result lines (of a reported derivation) and returns 0.
EMSCRIPTEN_KEEPALIVE int vardhash_next_run() {
  if (!under_way) return 0;
  if (DeriveNextRun(&derivation, scrypt_try_derive)) return 1;
  if (reported) EndDerivation(&derivation);
  else EndUnreported();
  under_way = false;
  return 0;
}

// The runs so far, and the milliseconds since the first began: the time so
// far while the derivation is under way, the report's time once it ended.
EMSCRIPTEN_KEEPALIVE uint32_t vardhash_runs() { return derivation.chain.runs; }
EMSCRIPTEN_KEEPALIVE double vardhash_elapsed_ms() {
  return under_way ? MillisecondsOf(chain_elapsed_ticks(&derivation.chain))
                   : static_cast<double>(derivation.elapsed_ms);
}

// The key: the xor of every run's output so far, 32 bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* vardhash_key() { return derivation.chain.accumulator; }

// The text written since the derivation began (the report; nothing for a
// derivation without one), or by the self-test.
EMSCRIPTEN_KEEPALIVE const uint8_t* vardhash_output() { return WebOutputBytes(); }
EMSCRIPTEN_KEEPALIVE uint32_t vardhash_output_length() { return WebOutputLength(); }

// Ends the derivation, finished or abandoned: wipes the password (the
// settings' or the module's own copy), the key,
// the working salt and the report, once JavaScript has taken its copies,
// and releases the table an abandoned derivation still holds.
EMSCRIPTEN_KEEPALIVE void vardhash_finish() {
  under_way = false;
  reported = false;
  chain_wipe(&derivation.chain);
  secure_zero(&derivation, sizeof derivation);
  secure_zero(&Settings, sizeof Settings);
  WipeUnreportedPassword();
  WipeWebOutput();
}

}  // extern "C"
