// The reader of the known-answer file: the project's file reads cleanly,
// and damaged lines are refused rather than skipped, so a test over the
// file can never pass by checking fewer cases than the file holds.
#include <gtest/gtest.h>

#include <sstream>

#include "known_answers_file.h"

namespace known_answers {
namespace {

// 64 lowercase 'a' digits decode to 32 bytes of 0xaa, a valid key that ToHex turns back into this
// same text.
const std::string kKey(64, 'a');
// A valid 64-digit salt that uses every hex digit, with its letters in lowercase.
const std::string kSalt = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

TEST(KnownAnswerFile, ProjectFileIsWellFormed) {
  const LoadResult& file = ProjectKnownAnswers();
  EXPECT_EQ(file.error, "");
  // A file that reads cleanly but holds no cases would let the parameterised suites run nothing at
  // all.
  EXPECT_FALSE(file.cases.empty());
}

TEST(KnownAnswerFile, ReadsFieldsCommentsAndLineNumbers) {
  std::istringstream in("# header\n\n1 - - " + kKey + "\n# note\n12 00ff80 " + kSalt + " " +
                        kKey + "\r\n");
  const LoadResult result = ReadKnownAnswers(in);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.cases.size(), 2u);

  const KnownAnswer& first = result.cases[0];
  EXPECT_EQ(first.line, 3);
  EXPECT_EQ(first.runs, 1u);
  EXPECT_TRUE(first.password.empty());
  EXPECT_FALSE(first.salt.has_value());
  EXPECT_EQ(ToHex(first.key.data(), first.key.size()), kKey);

  const KnownAnswer& second = result.cases[1];
  EXPECT_EQ(second.line, 5);
  EXPECT_EQ(second.ordinal, 1u);
  EXPECT_EQ(second.runs, 12u);
  EXPECT_EQ(second.password, (std::vector<uint8_t>{0x00, 0xff, 0x80}));
  ASSERT_TRUE(second.salt.has_value());
  EXPECT_EQ(ToHex(second.salt->data(), second.salt->size()), kSalt);
}

TEST(KnownAnswerFile, RefusesMalformedLines) {
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"three fields", "1 - " + kKey},
      {"five fields", "1 - - " + kKey + " x"},
      {"two spaces", "1  - - " + kKey},
      {"zero runs", "0 - - " + kKey},
      {"leading zero", "01 - - " + kKey},
      {"runs beyond 32 bits", "4294967296 - - " + kKey},
      {"signed runs", "+1 - - " + kKey},
      {"odd password hex", "1 abc - " + kKey},
      {"uppercase password hex", "1 AB - " + kKey},
      {"short salt", "1 - " + kSalt.substr(2) + " " + kKey},
      {"uppercase salt", "1 - " + std::string(64, 'A') + " " + kKey},
      {"short key", "1 - - " + kKey.substr(1)},
      {"key of dashes", "1 - - -"},
  };
  // A refusal must both return nullopt and give a non-empty message, so every rejected line says
  // why.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCaseLine(c.line, &error).has_value()) << c.what;
    EXPECT_NE(error, "") << c.what;
  }
}

TEST(KnownAnswerFile, NamesTheFirstBadLine) {
  // The second line has only three fields, so reading stops there.
  std::istringstream in("1 - - " + kKey + "\n1 - -\n");
  const LoadResult result = ReadKnownAnswers(in);
  EXPECT_EQ(result.error.rfind("line 2: ", 0), 0u) << result.error;
}

}  // namespace
}  // namespace known_answers
