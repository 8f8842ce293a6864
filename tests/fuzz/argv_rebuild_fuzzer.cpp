// Any argument vector: the line rebuilt from it gives back, through the
// program's own tokenizer, exactly its arguments, token for token; or the
// vector is refused, only when an argument has no form in the grammar, and
// the parser then ends the run with the defined message. The input is the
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

void CheckRefused() {
  fuzz::FreshProcess();
  test_platform::SetCommandLine(nullptr);
  const std::optional<uint32_t> code =
      test_platform::ExitCodeOf([] { ParseCommandLine(); });
  FUZZ_REQUIRE(code == 1u, "a refused vector ends with exit code 1");
  FUZZ_REQUIRE(test_platform::Output() == fuzz::Uncarryable, "the defined message alone");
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
    CheckRefused();
  }
  return 0;
}
