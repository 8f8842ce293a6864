/*
 * Reads the known-answer file into cases. ReadKnownAnswers takes the stream line by line, skips
 * empty, CR-only and "#" lines, and hands every other line to ParseCaseLine. ParseCaseLine splits
 * the line at single spaces into exactly four fields and decodes the run count, password, salt and
 * key with the strict helpers above it. The first malformed line stops the read, and the error
 * names that line's number. Each well-formed case is stamped with its line number and its position
 * among the cases. ProjectKnownAnswers loads the project's file once, through a function-local
 * static.
 */
#include "known_answers_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace known_answers {
namespace {

int LowerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is refused: the file holds lowercase only
}

bool DecodeHex(std::string_view hex, std::vector<uint8_t>* out) {
  // An odd digit count cannot pair into bytes, so it fails before anything is decoded. A bad digit
  // found later leaves the bytes decoded so far in *out.
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = LowerHexValue(hex[i]);
    const int low = LowerHexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // Each byte is the high digit times 16 plus the low digit: "ff" gives 15 * 16 + 15 = 255, and
    // "00ff80" gives 0x00, 0xff, 0x80.
    out->push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

bool DecodeKey(std::string_view hex, Key* key) {
  std::vector<uint8_t> bytes;
  // The length is checked first, so only exactly 64 digits can fill the 32-byte key. A lone "-"
  // fails here, because its length is 1.
  if (hex.size() != 2 * key->size() || !DecodeHex(hex, &bytes)) return false;
  std::copy(bytes.begin(), bytes.end(), key->begin());
  return true;
}

bool ParseRuns(std::string_view text, uint32_t* runs) {
  // At most ten digits keeps the value below 10^10, so the 64-bit accumulator cannot overflow. A
  // leading '0' refuses both "0" and padded forms such as "01", which keeps runs at least 1. A
  // sign such as "+1" fails at the digit test below.
  if (text.empty() || text.size() > 10 || text[0] == '0') return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // "4294967296" has ten digits but is one more than UINT32_MAX, so it is refused here.
  if (value > UINT32_MAX) return false;
  *runs = static_cast<uint32_t>(value);
  return true;
}

// Splits at single spaces; an empty field (two spaces) stays visible as such.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    // When no space is left, space is npos, so the length npos - start reaches past the end and
    // substr takes the rest of the line. Two adjacent spaces yield an empty field, which changes
    // the field count or fails that field's decode.
    fields.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

}  // namespace

std::optional<KnownAnswer> ParseCaseLine(std::string_view line, std::string* error) {
  // getline on a CR LF file leaves the CR at the end of the line; dropping it keeps the last
  // field, the key, at exactly 64 digits.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != 4) {
    *error = "expected 4 fields separated by single spaces";
    return std::nullopt;
  }
  KnownAnswer known;
  if (!ParseRuns(fields[0], &known.runs)) {
    *error = "run count must be a decimal number from 1 to 4294967295";
    return std::nullopt;
  }
  // Only "-" stands for the empty password. An empty field, as two spaces would make, is refused
  // rather than read as empty.
  if (fields[1] != "-" && (fields[1].empty() || !DecodeHex(fields[1], &known.password))) {
    *error = "password must be lowercase hex, two digits a byte, or -";
    return std::nullopt;
  }
  if (fields[2] != "-") {
    Key salt;
    if (!DecodeKey(fields[2], &salt)) {
      *error = "salt must be 64 lowercase hex digits or -";
      return std::nullopt;
    }
    known.salt = salt;
  }
  if (!DecodeKey(fields[3], &known.key)) {
    *error = "key must be 64 lowercase hex digits";
    return std::nullopt;
  }
  return known;
}

LoadResult ReadKnownAnswers(std::istream& in) {
  LoadResult result;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // number advances for every line, skipped ones included, so error messages and
    // KnownAnswer::line match the file's own line numbers.
    if (line.empty() || line == "\r" || line[0] == '#') continue;
    std::string error;
    std::optional<KnownAnswer> known = ParseCaseLine(line, &error);
    if (!known) {
      result.error = "line " + std::to_string(number) + ": " + error;
      return result;
    }
    known->line = number;
    known->ordinal = result.cases.size();
    result.cases.push_back(std::move(*known));
  }
  return result;
}

LoadResult LoadKnownAnswers(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The result carries no cases and names the path in its error.
  if (!in) return {{}, "cannot open " + path};
  return ReadKnownAnswers(in);
}

const LoadResult& ProjectKnownAnswers() {
  // The file is read on the first call only; later calls return the same result, including its
  // error if the file was bad.
  static const LoadResult result = LoadKnownAnswers(VARDHASH_KNOWN_ANSWERS_FILE);
  return result;
}

std::string CaseName(const KnownAnswer& known) {
  return "line_" + std::to_string(known.line);
}

// The key is not printed. An empty password and an absent salt both show as "-", as they are
// written in the file.
void PrintTo(const KnownAnswer& known, std::ostream* out) {
  *out << "line " << known.line << ": " << known.runs << " "
       << (known.password.empty() ? "-" : ToHex(known.password.data(), known.password.size()))
       << " " << (known.salt ? ToHex(known.salt->data(), known.salt->size()) : "-");
}

}  // namespace known_answers
