// Every line of the known-answer file, run through the built program: the
// case's password, salt and "<n>i" go in as exact argument bytes, and the
// report's "Output Key: " line must hold the file's key. The password and
// salt echo lines are checked too, since they show what the program took
// from its command line.
//
// From case to case the arguments are rotated and every other salt is given
// in upper case, and every other empty password as an empty argument rather
// than none: the order, the case of the salt and an empty password must not
// change the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "known_answers_file.h"
#include "run_program.h"

namespace known_answers {
namespace {

// The program name the command line starts with, kept short so that the
// 300-byte limit counts the arguments, not where the build tree lives.
constexpr const char* kProgramName = "vardhash";

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::vector<std::string> ArgumentsFor(const KnownAnswer& known) {
  const bool variant = known.ordinal % 2 == 1;
  std::vector<std::string> parameters;
  if (!known.password.empty() || variant) {
    parameters.emplace_back(known.password.begin(), known.password.end());
  }
  if (known.salt) {
    const std::string salt = ToHex(known.salt->data(), known.salt->size());
    parameters.push_back(variant ? UpperCase(salt) : salt);
  }
  parameters.push_back(std::to_string(known.runs) + "i");
  std::rotate(parameters.begin(),
              parameters.begin() + static_cast<long>(known.ordinal % parameters.size()),
              parameters.end());
  parameters.insert(parameters.begin(), kProgramName);
  return parameters;
}

// The rest of the report line that starts with label, up to its CR LF; a
// marker text when no such line ends in CR LF.
std::string ReportValue(std::string_view report, std::string_view label) {
  const std::string start = "\r\n" + std::string(label);
  const size_t at = report.find(start);
  if (at == std::string_view::npos) return "<no line \"" + std::string(label) + "\">";
  const size_t value = at + start.size();
  const size_t end = report.find("\r\n", value);
  if (end == std::string_view::npos) return "<line not ended by CR LF>";
  return std::string(report.substr(value, end - value));
}

class KnownAnswerProgram : public testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownAnswerProgram, ReportsTheKey) {
  const KnownAnswer& known = GetParam();
  const ProgramRun run = RunProgram(VARDHASH_PROGRAM, ArgumentsFor(known));
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.exit_code, 0) << run.output;

  const std::string password(known.password.begin(), known.password.end());
  EXPECT_EQ(ReportValue(run.output, "  Password: "), password.empty() ? "<null>" : password);
  EXPECT_EQ(ReportValue(run.output, "      Salt: "),
            known.salt ? ToHex(known.salt->data(), known.salt->size()) : "<null>");
  EXPECT_EQ(ReportValue(run.output, "Output Key: "), ToHex(known.key.data(), known.key.size()))
      << "line " << known.line << " of the known-answer file";
}

INSTANTIATE_TEST_SUITE_P(File, KnownAnswerProgram,
                         testing::ValuesIn(ProjectKnownAnswers().cases), CaseNamer());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownAnswerProgram);

}  // namespace
}  // namespace known_answers
