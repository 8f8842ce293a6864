#include "frontend/token_classifier.h"

#include <cstring>

#include "frontend/console_output.h"
#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "platform/platform.h"

namespace {

constexpr char SaltTwiceMessage[] =
    "\r\nVardhash Error: Only ONE salt string is permitted.\r\n";
constexpr char CountTwiceMessage[] =
    "\r\nVardhash Error: Only ONE Iteration *or* Duration may be specified.\r\n";
constexpr char PasswordTwiceMessage[] =
    "\r\nVardhash Error: Only ONE password string may be provided.\r\n";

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

[[noreturn]] void Fail(const char* message) {
  WriteText(message);
  platform::ExitProcess(1);
}

void StoreSalt(std::string_view token) {
  if (Settings.Flags & HaveSalt) Fail(SaltTwiceMessage);
  Settings.Flags |= HaveSalt;
  platform::LowerCase(TokenBuffer, SaltTextLength);
  DecodeSalt(token, Settings.Salt);
}

void StoreCount(uint32_t* field, SettingsFlags flag, uint32_t value) {
  if (Settings.Flags & (HaveIterations | HaveDuration)) Fail(CountTwiceMessage);
  Settings.Flags |= flag;
  *field = value;
}

void StorePassword(std::string_view token) {
  if (Settings.Flags & HavePassword) Fail(PasswordTwiceMessage);
  Settings.Flags |= HavePassword;
  // The command-line limit keeps every token below PasswordCapacity.
  std::memcpy(Settings.Password, token.data(), token.size());
  Settings.Password[token.size()] = '\0';
}

}  // namespace

TokenClass ClassifyTokenText(std::string_view token) {
  if (IsSaltText(token)) return {TokenKind::Salt, 0};
  uint32_t value = 0;
  size_t place = 0;
  while (place < token.size() && IsDecimalDigit(token[place])) {
    value = value * 10 + static_cast<uint32_t>(token[place] - '0');
    ++place;
  }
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
    salt[i] = static_cast<uint8_t>(high << 4 | low);
  }
}

void ClassifyToken() {
  const std::string_view token(TokenBuffer);
  const TokenClass found = ClassifyTokenText(token);
  switch (found.kind) {
    case TokenKind::Salt:
      StoreSalt(token);
      break;
    case TokenKind::Iterations:
      StoreCount(&Settings.IterationCount, HaveIterations, found.value);
      break;
    case TokenKind::Duration:
      StoreCount(&Settings.DurationSeconds, HaveDuration, found.value);
      break;
    case TokenKind::Password:
      StorePassword(token);
      break;
  }
}
