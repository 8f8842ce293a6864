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
  // The vector is built the way main receives it: one pointer per argument, then a closing null.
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
  // The names hold spaces, quotes, an unclosed quote or nothing. The tokenizer skips the name
  // whatever it holds, so only the arguments after it are compared.
  for (const std::string name :
       {"vardhash", "/usr/bin/vardhash", "/opt/my tools/vardhash", "", "a\"b c",
        "\"quoted name\"", "\"", "odd'name", "tail\""}) {
    for (const auto& args : arguments) {
      Args argv = {name};
      argv.insert(argv.end(), args.begin(), args.end());
      std::string line;
      ASSERT_TRUE(Rebuild(argv, &line)) << line;
      const Tokenized got = TokenizeLine(line.c_str());
      // End means the rebuilt line left no quote open.
      EXPECT_EQ(got.end, ScanResult::End) << line;
      EXPECT_EQ(got.tokens, args) << "name [" << name << "] line [" << line << "]";
    }
  }
}

// Quotes appear only where needed. An empty argument or one with a space goes in double quotes,
// unless it holds a double quote; then it goes in single quotes. An argument that begins with a
// quote is also wrapped in the other kind.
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
    // The line is still filled in when false is returned, so the caller can apply the length limit
    // before reporting this error.
    EXPECT_FALSE(Rebuild({"vardhash", "ok", arg}, &line)) << arg;
    // Still written whole, in double quotes, for the length test.
    EXPECT_EQ(line, "vardhash ok \"" + arg + "\"") << arg;
  }
  // Arguments after an uncarriable one still count.
  std::string line;
  EXPECT_FALSE(Rebuild({"vardhash", "a \"b' c", std::string(300, 'x')}, &line));
  // This is 8 + 1 + 9 + 1 + 300: the name, a space, the seven-byte argument inside its two double
  // quotes, a space, and the 300 x's.
  EXPECT_EQ(line.size(), 8 + 1 + 9 + 1 + 300u);
  // Both kinds are fine where no quoting is needed.
  EXPECT_TRUE(Rebuild({"vardhash", "it's\"ok\""}, &line));
  // With no space and no leading quote, the argument goes out unquoted, and its quotes are
  // ordinary characters.
  EXPECT_EQ(line, "vardhash it's\"ok\"");
}

TEST(WipeArguments, LeavesOnlyTheProgramNameAndNulBytes) {
  char name[] = "vardhash", password[] = "correct horse", count[] = "3i", empty[] = "";
  char* argv[] = {name, password, count, empty, nullptr};
  platform::WipeArguments(4, argv);
  EXPECT_STREQ(argv[0], "vardhash");
  // sizeof counts the terminator, so every byte of each argument, through its NUL, must be zero,
  // and the empty one too.
  EXPECT_EQ(std::string(password, sizeof password), std::string(sizeof password, '\0'));
  EXPECT_EQ(std::string(count, sizeof count), std::string(sizeof count, '\0'));
  EXPECT_EQ(argv[1], password) << "the vector itself stays";
  // A zero count with a null vector must return without touching anything.
  platform::WipeArguments(0, nullptr);
}

TEST(RebuildCommandLine, NoArgumentVectorGivesAnEmptyLine) {
  std::string line = "stale";
  // The earlier content of the line is replaced, not appended to.
  EXPECT_TRUE(platform::RebuildCommandLine(0, nullptr, &line));
  EXPECT_EQ(line, "");
}

}  // namespace
