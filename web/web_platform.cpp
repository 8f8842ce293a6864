// The platform seam of the browser build (platform/platform.h): the
// derivation and its report run unchanged on it. Writes go into a buffer
// that JavaScript reads; the counter is the page's monotonic clock in
// microseconds. There is no console, process command line or usage text
// here, so the operations that would reach them do nothing: the module
// reads each request as a command line of its own (web/web_request.h).
#include <emscripten.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "scrypt/secure_zero.h"
#include "web/web_output.h"

namespace {

std::string output;

constexpr uint64_t MicrosecondsPerSecond = 1'000'000;

}  // namespace

// Ends the derivation: JavaScript catches this and rejects with what was
// written (the self-test's message). The module keeps no state that a
// later call could trip over: every call starts from fresh settings.
EM_JS(void, vardhash_stop, (uint32_t code), { throw {vardhashExitCode : code}; });

void ClearWebOutput() { output.clear(); }
void WipeWebOutput() {
  secure_zero(output.data(), static_cast<uint32_t>(output.size()));
  output.clear();
}
const uint8_t* WebOutputBytes() { return reinterpret_cast<const uint8_t*>(output.data()); }
uint32_t WebOutputLength() { return static_cast<uint32_t>(output.size()); }

namespace platform {

void WriteBytes(Handle, const void* bytes, uint32_t len) {
  output.append(static_cast<const char*>(bytes), len);
}

void FormatNoArguments(char* out, const char* format) { std::strcpy(out, format); }

void ReadConsoleLine(Handle, char* buffer, uint32_t capacity) {
  if (capacity > 0) buffer[0] = '\0';
}

const char* CommandLine(bool* carried) {
  *carried = true;
  return "";
}

// The module keeps no command line of its own (each request is read and
// wiped by web_request.cpp).
void ForgetCommandLine() {}

void LowerCase(char* text, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
}

void LoadUsageText(Handle, const uint8_t** bytes, uint32_t* len) {
  *bytes = nullptr;
  *len = 0;
}

uint64_t CounterFrequency() { return MicrosecondsPerSecond; }

uint64_t CounterNow() {
  // performance.now(): milliseconds, monotonic, fractional.
  return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

// The module runs on one thread: nothing ever waits for another.
void YieldThread() {}

void ExitProcess(uint32_t code) {
  vardhash_stop(code);
  __builtin_unreachable();
}

}  // namespace platform
