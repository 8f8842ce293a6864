// Runs the tokenizer over a whole raw line, for the tests.
#ifndef VARDHASH_TESTS_FRONTEND_TOKENIZE_H
#define VARDHASH_TESTS_FRONTEND_TOKENIZE_H

#include <string>
#include <vector>

#include "frontend/command_tokenizer.h"

struct Tokenized {
  std::vector<std::string> tokens;
  ScanResult end;  // End, or the quote error that stopped the scan
};

inline Tokenized TokenizeLine(const char* raw) {
  Tokenized result{{}, ScanResult::End};
  const char* cursor = SkipProgramName(raw);
  for (;;) {
    std::string_view token;
    const ScanResult scanned = ScanToken(&cursor, &token);
    if (scanned != ScanResult::Token) {
      result.end = scanned;
      return result;
    }
    result.tokens.emplace_back(token);
  }
}

#endif  // VARDHASH_TESTS_FRONTEND_TOKENIZE_H
