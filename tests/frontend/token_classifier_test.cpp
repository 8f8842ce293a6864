// Classification by form alone: the table of rules and their order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/token_classifier.h"

namespace {

// The two strings differ only in letter case, so both must decode to the same 32 bytes.
constexpr char HexLower[] =
    "00112233445566778899aabbccddeeff0123456789abcdef0123456789abcdef";
constexpr char HexMixed[] =
    "00112233445566778899AaBbCcDdEeFf0123456789ABCDEF0123456789abcdef";

struct ClassCase {
  std::string token;
  TokenKind kind;
  uint32_t value;
};

// Iteration and duration values are taken modulo 2^32, as 4294967297i giving 1 shows. A value that
// wraps to exactly 0 (4294967296i, or 8589934592s at 2 * 2^32) makes the token a password, the
// same as a literal 0.
TEST(ClassifyTokenText, FollowsTheRulesInOrder) {
  // Sixty-four decimal digits are also hex digits, and the salt rule is tried first, so they are a
  // salt.
  const std::string digits64(64, '7');
  const ClassCase cases[] = {
      // Rule 1: exactly 64 hex digits, any case; decimal digits too.
      {HexLower, TokenKind::Salt, 0},
      {HexMixed, TokenKind::Salt, 0},
      {digits64, TokenKind::Salt, 0},
      {std::string(64, '0'), TokenKind::Salt, 0},
      {std::string(63, 'a'), TokenKind::Password, 0},
      {std::string(65, 'a'), TokenKind::Password, 0},
      {std::string(63, 'a') + "g", TokenKind::Password, 0},
      // 64 digits then a letter: not a salt, and its value decides.
      {std::string(63, '1') + "i", TokenKind::Iterations, 0xC71C71C7},
      // Rule 2: digits then i or I; the rest is not looked at.
      {"1i", TokenKind::Iterations, 1},
      {"10I", TokenKind::Iterations, 10},
      {"007i", TokenKind::Iterations, 7},
      {"65536i", TokenKind::Iterations, 65536},
      {"100iterations", TokenKind::Iterations, 100},
      {"3i5s", TokenKind::Iterations, 3},
      {"4294967295i", TokenKind::Iterations, 4294967295u},
      {"4294967297i", TokenKind::Iterations, 1},
      // Rule 3: digits then s or S.
      {"5s", TokenKind::Duration, 5},
      {"5S", TokenKind::Duration, 5},
      {"30S", TokenKind::Duration, 30},
      {"5sec", TokenKind::Duration, 5},
      {"131072s", TokenKind::Duration, 131072},
      // Rule 4: everything else.
      {"", TokenKind::Password, 0},
      {"0i", TokenKind::Password, 0},
      {"0s", TokenKind::Password, 0},
      {"000s", TokenKind::Password, 0},
      {"4294967296i", TokenKind::Password, 0},  // wraps to exactly 0
      {"8589934592s", TokenKind::Password, 0},  // 2 * 2^32
      {"-5s", TokenKind::Password, 0},
      {"+5s", TokenKind::Password, 0},
      {" 5s", TokenKind::Password, 0},
      {"s5", TokenKind::Password, 0},
      {"i", TokenKind::Password, 0},
      {"123", TokenKind::Password, 0},
      {"12x", TokenKind::Password, 0},
      {"5 s", TokenKind::Password, 0},
      {"5\ts", TokenKind::Password, 0},
      {"correct horse", TokenKind::Password, 0},
  };
  for (const auto& c : cases) {
    const TokenClass got = ClassifyTokenText(c.token);
    // The token is streamed in quotes so that empty tokens and tokens with leading spaces can be
    // told apart in a failure.
    EXPECT_EQ(got.kind, c.kind) << '"' << c.token << '"';
    EXPECT_EQ(got.value, c.value) << '"' << c.token << '"';
  }
}

// Each pair of characters becomes one byte with the first character as the high nibble, in either
// case, so "Ff" and "ff" both give 0xff.
TEST(DecodeSalt, TakesHighNibbleFirstInEitherCase) {
  uint8_t lower[32];
  uint8_t mixed[32];
  DecodeSalt(HexLower, lower);
  DecodeSalt(HexMixed, mixed);
  const uint8_t expected[32] = {
      0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
      0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab,
      0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  EXPECT_EQ(0, std::memcmp(lower, expected, 32));
  EXPECT_EQ(0, std::memcmp(mixed, expected, 32));
}

}  // namespace
