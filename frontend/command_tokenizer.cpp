#include "frontend/command_tokenizer.h"

const char* SkipProgramName(const char* line) {
  // The allowance counts the double quotes that still open or close a
  // quoted stretch of the name: two when the name begins with one.
  int quote_allowance = line[0] == '"' ? 2 : 0;
  const char* place = line;
  for (;; ++place) {
    const char c = *place;
    if (c == '\0') return place;
    if (c == '"' && quote_allowance > 0) {
      --quote_allowance;
    } else if (c == ' ' && quote_allowance == 0) {
      return place + 1;
    }
  }
}

namespace {

// A quoted token: everything up to the closing quote, which is consumed.
bool ScanQuoted(const char** cursor, char quote, std::string_view* token) {
  const char* const start = *cursor + 1;
  const char* place = start;
  while (*place != quote) {
    if (*place == '\0') return false;
    ++place;
  }
  *token = std::string_view(start, static_cast<size_t>(place - start));
  *cursor = place + 1;
  return true;
}

// An unquoted token: up to the next space (consumed) or the NUL (left).
void ScanUnquoted(const char** cursor, std::string_view* token) {
  const char* const start = *cursor;
  const char* place = start;
  while (*place != ' ' && *place != '\0') ++place;
  *token = std::string_view(start, static_cast<size_t>(place - start));
  *cursor = *place == ' ' ? place + 1 : place;
}

}  // namespace

ScanResult ScanToken(const char** cursor, std::string_view* token) {
  while (**cursor == ' ') ++*cursor;
  switch (**cursor) {
    case '\0':
      return ScanResult::End;
    case '"':
      return ScanQuoted(cursor, '"', token) ? ScanResult::Token
                                            : ScanResult::UnclosedDoubleQuote;
    case '\'':
      return ScanQuoted(cursor, '\'', token) ? ScanResult::Token
                                             : ScanResult::UnclosedSingleQuote;
    default:
      ScanUnquoted(cursor, token);
      return ScanResult::Token;
  }
}
