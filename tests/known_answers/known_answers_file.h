// The known-answer file (testdata/known-answers.txt): one case a line, as
// "<runs> <password hex | -> <salt hex | -> <key hex>", lowercase hex, with
// "#" comment lines and empty lines between the cases. The file's own
// header says what the fields mean; this reader enforces their form strictly
// so that a damaged line fails loudly instead of being skipped.
#ifndef VARDHASH_TESTS_KNOWN_ANSWERS_KNOWN_ANSWERS_FILE_H
#define VARDHASH_TESTS_KNOWN_ANSWERS_KNOWN_ANSWERS_FILE_H

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hex.h"

namespace known_answers {

using Key = std::array<uint8_t, 32>;

struct KnownAnswer {
  int line = 0;                // line number in the file, for messages
  size_t ordinal = 0;          // position among the file's cases, from 0
  uint32_t runs = 0;           // at least 1
  std::vector<uint8_t> password;  // empty for "-"
  std::optional<Key> salt;     // nullopt for "-": the empty salt
  Key key{};
};

struct LoadResult {
  std::vector<KnownAnswer> cases;
  std::string error;  // empty when every line was well formed
};

// Parses one case line (without its line break; a trailing CR is allowed).
// Returns nullopt and sets *error when the line is malformed.
std::optional<KnownAnswer> ParseCaseLine(std::string_view line, std::string* error);

// Reads every case of the stream. Stops at the first malformed line and
// names it in the error.
LoadResult ReadKnownAnswers(std::istream& in);

// The cases of the file at path; an unreadable file is an error.
LoadResult LoadKnownAnswers(const std::string& path);

// The cases of the project's own known-answer file, read once.
const LoadResult& ProjectKnownAnswers();

// A readable name for a case in test output: "line_<n>".
std::string CaseName(const KnownAnswer& known);

// How test output shows a case: its line and fields.
void PrintTo(const KnownAnswer& known, std::ostream* out);

// Names parameterised test instances after their case.
struct CaseNamer {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& param_info) const {
    return CaseName(param_info.param);
  }
};

}  // namespace known_answers

#endif  // VARDHASH_TESTS_KNOWN_ANSWERS_KNOWN_ANSWERS_FILE_H
