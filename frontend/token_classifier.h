// The classifier: recognises a command-line token by its form alone and
// stores it in Settings. Forms, first match wins:
//   1. salt:       exactly 64 hex digits (0-9, a-f, A-F)
//   2. iterations: digits then i or I, value not 0 ("100i", "007I",
//                  "100iterations"; what follows the letter is ignored)
//   3. duration:   digits then s or S, value not 0 ("5s", "30S", "5sec")
//   4. password:   anything else, the empty token included
// The digits are summed as value * 10 + digit in 32-bit arithmetic that
// wraps, so "4294967296i" has the value 0 and is a password while
// "4294967297i" counts 1 iteration. Quotes never decide the kind.
#ifndef VARDHASH_FRONTEND_TOKEN_CLASSIFIER_H
#define VARDHASH_FRONTEND_TOKEN_CLASSIFIER_H

#include <cstdint>
#include <string_view>

#include "frontend/parse_verdict.h"
#include "frontend/run_settings.h"

enum class TokenKind { Salt, Iterations, Duration, Password };

struct TokenClass {
  TokenKind kind;
  uint32_t value;  // the count or the seconds; 0 for a salt or a password
};

// The salt's text length: two hex digits a byte.
inline constexpr uint32_t SaltTextLength = 64;

// Pure: the kind of token and, for a number, its value.
TokenClass ClassifyTokenText(std::string_view token);

// Pure: decodes SaltTextLength hex digits of either case into 32 bytes.
void DecodeSalt(std::string_view hex, uint8_t* salt);

// Classifies the token in TokenBuffer and stores it in *settings, setting
// its flag; a salt token is folded to lower case in place first. A second
// salt, a second password, or a second count-or-duration stores nothing and
// gives its verdict; nothing is written either way.
ParseVerdict ClassifyToken(RunSettings* settings);

#endif  // VARDHASH_FRONTEND_TOKEN_CLASSIFIER_H
