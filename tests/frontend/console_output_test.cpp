// Console output: one write per text, the usage text byte for byte, and the
// ENTER prompt with its single console read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "front_end_state.h"
#include "frontend/console_output.h"
#include "recording_platform.h"

namespace {

// Each test begins with the recording platform cleared, then the front-end state reset, then
// TakeHandles, so Writes(), Output() and the read counters hold only what that test itself caused.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
    TakeHandles();
  }
};

// Each WriteText call is recorded as exactly one write of the text's bytes without its terminator;
// even the empty text shows up as an empty write. The three writes join to 12 plus 0 plus 2 bytes,
// so Output() is the 14-byte "Iterations: \r\n".
TEST_F(ConsoleTest, WriteTextIsOneWriteWithoutTheNul) {
  WriteText("Iterations: ");
  WriteText("");
  WriteCrLf();
  const std::vector<std::string> expected = {"Iterations: ", "", "\r\n"};
  EXPECT_EQ(test_platform::Writes(), expected);
  EXPECT_EQ(test_platform::Output(), "Iterations: \r\n");
  EXPECT_EQ(test_platform::ForeignWrites(), 0);
}

// The file is opened in binary mode so CR LF pairs reach the test unchanged; a file that cannot be
// opened reads as the empty string.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits on CR LF and drops the pairs, e.g. "a\r\n\r\nb": a pair at 1 gives "a" and start 3, a
// pair at 3 gives "" and start 5, no more pairs, and 5 is not 7, so "b" is added too. Text ending
// in CR LF adds no empty last line.
std::vector<std::string> SplitCrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // Bytes after the last CR LF still count as a line, so a missing final terminator changes the
  // count rather than going unseen.
  if (start != text.size()) lines.push_back(text.substr(start));  // unterminated
  return lines;
}

// PrintUsage must put the whole usage file out in a single write, byte for byte.
TEST_F(ConsoleTest, PrintUsageWritesExactlyTheFileInOneWrite) {
  PrintUsage();
  const std::string file = ReadFile(VARDHASH_USAGE_FILE);
  // This stops the test on an unreadable file; without it, file.size() - 2 below would wrap around
  // and substr would throw.
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(test_platform::Writes().size(), 1u);
  EXPECT_EQ(test_platform::Writes()[0], file);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  EXPECT_EQ(file.find('\0'), std::string::npos);
  // Two LF bytes in a row, as an empty line with a bare LF ending would give, fail this check; a
  // CR LF blank line does not.
  EXPECT_EQ(file.find("\n\n"), std::string::npos) << "every line ends in CR LF";
}

TEST_F(ConsoleTest, UsageTextHasItsThirtyFiveLines) {
  const std::vector<std::string> lines = SplitCrLfLines(ReadFile(VARDHASH_USAGE_FILE));
  ASSERT_EQ(lines.size(), 35u);
  // With both loops empty of hits, every CR and LF in the file belongs to a CR LF pair that the
  // split removed.
  for (const auto& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
  for (const auto& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  // Every line but the two whose wording is the maker's own, as published.
  const std::vector<std::pair<size_t, std::string>> fixed = {
      {1, ""},
      {2, " Vardhash - Acceleration-resistant password hash using the Scrypt function"},
      {4, " " + std::string(75, '_')},
      {5, ""},
      {6, " Usage: vardhash [password] [salt] [iteration count | duration]"},
      {7, ""},
      {8, " This is Halvane's reference implementation of Brisel's iterative password hashing"},
      {10, " the function has been designed to require a (large) variable amount of time"},
      {11, " or a specific number of iterations, while being extremely resistant to all"},
      {12, " attempts to accelerate its operation with any type of custom hardware."},
      {13, ""},
      {14, " ALL parameters are optional, separated by one or more SPACE characters, and"},
      {15, " they may appear in any order. If unspecified, the password and salt will be"},
      {16, " zero length null strings and a 5 second work-load duration will be used."},
      {17, " (That's what's happening right now, since this was run without any params.)"},
      {18, ""},
      {19, " o The DURATION, if specified, takes the form of a multi-digit integer"},
      {20, "   ending with an 's' or 'S' for seconds. For example: 5s or 30S."},
      {21, ""},
      {22, " o The ITERATION COUNT, if specified, takes a similar form of a multi-digit"},
      {23, "   integer ending with an 'i' or 'I' for iteration. For example: 1i or 100i."},
      {24, ""},
      {25, " o The SALT, if specified, MUST BE a 32-byte (64-character) case insensitive"},
      {26, "   hexadecimal string containing only the digits 0-9, a-f, and A-F."},
      {27, ""},
      {28, " o The PASSWORD, if specified, is any string that does not match any of the"},
      {29, "   previously described strings.  This means that a password cannot be a 32-"},
      {30, "   byte hexadecimal string, nor a string such as '5s' or '100i'.  This will"},
      {31, "   not pose any great problem in this algorithm's testing and verification"},
      {32, "   application since those would also make very poor passwords."},
      {33, ""},
      {34, " See the Brisel Scrypt page at Halvane (URL above) for sample test vectors and"},
      {35, " details about the design & operation of Brisel's Scrypt password handling."},
  };
  // Line number n is lines[n - 1]; the number is streamed so a failure names the line.
  for (const auto& [number, text] : fixed) EXPECT_EQ(lines[number - 1], text) << number;
  EXPECT_EQ(lines[2].rfind(std::string(12, ' ') + "v1.1.0.1, published on 01/23/2014 by ", 0), 0u);
  const std::string& address_line = lines[8];
  EXPECT_EQ(address_line.rfind(" function. As described on Halvane's <", 0), 0u);
  // Only the last seven characters are fixed, so the text between the angle brackets is not
  // checked.
  EXPECT_EQ(address_line.substr(address_line.size() - 7), "> page,");
}

// WaitForEnter makes one write holding the whole prompt, then exactly one console read offering a
// 1024-byte buffer.
TEST_F(ConsoleTest, WaitForEnterPromptsAndReadsOnce) {
  WaitForEnter();
  const std::vector<std::string> expected = {"\r\n ... press ENTER to exit.\r\n"};
  EXPECT_EQ(test_platform::Writes(), expected);
  EXPECT_EQ(test_platform::ConsoleReads(), 1);
  EXPECT_EQ(test_platform::LastReadCapacity(), 1024u);
}

}  // namespace
