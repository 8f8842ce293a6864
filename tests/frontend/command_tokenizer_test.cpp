// The tokenizer on raw lines: program name, spaces, and both quote kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tokenize.h"

namespace {

using Tokens = std::vector<std::string>;

struct LineCase {
  const char* raw;
  Tokens tokens;
  ScanResult end;
};

TEST(Tokenizer, SplitsRawLines) {
  const LineCase cases[] = {
      {"vardhash", {}, ScanResult::End},
      {"vardhash ", {}, ScanResult::End},
      {"vardhash      ", {}, ScanResult::End},
      {"vardhash pw", {"pw"}, ScanResult::End},
      {"vardhash  a   b  ", {"a", "b"}, ScanResult::End},
      // Only the space separates.
      {"vardhash 5s\t10i", {"5s\t10i"}, ScanResult::End},
      {"vardhash 5 s", {"5", "s"}, ScanResult::End},
      // Quoted tokens keep spaces and the other quote kind.
      {"vardhash \"a b\" 'c d'", {"a b", "c d"}, ScanResult::End},
      {"vardhash \"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}, ScanResult::End},
      {"vardhash \"\"", {""}, ScanResult::End},
      {"vardhash ''", {""}, ScanResult::End},
      {"vardhash \"\" ''", {"", ""}, ScanResult::End},
      // A token may follow a closing quote at once.
      {"vardhash \"abc\"def", {"abc", "def"}, ScanResult::End},
      {"vardhash 'a'\"b\"c", {"a", "b", "c"}, ScanResult::End},
      // Quotes inside an unquoted token are ordinary; a space still ends it.
      {"vardhash ab\"c d\"", {"ab\"c", "d\""}, ScanResult::End},
      {"vardhash it's", {"it's"}, ScanResult::End},
      // There is no escape character: a backslash is ordinary everywhere,
      // and the quote after it still closes the token.
      {"vardhash \"a\\\" b", {"a\\", "b"}, ScanResult::End},
      {"vardhash 'c\\' 1i", {"c\\", "1i"}, ScanResult::End},
      {"vardhash \"x\\\"y\"", {"x\\", "y\""}, ScanResult::End},
      {"vardhash a\\ b\\\\", {"a\\", "b\\\\"}, ScanResult::End},
      // Unclosed quotes, wherever they open.
      {"vardhash \"abc", {}, ScanResult::UnclosedDoubleQuote},
      {"vardhash 5s 'abc", {"5s"}, ScanResult::UnclosedSingleQuote},
      {"vardhash pw \"", {"pw"}, ScanResult::UnclosedDoubleQuote},
      {"vardhash pw '", {"pw"}, ScanResult::UnclosedSingleQuote},
      {"vardhash \"a'b", {}, ScanResult::UnclosedDoubleQuote},
  };
  for (const auto& c : cases) {
    const Tokenized got = TokenizeLine(c.raw);
    EXPECT_EQ(got.tokens, c.tokens) << c.raw;
    EXPECT_EQ(got.end, c.end) << c.raw;
  }
}

TEST(Tokenizer, SkipsTheProgramName) {
  const LineCase cases[] = {
      {"", {}, ScanResult::End},
      {"C:\\bin\\vardhash.exe 1i", {"1i"}, ScanResult::End},
      {"\"C:\\Program Files\\vardhash.exe\" 1i", {"1i"}, ScanResult::End},
      {"\"C:\\Program Files\\vardhash.exe\"1i", {}, ScanResult::End},
      // Text after the closing quote belongs to the name up to a space.
      {"\"C:\\my dir\\\"vard\"hash 1i", {"1i"}, ScanResult::End},
      // A line that begins with a space has an empty name.
      {" vardhash 1i", {"vardhash", "1i"}, ScanResult::End},
      // A quote in a name that does not begin with one is ordinary.
      {"var\"d hash", {"hash"}, ScanResult::End},
      // A name that never closes its quote takes the whole line.
      {"\"C:\\Program Files\\vardhash.exe 1i pw", {}, ScanResult::End},
  };
  for (const auto& c : cases) {
    const Tokenized got = TokenizeLine(c.raw);
    EXPECT_EQ(got.tokens, c.tokens) << c.raw;
    EXPECT_EQ(got.end, c.end) << c.raw;
  }
}

TEST(Tokenizer, LeavesTheCursorOnTheNulAtTheEnd) {
  const char raw[] = "vardhash a";
  const char* cursor = SkipProgramName(raw);
  std::string_view token;
  ASSERT_EQ(ScanToken(&cursor, &token), ScanResult::Token);
  EXPECT_EQ(cursor, raw + sizeof raw - 1);
  EXPECT_EQ(ScanToken(&cursor, &token), ScanResult::End);
  EXPECT_EQ(ScanToken(&cursor, &token), ScanResult::End);
}

}  // namespace
