// The platform seam of the browser build (platform/platform.h): the
// derivation and its report run unchanged on it. Writes go into a buffer
// that JavaScript reads; the counter is the page's monotonic clock in
// microseconds. There is no console, process command line or usage text
// here, so the operations that would reach them do nothing: the module
// reads each request as a command line of its own (web/engine/web_request.h).
#include <emscripten.h>

#include <cstring>

#include "frontend/command_line.h"
#include "frontend/program_state.h"
#include "platform/platform.h"
#include "scrypt/secure_zero.h"
#include "web/engine/web_output.h"

namespace {

// The report echoes the password, so its buffer is one of fixed size,
// never outgrown: a buffer that grew would leave its earlier, smaller
// copies behind in the heap, where no wipe reaches them. The report is the
// longest text written: its lines other than the password's take under
// 300 bytes, and the password at most the command line's length.
constexpr uint32_t OutputCapacity = 1024;
static_assert(MaxCommandLineLength + 300 <= OutputCapacity, "every report fits the buffer");

char output[OutputCapacity];
uint32_t output_length = 0;

constexpr uint64_t MicrosecondsPerSecond = 1'000'000;

}  // namespace

// Ends the derivation: JavaScript catches this and rejects with what was
// written (the self-test's message). The module keeps no state that a
// later call could trip over: every call starts from fresh settings.
EM_JS(void, vardhash_stop, (uint32_t code), { throw {vardhashExitCode : code}; });

void ClearWebOutput() { output_length = 0; }
void WipeWebOutput() {
  secure_zero(output, sizeof output);
  output_length = 0;
  // The report's numbers and hexadecimal digits were formatted there, the
  // key's last among them.
  secure_zero(LineBuffer, sizeof LineBuffer);
}
const uint8_t* WebOutputBytes() { return reinterpret_cast<const uint8_t*>(output); }
uint32_t WebOutputLength() { return output_length; }

namespace platform {

void WriteBytes(Handle, const void* bytes, uint32_t len) {
  // Beyond the bound above: a fault of this build, not of the request.
  if (len > OutputCapacity - output_length) __builtin_trap();
  std::memcpy(output + output_length, bytes, len);
  output_length += len;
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
