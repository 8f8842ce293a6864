/*
 * Turns the command-line token in TokenBuffer into a setting: ClassifyTokenText decides the kind
 * from the text alone, then ClassifyToken hands it to the Store helper of that kind. That helper
 * refuses a repeat by its flag bit before writing into the settings. Only the Store helpers touch
 * the settings or TokenBuffer.
 */
#include "frontend/token_classifier.h"

#include <cstring>

#include "frontend/program_state.h"
#include "platform/platform.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hex digit of either case, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSaltText(std::string_view token) {
  if (token.size() != SaltTextLength) return false;
  for (const char c : token) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

// Lower-casing TokenBuffer changes the very bytes token views, since ClassifyToken built the view
// over that buffer; DecodeSalt reads either case anyway.
ParseVerdict StoreSalt(std::string_view token, RunSettings* settings) {
  if (settings->Flags & HaveSalt) return ParseVerdict::SaltTwice;
  settings->Flags |= HaveSalt;
  platform::LowerCase(TokenBuffer, SaltTextLength);
  DecodeSalt(token, settings->Salt);
  return ParseVerdict::Accepted;
}

ParseVerdict StoreCount(uint32_t* field, SettingsFlags flag, uint32_t value,
                        RunSettings* settings) {
  // Either flag refuses either kind: after "5s", a later "100i" is CountTwice too.
  if (settings->Flags & (HaveIterations | HaveDuration)) return ParseVerdict::CountTwice;
  settings->Flags |= flag;
  *field = value;
  return ParseVerdict::Accepted;
}

ParseVerdict StorePassword(std::string_view token, RunSettings* settings) {
  if (settings->Flags & HavePassword) return ParseVerdict::PasswordTwice;
  settings->Flags |= HavePassword;
  // The command-line limit keeps every token below PasswordCapacity.
  std::memcpy(settings->Password, token.data(), token.size());
  settings->Password[token.size()] = '\0';
  return ParseVerdict::Accepted;
}

}  // namespace

TokenClass ClassifyTokenText(std::string_view token) {
  if (IsSaltText(token)) return {TokenKind::Salt, 0};
  uint32_t value = 0;
  size_t place = 0;
  // The digits fold with 32-bit wraparound; "100i" stops here with value 100 and place 3, at the
  // 'i'.
  while (place < token.size() && IsDecimalDigit(token[place])) {
    value = value * 10 + static_cast<uint32_t>(token[place] - '0');
    ++place;
  }
  // A zero value ("0i") or digits with nothing after them ("12") fall through to a password.
  if (value != 0 && place < token.size()) {
    const char letter = token[place];
    if (letter == 'i' || letter == 'I') return {TokenKind::Iterations, value};
    if (letter == 's' || letter == 'S') return {TokenKind::Duration, value};
  }
  return {TokenKind::Password, 0};
}

void DecodeSalt(std::string_view hex, uint8_t* salt) {
  for (uint32_t i = 0; i < SaltTextLength / 2; ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    // "a5" gives 10 << 4 | 5 = 0xA5; the caller must supply SaltTextLength valid hex digits.
    salt[i] = static_cast<uint8_t>(high << 4 | low);
  }
}

ParseVerdict ClassifyToken(RunSettings* settings) {
  const std::string_view token(TokenBuffer);
  const TokenClass found = ClassifyTokenText(token);
  switch (found.kind) {
    case TokenKind::Salt:
      return StoreSalt(token, settings);
    case TokenKind::Iterations:
      return StoreCount(&settings->IterationCount, HaveIterations, found.value, settings);
    case TokenKind::Duration:
      return StoreCount(&settings->DurationSeconds, HaveDuration, found.value, settings);
    case TokenKind::Password:
      return StorePassword(token, settings);
  }
  return ParseVerdict::Accepted;
}
