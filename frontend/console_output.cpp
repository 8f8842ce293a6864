/*
 * Sends every console text to OutputHandle through platform::WriteBytes, one write per call, and
 * reads one line from InputHandle after the exit prompt. WriteErrorAndExit writes its message
 * before wiping the front end's secrets and exiting with code 1.
 */
#include "frontend/console_output.h"

#include <cstring>

#include "frontend/front_end_secrets.h"
#include "frontend/number_format.h"
#include "frontend/program_state.h"
#include "platform/platform.h"

static_assert(Hex32TextSize <= LineBufferSize,
              "64 hexadecimal digits and a NUL fit LineBuffer");
static_assert(MaxGroupedLength + 3 <= LineBufferSize,
              "a grouped number with CR LF and a NUL fits LineBuffer");

void WriteText(const char* text) {
  platform::WriteBytes(OutputHandle, text, static_cast<uint32_t>(std::strlen(text)));
}

void WriteCrLf() { WriteText("\r\n"); }

void WriteErrorAndExit(const char* message) {
  WriteText(message);
  WipeFrontEndSecrets();
  platform::ExitProcess(1);
}

void PrintUsage() {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // The usage text is loaded through ModuleHandle and written by its given length rather than
  // measured with strlen.
  platform::LoadUsageText(ModuleHandle, &bytes, &length);
  platform::WriteBytes(OutputHandle, bytes, length);
}

void WriteHex32(const uint8_t* bytes) {
  FormatHex32(LineBuffer, bytes);
  WriteText(LineBuffer);
}

void WaitForEnter() {
  // The prompt goes through the platform's formatter with no arguments, as
  // the console program always has; it holds no conversion.
  char prompt[256];
  static_assert(sizeof EnterPrompt <= sizeof prompt);
  platform::FormatNoArguments(prompt, EnterPrompt);
  WriteText(prompt);
  char line[1024];
  platform::ReadConsoleLine(InputHandle, line, sizeof line);
}
