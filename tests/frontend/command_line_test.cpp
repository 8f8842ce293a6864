// ParseCommandLineText on raw lines: what lands in Settings, what is
// written, and which error ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "front_end_state.h"
#include "frontend/command_line.h"
#include "frontend/run_settings.h"
#include "recording_platform.h"
#include "usage_text.h"

namespace {

using namespace std::string_literals;

// Each message is compared whole, with its leading CRLF where it has one. The two unclosed-quote
// messages have none.
const char TooLong[] =
    "\r\nVardhash Error: Please shorten the length of the function's parameters.\r\n";
const char NoClosingDouble[] = "Vardhash Error: No matching closing double-quote\r\n";
const char NoClosingSingle[] = "Vardhash Error: No matching closing single-quote\r\n";
const char SaltTwice[] = "\r\nVardhash Error: Only ONE salt string is permitted.\r\n";
const char CountTwice[] =
    "\r\nVardhash Error: Only ONE Iteration *or* Duration may be specified.\r\n";
const char PasswordTwice[] =
    "\r\nVardhash Error: Only ONE password string may be provided.\r\n";
const char Uncarryable[] =
    "\r\nVardhash Error: A parameter that holds a space or begins with a quote "
    "cannot hold both a double and a single quote.\r\n";

// Both salts are 64 hex digits, the 32 bytes a salt token gives. Salt1 mixes letter case, and
// Salt2 differs from it, so a second salt is refused even when it is not a repeat.
const std::string Salt1 = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
const std::string Salt2(64, 'f');

// UsageText is taken with its stated length, so the comparison does not rely on a terminator.
std::string UsageBytes() {
  return std::string(reinterpret_cast<const char*>(resources::UsageText),
                     resources::UsageTextLength);
}

// Parse goes through the program's way out and reports the exit code. Read calls only the reader
// and keeps what it stored.
class ParseTest : public ::testing::Test {
 protected:
  // Loops call SetUp again before each case, so the writes, Settings and TokenBuffer of one case
  // never reach the next.
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
    TakeHandles();
  }
  // Returns the exit code when ParseCommandLineText ended the process, or nullopt when it
  // returned.
  std::optional<uint32_t> Parse(const std::string& raw) {
    return test_platform::ExitCodeOf([&] { ParseCommandLineText(raw.c_str()); });
  }
  // ReadCommandLine alone, into read: what the parser leaves when it stops
  // at an error, before the program wipes it on its way out.
  ParseVerdict Read(const std::string& raw) {
    // Cleared first so flags from an earlier Read do not leak in. true says the platform carried
    // every argument.
    settings_read = RunSettings{};
    return ReadCommandLine(raw.c_str(), true, &settings_read);
  }
  RunSettings settings_read{};
};

TEST_F(ParseTest, EachErrorWritesOnlyItsMessageAndExitsWithOne) {
  struct Case {
    std::string raw;
    const char* message;
  };
  // "5 s" is two tokens, with s a second password. Neither 0i nor 0s is taken as a count, and
  // 4294967296i is not taken as one either, so each becomes a password. "abc" followed at once by
  // def is two tokens.
  const Case cases[] = {
      {"vardhash " + std::string(292, 'p'), TooLong},
      {"vardhash \"abc", NoClosingDouble},
      {"vardhash \"", NoClosingDouble},
      {"vardhash 'abc", NoClosingSingle},
      {"vardhash pw '", NoClosingSingle},
      {"vardhash " + Salt1 + " " + Salt1, SaltTwice},
      {"vardhash " + Salt1 + " " + Salt2, SaltTwice},
      {"vardhash 5s 6s", CountTwice},
      {"vardhash 5s 10i", CountTwice},
      {"vardhash 10i 5s", CountTwice},
      {"vardhash 1i 1i", CountTwice},
      {"vardhash a b", PasswordTwice},
      {"vardhash \"\" ''", PasswordTwice},
      {"vardhash \"abc\"def", PasswordTwice},
      {"vardhash 5 s", PasswordTwice},
      {"vardhash 0i 0s", PasswordTwice},
      {"vardhash 4294967296i x", PasswordTwice},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(Parse(c.raw), 1u) << c.raw;
    // Exactly one write: nothing stored before the error is echoed.
    ASSERT_EQ(test_platform::Writes().size(), 1u) << c.raw;
    EXPECT_EQ(test_platform::Output(), c.message) << c.raw;
  }
}

TEST_F(ParseTest, ALineThePlatformCouldNotRebuildIsAnErrorAfterTheLengthTest) {
  // The line as rebuilt, the uncarriable argument in double quotes: within
  // the limit its own error, beyond it the length error.
  const std::string name_and_uncarried = "vardhash 1i \"a \"b' c\"";
  struct Case {
    std::string raw;
    const char* message;
  };
  // name_and_uncarried is 21 bytes. A space and 278 p's make exactly 300, within the limit, so the
  // uncarried error shows. With 279 p's the line is 301, and the length error wins even though the
  // bad argument comes first.
  const Case cases[] = {
      {name_and_uncarried, Uncarryable},
      {name_and_uncarried + " " + std::string(300 - name_and_uncarried.size() - 1, 'p'),
       Uncarryable},
      {name_and_uncarried + " " + std::string(300 - name_and_uncarried.size(), 'p'), TooLong},
      {"vardhash " + std::string(300, 'x') + " \"a \"b' c\"", TooLong},
  };
  for (const auto& c : cases) {
    SetUp();
    // false tells the parser the platform could not carry every argument.
    EXPECT_EQ(test_platform::ExitCodeOf([&] { ParseCommandLineText(c.raw.c_str(), false); }),
              1u)
        << c.raw.size() << " bytes";
    EXPECT_EQ(test_platform::Output(), c.message) << c.raw.size() << " bytes";
    EXPECT_EQ(Settings.Flags, 0);
  }
}

TEST_F(ParseTest, ReadingALineGivesTheVerdictIntoTheGivenSettingsAndWritesNothing) {
  // The browser's module reads lines of its own this way: nothing is
  // written, the process goes on, and the program's Settings stay as they
  // are; the verdict's message is the one the program would write.
  struct Case {
    std::string raw;
    bool carried;
    ParseVerdict verdict;
    const char* message;
    uint8_t flags;  // what was stored before the end
  };
  // The flags show that tokens before the failing one stay stored: 5s before an open quote keeps
  // HaveDuration, and in "a 5s b" both a and 5s stay when b fails. TooLong and NotCarried store
  // nothing.
  const Case cases[] = {
      {"vardhash pw " + Salt1 + " 3i", true, ParseVerdict::Accepted, nullptr,
       HavePassword | HaveSalt | HaveIterations},
      {"vardhash", true, ParseVerdict::Accepted, nullptr, 0},
      {"vardhash " + std::string(292, 'p'), true, ParseVerdict::TooLong, TooLong, 0},
      {"vardhash \"a \"b' c\"", false, ParseVerdict::NotCarried, Uncarryable, 0},
      {"vardhash 5s \"abc", true, ParseVerdict::UnclosedDoubleQuote, NoClosingDouble,
       HaveDuration},
      {"vardhash 'abc", true, ParseVerdict::UnclosedSingleQuote, NoClosingSingle, 0},
      {"vardhash " + Salt1 + " " + Salt2, true, ParseVerdict::SaltTwice, SaltTwice, HaveSalt},
      {"vardhash 1i 5s", true, ParseVerdict::CountTwice, CountTwice, HaveIterations},
      {"vardhash a 5s b", true, ParseVerdict::PasswordTwice, PasswordTwice,
       HavePassword | HaveDuration},
  };
  for (const auto& c : cases) {
    SetUp();
    // This marker in the program's own Settings would change if ReadCommandLine wrote there
    // instead of into line_settings.
    Settings.Flags = HaveSalt;
    RunSettings line_settings{};
    std::optional<uint32_t> exit_code = test_platform::ExitCodeOf([&] {
      EXPECT_EQ(ReadCommandLine(c.raw.c_str(), c.carried, &line_settings), c.verdict) << c.raw;
    });
    EXPECT_EQ(exit_code, std::nullopt) << c.raw;
    EXPECT_EQ(test_platform::Output(), "") << c.raw;
    EXPECT_EQ(line_settings.Flags, c.flags) << c.raw;
    EXPECT_EQ(Settings.Flags, HaveSalt) << c.raw;
    if (c.message == nullptr) EXPECT_EQ(ParseVerdictMessage(c.verdict), nullptr) << c.raw;
    else EXPECT_STREQ(ParseVerdictMessage(c.verdict), c.message) << c.raw;
  }
}

TEST_F(ParseTest, ThreeHundredBytesAreAcceptedAndOneMoreIsNot) {
  // Program name, one space, and a password that fills the line.
  const std::string name = "vardhash";
  // The limit counts the whole line, name included: 8 + 1 + 291 = 300, and the password is
  // whatever is left.
  const std::string at_limit = name + " " + std::string(300 - name.size() - 1, 'p');
  ASSERT_EQ(at_limit.size(), 300u);
  EXPECT_EQ(Parse(at_limit), std::nullopt);
  EXPECT_EQ(std::strlen(Settings.Password), 291u);
  EXPECT_EQ(test_platform::Output(), "");

  SetUp();
  EXPECT_EQ(Parse(at_limit + "p"), 1u);
  EXPECT_EQ(test_platform::Output(), TooLong);
  // At 301 bytes no token is classified, so no flag can be set.
  EXPECT_EQ(Settings.Flags, 0) << "nothing is classified before the length test";
}

TEST_F(ParseTest, TheLengthTestComesBeforeEverythingElse) {
  // Valid tokens, a quote error and a duplicate all lose to the length.
  const std::string padding(300, ' ');
  for (const std::string tail : {"5s", "\"open", "a b", "5s 6s"}) {
    SetUp();
    EXPECT_EQ(Parse("vardhash" + padding + tail), 1u) << tail;
    EXPECT_EQ(test_platform::Output(), TooLong) << tail;
  }
}

TEST_F(ParseTest, TheFirstFailingTokenDecides) {
  struct Case {
    const char* raw;
    const char* message;
    const char* last_token;  // what TokenBuffer holds when the run ended
  };
  // Scanning stops at the first failure. For a duplicate, TokenBuffer holds the failing token. For
  // an unclosed quote it holds the token before it, or stays empty when none came before.
  const Case cases[] = {
      {"vardhash a b \"open", PasswordTwice, "b"},
      {"vardhash a b c", PasswordTwice, "b"},
      {"vardhash a 1i 2i b", CountTwice, "2i"},
      {"vardhash 5s 'open", NoClosingSingle, "5s"},
      {"vardhash \"open", NoClosingDouble, ""},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(Parse(c.raw), 1u) << c.raw;
    EXPECT_EQ(test_platform::Output(), c.message) << c.raw;
    // Parse's way out wipes TokenBuffer, so the buffer is checked after Read alone, which leaves
    // it as the scan ended.
    SetUp();
    EXPECT_NE(Read(c.raw), ParseVerdict::Accepted) << c.raw;
    EXPECT_STREQ(TokenBuffer, c.last_token) << c.raw;
  }
}

TEST_F(ParseTest, TokensAcceptedBeforeAnErrorStayStored) {
  // 7i, pw and Salt2 are stored before the open single quote stops the scan, and Read does not
  // clear them.
  EXPECT_EQ(Read("vardhash 7i pw " + Salt2 + " 'x"), ParseVerdict::UnclosedSingleQuote);
  EXPECT_EQ(settings_read.Flags, HaveIterations | HavePassword | HaveSalt);
  EXPECT_EQ(settings_read.IterationCount, 7u);
  EXPECT_STREQ(settings_read.Password, "pw");
}

// The program's way out after an error leaves nothing of the password:
// the settings and the token buffer are zero, and the platform has been
// told to forget the command line.
TEST_F(ParseTest, AnErrorWipesWhatTheLineLeftBeforeTheProcessEnds) {
  // The three ways out are an error after stored tokens, a second password and a line over the
  // limit. Each must leave nothing of the password.
  for (const std::string& raw : {"vardhash 7i secret " + Salt2 + " 'x", "vardhash secret other"s,
                                "vardhash " + std::string(292, 'p')}) {
    SetUp();
    EXPECT_EQ(Parse(raw), 1u) << raw;
    const RunSettings zero{};
    // This compares byte for byte with a zero RunSettings, so no field, the password included,
    // keeps anything.
    EXPECT_EQ(0, std::memcmp(&Settings, &zero, sizeof zero)) << raw;
    EXPECT_EQ(std::count(TokenBuffer, TokenBuffer + TokenBufferSize, '\0'),
              static_cast<long>(TokenBufferSize))
        << raw;
    // The platform is told exactly once to forget the line.
    EXPECT_EQ(test_platform::CommandLineForgotten(), 1) << raw;
  }
}

TEST_F(ParseTest, WithoutParametersWritesTheUsageTextOnce) {
  // Empty, all-space and name-only lines have no parameters. A name that opens a quote and never
  // closes it takes the whole line, so its 5s and pw are never parameters.
  for (const char* raw : {"vardhash", "vardhash ", "vardhash     ", "",
                          "\"C:\\Program Files\\vardhash.exe 5s pw"}) {
    SetUp();
    EXPECT_EQ(Parse(raw), std::nullopt) << raw;
    // The usage text goes out in a single write, and Settings stay all zero.
    ASSERT_EQ(test_platform::Writes().size(), 1u) << raw;
    EXPECT_EQ(test_platform::Writes()[0], UsageBytes()) << raw;
    const RunSettings zero{};
    EXPECT_EQ(0, std::memcmp(&Settings, &zero, sizeof zero)) << raw;
  }
}

TEST_F(ParseTest, AnyParameterSuppressesTheUsageText) {
  // An empty quoted token still counts as a parameter, so "" and '' alone suppress the usage text.
  for (const char* raw : {"vardhash \"\"", "vardhash ''", "vardhash 1i", "vardhash 5s"}) {
    SetUp();
    EXPECT_EQ(Parse(raw), std::nullopt) << raw;
    EXPECT_EQ(test_platform::Output(), "") << raw;
    EXPECT_NE(Settings.Flags, 0) << raw;
  }
}

TEST_F(ParseTest, StoresEveryKindInAnyOrder) {
  // The quoted name with a space is skipped whole. The mixed-case salt turns into the bytes below,
  // and the order of tokens does not matter.
  EXPECT_EQ(Parse("\"C:\\Program Files\\vardhash.exe\" 3i \"my pass\" " + Salt1), std::nullopt);
  EXPECT_EQ(Settings.Flags, HavePassword | HaveSalt | HaveIterations);
  EXPECT_STREQ(Settings.Password, "my pass");
  EXPECT_EQ(Settings.IterationCount, 3u);
  EXPECT_EQ(Settings.DurationSeconds, 0u);
  const uint8_t expected[32] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff,
                                0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(0, std::memcmp(Settings.Salt, expected, 32));
  EXPECT_EQ(test_platform::Output(), "");

  SetUp();
  // A quoted '30S' with a capital S is still a duration, and a password may hold double quotes
  // inside single ones.
  EXPECT_EQ(Parse("vardhash '30S' 'a \"b\" c'"), std::nullopt);
  EXPECT_EQ(Settings.Flags, HaveDuration | HavePassword);
  EXPECT_EQ(Settings.DurationSeconds, 30u);
  EXPECT_STREQ(Settings.Password, "a \"b\" c");
}

TEST_F(ParseTest, QuotesDecideOnlyWhereATokenEnds) {
  // Quoting changes only where each token ends. The quoted 5s is stored as a duration and the
  // quoted salt as a salt, and the third token is refused as a second count.
  const std::string raw = "vardhash \"5s\" '" + Salt1 + "' \"4294967297i\"";
  EXPECT_EQ(Parse(raw), 1u);
  EXPECT_EQ(test_platform::Output(), CountTwice);
  EXPECT_EQ(Read(raw), ParseVerdict::CountTwice);
  EXPECT_EQ(settings_read.Flags, HaveDuration | HaveSalt);
  EXPECT_EQ(settings_read.DurationSeconds, 5u);
}

TEST_F(ParseTest, ASaltIsFoldedToLowerCaseInPlace) {
  EXPECT_EQ(Parse("vardhash " + Salt1), std::nullopt);
  // The parse rewrites the salt token in TokenBuffer in lower case, without copying it.
  EXPECT_EQ(std::string(TokenBuffer),
            "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
}

TEST_F(ParseTest, ATabDoesNotSeparate) {
  // The tab keeps "5s\t10i" one token. It is stored as a 5-second duration, and no iteration count
  // is set.
  EXPECT_EQ(Parse("vardhash 5s\t10i"), std::nullopt);
  EXPECT_EQ(Settings.Flags, HaveDuration);
  EXPECT_EQ(Settings.DurationSeconds, 5u);
}

TEST_F(ParseTest, ALeadingSpaceMakesThePathTheFirstToken) {
  // A leading space gives an empty program name, so the path becomes the first token and is taken
  // as the password.
  EXPECT_EQ(Parse(" /usr/bin/vardhash 1i"), std::nullopt);
  EXPECT_EQ(Settings.Flags, HavePassword | HaveIterations);
  EXPECT_STREQ(Settings.Password, "/usr/bin/vardhash");
}

}  // namespace
