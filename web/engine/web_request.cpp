#include "web/engine/web_request.h"

#include <cstring>
#include <string>
#include <string_view>

#include "frontend/command_line.h"
#include "frontend/number_format.h"
#include "frontend/program_state.h"
#include "frontend/token_classifier.h"
#include "platform/command_line_posix.h"
#include "scrypt/secure_zero.h"

namespace {

constexpr char ZeroByteRefusal[] =
    "a password cannot hold a zero byte: a command line ends at one";
constexpr char SpaceAndBothQuotesRefusal[] =
    "a password with a space and both kinds of quote cannot be written on a command line";
constexpr char QuoteFirstAndBothQuotesRefusal[] =
    "a password that begins with a quote and holds both kinds of quote cannot be written on "
    "a command line";
constexpr char ReadAsSaltRefusal[] =
    "the program reads this password as a salt: 64 hexadecimal digits";
constexpr char ReadAsCountRefusal[] =
    "the program reads this password as an iteration count: digits, then i";
constexpr char ReadAsDurationRefusal[] =
    "the program reads this password as a duration: digits, then s";
constexpr char ReadOtherwiseRefusal[] = "the program reads this command line otherwise";

// The refusal for a line that is too long names its length.
std::string too_long_refusal;

// Overwrites a text that may hold the password before it goes.
void Wipe(std::string* text) {
  secure_zero(text->data(), static_cast<uint32_t>(text->size()));
  text->clear();
}

// The salt as the report shows it: 64 lowercase hexadecimal digits.
std::string SaltArgument(const uint8_t* salt) {
  static_assert(SaltLength == 32, "FormatHex32 writes 32 bytes");
  char text[Hex32TextSize];
  FormatHex32(text, salt);
  return text;
}

// The arguments of the request, the program name first.
struct Arguments {
  std::string name = WebProgramName;
  std::string password;
  std::string salt;
  std::string count;

  explicit Arguments(const WebRequest& request)
      : password(reinterpret_cast<const char*>(request.password), request.password_len) {
    if (request.salt != nullptr) salt = SaltArgument(request.salt);
    if (request.iterations != 0) count = std::to_string(request.iterations) + "i";
    else if (request.seconds != 0) count = std::to_string(request.seconds) + "s";
  }
  ~Arguments() { Wipe(&password); }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  // The command line as the program's POSIX layer joins the arguments;
  // false when an argument cannot be carried.
  bool Join(std::string* line) const {
    // Room for the whole line at once, so that no copy of the password is
    // left behind in a buffer outgrown on the way.
    line->reserve(name.size() + password.size() + salt.size() + count.size() + 16);
    const char* argv[4] = {name.c_str(), password.c_str()};
    int argc = 2;
    if (!salt.empty()) argv[argc++] = salt.c_str();
    if (!count.empty()) argv[argc++] = count.c_str();
    return platform::RebuildCommandLine(argc, argv, line);
  }
};

// Whether the parser read back exactly the request.
bool ReadAsAsked(const RunSettings& read, const WebRequest& request) {
  uint8_t flags = HavePassword;
  if (request.salt != nullptr) flags |= HaveSalt;
  if (request.iterations != 0) flags |= HaveIterations;
  else if (request.seconds != 0) flags |= HaveDuration;
  if (read.Flags != flags) return false;
  if (std::strlen(read.Password) != request.password_len ||
      std::memcmp(read.Password, request.password, request.password_len) != 0)
    return false;
  if (request.salt != nullptr && std::memcmp(read.Salt, request.salt, SaltLength) != 0)
    return false;
  if (request.iterations != 0) return read.IterationCount == request.iterations;
  if (request.seconds != 0) return read.DurationSeconds == request.seconds;
  return true;
}

// Why the program's parser took the password for something else.
const char* MisreadRefusal(std::string_view password) {
  switch (ClassifyTokenText(password).kind) {
    case TokenKind::Salt:
      return ReadAsSaltRefusal;
    case TokenKind::Iterations:
      return ReadAsCountRefusal;
    case TokenKind::Duration:
      return ReadAsDurationRefusal;
    case TokenKind::Password:
      break;
  }
  return ReadOtherwiseRefusal;
}

const char* UncarriedRefusal(std::string_view password) {
  return password.find(' ') != std::string_view::npos ? SpaceAndBothQuotesRefusal
                                                      : QuoteFirstAndBothQuotesRefusal;
}

const char* ReadJoinedLine(const WebRequest& request, const Arguments& arguments,
                           std::string* line, RunSettings* settings) {
  const bool carried = arguments.Join(line);
  // The program tests the length first, whatever else is wrong.
  if (line->size() > MaxCommandLineLength) {
    too_long_refusal = "a command line holds at most " + std::to_string(MaxCommandLineLength) +
                       " bytes: this password makes it " + std::to_string(line->size());
    return too_long_refusal.c_str();
  }
  if (!carried) return UncarriedRefusal(arguments.password);
  const ParseVerdict verdict = ReadCommandLine(line->c_str(), true, settings);
  if (verdict != ParseVerdict::Accepted || !ReadAsAsked(*settings, request))
    return MisreadRefusal(arguments.password);
  return nullptr;
}

}  // namespace

const char* ReadWebRequest(const WebRequest& request, RunSettings* settings) {
  *settings = RunSettings{};
  if (request.password_len != 0 && std::memchr(request.password, 0, request.password_len))
    return ZeroByteRefusal;
  const Arguments arguments(request);
  std::string line;
  const char* refusal = ReadJoinedLine(request, arguments, &line, settings);
  Wipe(&line);
  // The parser leaves the last token it read in TokenBuffer.
  secure_zero(TokenBuffer, sizeof TokenBuffer);
  if (refusal != nullptr) secure_zero(settings, sizeof *settings);
  return refusal;
}
