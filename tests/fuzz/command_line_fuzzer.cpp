// Any raw command line: the parser either accepts it, leaving consistent
// settings and writing nothing but (without parameters) the usage text, or
// ends the run with exit code 1 and exactly one of its defined messages.
// The input, up to its first NUL byte, is the whole raw line, program name
// first.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "../frontend/tokenize.h"
#include "frontend/command_line.h"
#include "frontend/run_settings.h"
#include "fuzz_check.h"

namespace {

bool IsParseError(const std::string& output) {
  for (const std::string* message :
       {&fuzz::NoClosingDouble, &fuzz::NoClosingSingle, &fuzz::SaltTwice,
        &fuzz::CountTwice, &fuzz::PasswordTwice}) {
    if (output == *message) return true;
  }
  return false;
}

// Holds for Settings after any run of the parser, accepted or not.
void CheckSettingsConsistent() {
  FUZZ_REQUIRE((Settings.Flags & ~0x0Fu) == 0, "no flag bit beyond 0x0F");
  FUZZ_REQUIRE(std::memchr(Settings.Password, '\0', PasswordCapacity) != nullptr,
               "Password is NUL-terminated within its capacity");
  const bool have_count = (Settings.Flags & HaveIterations) != 0;
  const bool have_duration = (Settings.Flags & HaveDuration) != 0;
  FUZZ_REQUIRE(!(have_count && have_duration), "a count and a duration exclude each other");
  FUZZ_REQUIRE(have_count == (Settings.IterationCount != 0),
               "an iteration count is stored exactly when its flag is set, never 0");
  FUZZ_REQUIRE(have_duration == (Settings.DurationSeconds != 0),
               "a duration is stored exactly when its flag is set, never 0");
  if ((Settings.Flags & HavePassword) == 0)
    FUZZ_REQUIRE(Settings.Password[0] == '\0', "no password text without its flag");
  if ((Settings.Flags & HaveSalt) == 0) {
    const uint8_t* salt = Settings.Salt;
    FUZZ_REQUIRE(std::all_of(salt, salt + SaltLength, [](uint8_t b) { return b == 0; }),
                 "no salt bytes without the salt flag");
  }
}

void CheckAccepted(const std::string& raw, const std::string& output) {
  FUZZ_REQUIRE(raw.size() <= MaxCommandLineLength, "an over-long line is never accepted");
  if (Settings.Flags == 0) {
    FUZZ_REQUIRE(output == fuzz::Usage(), "no parameter: the usage text alone");
  } else {
    FUZZ_REQUIRE(output.empty(), "an accepted line with parameters writes nothing");
  }
  // Each token sets exactly one flag, so an accepted line holds as many
  // tokens as flags; and a password is one of them, byte for byte.
  const Tokenized tokens = TokenizeLine(raw.c_str());
  FUZZ_REQUIRE(tokens.end == ScanResult::End, "an accepted line scans to its end");
  FUZZ_REQUIRE(tokens.tokens.size() == static_cast<size_t>(std::popcount(Settings.Flags)),
               "one flag for every token");
  if ((Settings.Flags & HavePassword) != 0) {
    const std::string password = Settings.Password;
    FUZZ_REQUIRE(std::find(tokens.tokens.begin(), tokens.tokens.end(), password) !=
                     tokens.tokens.end(),
                 "the stored password is one of the tokens");
  }
}

void CheckRefused(const std::string& raw, uint32_t code, const std::string& output) {
  FUZZ_REQUIRE(code == 1, "a refused line ends with exit code 1");
  if (raw.size() > MaxCommandLineLength) {
    FUZZ_REQUIRE(output == fuzz::TooLong, "an over-long line: the length message alone");
  } else {
    FUZZ_REQUIRE(IsParseError(output), "exactly one defined message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string raw(input.substr(0, input.find('\0')));

  fuzz::FreshProcess();
  test_platform::SetCommandLine(raw.c_str());
  const std::optional<uint32_t> code =
      test_platform::ExitCodeOf([] { ParseCommandLine(); });
  const std::string& output = test_platform::Output();

  CheckSettingsConsistent();
  if (code) {
    CheckRefused(raw, *code, output);
  } else {
    CheckAccepted(raw, output);
  }
  return 0;
}
