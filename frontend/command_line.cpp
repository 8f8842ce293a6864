#include "frontend/command_line.h"

#include <cstring>
#include <string_view>

#include "frontend/command_tokenizer.h"
#include "frontend/console_output.h"
#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "frontend/token_classifier.h"
#include "platform/platform.h"

static_assert(MaxCommandLineLength < TokenBufferSize,
              "any token of an accepted line fits TokenBuffer with its NUL");
static_assert(MaxCommandLineLength < PasswordCapacity,
              "any token of an accepted line fits Password with its NUL");

namespace {

constexpr char TooLongMessage[] =
    "\r\nVardhash Error: Please shorten the length of the function's parameters.\r\n";
constexpr char UnclosedDoubleMessage[] =
    "Vardhash Error: No matching closing double-quote\r\n";
constexpr char UnclosedSingleMessage[] =
    "Vardhash Error: No matching closing single-quote\r\n";
// Only where the line is rebuilt from an argument vector: an argument that
// needs quoting but holds both kinds of quote has no form in the grammar.
constexpr char UncarryableMessage[] =
    "\r\nVardhash Error: A parameter that holds a space or begins with a quote "
    "cannot hold both a double and a single quote.\r\n";

void ClassifyThroughTokenBuffer(std::string_view token) {
  std::memcpy(TokenBuffer, token.data(), token.size());
  TokenBuffer[token.size()] = '\0';
  ClassifyToken();
}

}  // namespace

void ParseCommandLineText(const char* raw, bool carried) {
  // The length test comes first: it is what keeps every copy below in
  // bounds, and an over-long line is rejected even if every token is valid
  // or one of its arguments could not be carried.
  if (std::strlen(raw) > MaxCommandLineLength) WriteErrorAndExit(TooLongMessage);
  if (!carried) WriteErrorAndExit(UncarryableMessage);
  const char* cursor = SkipProgramName(raw);
  for (;;) {
    std::string_view token;
    switch (ScanToken(&cursor, &token)) {
      case ScanResult::Token:
        ClassifyThroughTokenBuffer(token);
        break;
      case ScanResult::End:
        if (Settings.Flags == 0) PrintUsage();
        return;
      case ScanResult::UnclosedDoubleQuote:
        WriteErrorAndExit(UnclosedDoubleMessage);
      case ScanResult::UnclosedSingleQuote:
        WriteErrorAndExit(UnclosedSingleMessage);
    }
  }
}

void ParseCommandLine() {
  bool carried = true;
  const char* raw = platform::CommandLine(&carried);
  ParseCommandLineText(raw, carried);
}
