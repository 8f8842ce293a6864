#include "platform/command_line_posix.h"

#include <cstring>

namespace platform {
namespace {

bool Holds(std::string_view text, char c) {
  return text.find(c) != std::string_view::npos;
}

void AppendQuoted(std::string_view text, char quote, std::string* line) {
  line->push_back(quote);
  line->append(text);
  line->push_back(quote);
}

void AppendProgramName(std::string_view name, std::string* line) {
  // The grammar skips a name that begins with a double quote through the
  // next one and then to the next space, so the name is quoted whenever it
  // holds a space, and its own double quotes are dropped so that they
  // cannot end the quoted stretch early.
  if (!Holds(name, ' ') && !Holds(name, '"')) {
    line->append(name);
    return;
  }
  line->push_back('"');
  for (const char c : name) {
    if (c != '"') line->push_back(c);
  }
  line->push_back('"');
}

// The longest the line of these arguments can come out: each one with two
// quotes and the space before it.
size_t LongestLine(int argc, const char* const* argv) {
  size_t bound = 0;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) bound += std::strlen(argv[i]) + 3;
  return bound;
}

}  // namespace

bool AppendArgument(std::string_view argument, std::string* line) {
  const bool opens_quote =
      !argument.empty() && (argument.front() == '"' || argument.front() == '\'');
  if (!argument.empty() && !opens_quote && !Holds(argument, ' ')) {
    line->append(argument);  // an unquoted token ends only at a space
  } else if (!Holds(argument, '"')) {
    AppendQuoted(argument, '"', line);
  } else if (!Holds(argument, '\'')) {
    AppendQuoted(argument, '\'', line);
  } else {
    AppendQuoted(argument, '"', line);  // for its length only
    return false;
  }
  return true;
}

bool RebuildCommandLine(int argc, const char* const* argv, std::string* line) {
  line->clear();
  if (argc <= 0 || argv[0] == nullptr) return true;
  // Room for the whole line at once: a buffer outgrown on the way would go
  // back to the heap holding the arguments read so far, password included.
  line->reserve(LongestLine(argc, argv));
  AppendProgramName(argv[0], line);
  bool carried = true;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    line->push_back(' ');
    carried = AppendArgument(argv[i], line) && carried;
  }
  return carried;
}

void WipeArguments(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    std::memset(argv[i], 0, std::strlen(argv[i]));
  }
}

}  // namespace platform
