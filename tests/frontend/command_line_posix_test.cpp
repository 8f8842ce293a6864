// Rebuilding a raw line from an argument vector: every argument the grammar
// can carry comes back from the tokenizer as exactly that token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line_posix.h"
#include "tokenize.h"

namespace {

using Args = std::vector<std::string>;

// Rebuilds the line of argv; false when it cannot be carried.
bool Rebuild(const Args& argv, std::string* line) {
  std::vector<const char*> pointers;
  for (const auto& arg : argv) pointers.push_back(arg.c_str());
  pointers.push_back(nullptr);
  return platform::RebuildCommandLine(static_cast<int>(argv.size()), pointers.data(), line);
}

TEST(RebuildCommandLine, EveryCarryableArgumentComesBackAsItsToken) {
  const Args arguments[] = {
      {},
      {"5s"},
      {""},
      {"", ""},
      {"a b"},
      {" leading", "trailing ", " "},
      {"\"quoted\""},
      {"'single'"},
      {"\"open"},
      {"'open"},
      {"it's", "say \"hi\"", "mid\"dle"},
      {"it's here", "say \"hi\" now"},
      {"\"a b\"", "'a b'"},
      {"\"its\"", "'x'", "\"", "'"},
      {"tab\there", "new\nline", "\x01\xff"},
      {"5s", "10i", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"},
  };
  for (const std::string name :
       {"vardhash", "/usr/bin/vardhash", "/opt/my tools/vardhash", "", "a\"b c",
        "\"quoted name\"", "\"", "odd'name", "tail\""}) {
    for (const auto& args : arguments) {
      Args argv = {name};
      argv.insert(argv.end(), args.begin(), args.end());
      std::string line;
      ASSERT_TRUE(Rebuild(argv, &line)) << line;
      const Tokenized got = TokenizeLine(line.c_str());
      EXPECT_EQ(got.end, ScanResult::End) << line;
      EXPECT_EQ(got.tokens, args) << "name [" << name << "] line [" << line << "]";
    }
  }
}

TEST(RebuildCommandLine, WritesTheShortestForm) {
  struct Case {
    Args argv;
    const char* line;
  };
  const Case cases[] = {
      {{"vardhash"}, "vardhash"},
      {{"/opt/my tools/vardhash", "5s"}, "\"/opt/my tools/vardhash\" 5s"},
      {{"vardhash", "", "a b", "it's", "\"x\" y", "'z'"},
       "vardhash \"\" \"a b\" it's '\"x\" y' \"'z'\""},
  };
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(Rebuild(c.argv, &line));
    EXPECT_EQ(line, c.line);
  }
}

TEST(RebuildCommandLine, ArgumentsNeedingBothQuoteKindsCannotBeCarried) {
  for (const std::string arg : {"a \"b' c", "\"it's\" x", "'\"", "\"'", "' \""}) {
    std::string line;
    EXPECT_FALSE(Rebuild({"vardhash", "ok", arg}, &line)) << arg;
  }
  // Both kinds are fine where no quoting is needed.
  std::string line;
  EXPECT_TRUE(Rebuild({"vardhash", "it's\"ok\""}, &line));
  EXPECT_EQ(line, "vardhash it's\"ok\"");
}

TEST(RebuildCommandLine, NoArgumentVectorGivesAnEmptyLine) {
  std::string line = "stale";
  EXPECT_TRUE(platform::RebuildCommandLine(0, nullptr, &line));
  EXPECT_EQ(line, "");
}

}  // namespace
