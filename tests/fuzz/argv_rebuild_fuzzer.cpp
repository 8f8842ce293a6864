// Any argument vector: the line rebuilt from it gives back, through the
// program's own tokenizer, exactly its arguments, token for token; or the
// vector is refused, only when an argument has no form in the grammar, and
// the parser then ends the run with the defined message (the length message
// when the line, that argument counted in quotes, is too long). The input is the
// vector with a NUL byte after each argument but the last, program name
// first (an argument cannot hold a NUL).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../frontend/tokenize.h"
#include "frontend/command_line.h"
#include "fuzz_check.h"
#include "platform/command_line_posix.h"

namespace {

std::vector<std::string> SplitAtNul(std::string_view input) {
  std::vector<std::string> arguments;
  for (;;) {
    const size_t nul = input.find('\0');
    arguments.emplace_back(input.substr(0, nul));
    if (nul == std::string_view::npos) return arguments;
    input.remove_prefix(nul + 1);
  }
}

// An argument that must be quoted (it holds a space or begins with a quote
// character) and holds both kinds of quote cannot be written.
bool Uncarryable(const std::string& argument) {
  const bool needs_quotes = argument.find(' ') != std::string::npos ||
                            (!argument.empty() && (argument[0] == '"' || argument[0] == '\''));
  return needs_quotes && argument.find('"') != std::string::npos &&
         argument.find('\'') != std::string::npos;
}

void CheckCarried(const std::string& line, const std::vector<std::string>& arguments) {
  const Tokenized tokens = TokenizeLine(line.c_str());
  FUZZ_REQUIRE(tokens.end == ScanResult::End, "a rebuilt line scans to its end");
  FUZZ_REQUIRE(std::equal(tokens.tokens.begin(), tokens.tokens.end(), arguments.begin() + 1,
                          arguments.end()),
               "every argument comes back as exactly its token");
}

// The length of the line with every argument in its form, an uncarriable one
// in double quotes: the length it is judged by.
size_t MeasuredLength(const std::vector<std::string>& arguments) {
  const std::string& name = arguments[0];
  const auto name_quotes = static_cast<size_t>(std::count(name.begin(), name.end(), '"'));
  const bool quoted_name = name_quotes > 0 || name.find(' ') != std::string::npos;
  size_t length = name.size() - name_quotes + (quoted_name ? 2 : 0);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool bare = !a.empty() && a[0] != '"' && a[0] != '\'' && a.find(' ') == std::string::npos;
    length += 1 + a.size() + (bare ? 0 : 2);
  }
  return length;
}

void CheckRefused(const std::string& line, const std::vector<std::string>& arguments) {
  FUZZ_REQUIRE(line.size() == MeasuredLength(arguments),
               "a refused line is measured with every argument");
  fuzz::FreshProcess();
  test_platform::SetCommandLine(line.c_str(), false);
  const std::optional<uint32_t> code =
      test_platform::ExitCodeOf([] { ParseCommandLine(); });
  FUZZ_REQUIRE(code == 1u, "a refused vector ends with exit code 1");
  const std::string& expected =
      line.size() > MaxCommandLineLength ? fuzz::TooLong : fuzz::Uncarryable;
  FUZZ_REQUIRE(test_platform::Output() == expected, "the defined message alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> arguments =
      SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  std::string line;
  const bool carried =
      platform::RebuildCommandLine(static_cast<int>(arguments.size()), argv.data(), &line);
  const bool any_uncarryable = std::any_of(arguments.begin() + 1, arguments.end(), Uncarryable);
  FUZZ_REQUIRE(carried != any_uncarryable, "refused exactly when an argument has no form");
  if (carried) {
    CheckCarried(line, arguments);
  } else {
    CheckRefused(line, arguments);
  }
  return 0;
}
