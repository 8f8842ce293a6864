/*
 * Checks the raw command line's length and whether the platform could carry it, then walks it
 * token by token, copying each into TokenBuffer for ClassifyToken to store into the settings.
 * ReadCommandLine stops at the first verdict other than Accepted; ParseCommandLineText turns such
 * a verdict into an exit.
 */
#include "frontend/command_line.h"

#include <cstring>
#include <string_view>

#include "frontend/command_tokenizer.h"
#include "frontend/console_output.h"
#include "frontend/program_state.h"
#include "frontend/token_classifier.h"
#include "platform/platform.h"

static_assert(MaxCommandLineLength < TokenBufferSize,
              "any token of an accepted line fits TokenBuffer with its NUL");
static_assert(MaxCommandLineLength < PasswordCapacity,
              "any token of an accepted line fits Password with its NUL");

namespace {

ParseVerdict ClassifyThroughTokenBuffer(std::string_view token, RunSettings* settings) {
  std::memcpy(TokenBuffer, token.data(), token.size());
  // The NUL makes TokenBuffer a C string for ClassifyToken; the length check in ReadCommandLine
  // and the static_asserts above keep token.size() below the buffer's size.
  TokenBuffer[token.size()] = '\0';
  return ClassifyToken(settings);
}

}  // namespace

ParseVerdict ReadCommandLine(const char* raw, bool carried, RunSettings* settings) {
  // The length test comes first: it is what keeps every copy below in
  // bounds, and an over-long line is rejected even if every token is valid
  // or one of its arguments could not be carried.
  if (std::strlen(raw) > MaxCommandLineLength) return ParseVerdict::TooLong;
  if (!carried) return ParseVerdict::NotCarried;
  const char* cursor = SkipProgramName(raw);
  for (;;) {
    std::string_view token;
    switch (ScanToken(&cursor, &token)) {
      case ScanResult::Token: {
        const ParseVerdict verdict = ClassifyThroughTokenBuffer(token, settings);
        if (verdict != ParseVerdict::Accepted) return verdict;
        break;
      }
      case ScanResult::End:
        return ParseVerdict::Accepted;
      case ScanResult::UnclosedDoubleQuote:
        return ParseVerdict::UnclosedDoubleQuote;
      case ScanResult::UnclosedSingleQuote:
        return ParseVerdict::UnclosedSingleQuote;
    }
  }
}

void ParseCommandLineText(const char* raw, bool carried) {
  const ParseVerdict verdict = ReadCommandLine(raw, carried, &Settings);
  if (verdict != ParseVerdict::Accepted) WriteErrorAndExit(ParseVerdictMessage(verdict));
  // Flags stays 0 when the line held only the program name, so the usage text is written and the
  // function still returns.
  if (Settings.Flags == 0) PrintUsage();
}

void ParseCommandLine() {
  bool carried = true;
  // carried starts true; the platform sets it false when it could not rebuild the line.
  const char* raw = platform::CommandLine(&carried);
  ParseCommandLineText(raw, carried);
}
