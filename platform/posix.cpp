// POSIX implementation of the platform seam. Handles are the addresses of
// the file descriptors they stand for; the command line is rebuilt from the
// argument vector, which is then wiped. The counter is the library's
// (platform/library_posix.cpp).
#if !defined(_WIN32)

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/command_line_posix.h"
#include "platform/platform.h"
#include "platform/posix_write.h"
#include "scrypt/secure_zero.h"
#include "usage_text.h"

namespace platform {
namespace {

int StandardOutputFd = STDOUT_FILENO;
int StandardInputFd = STDIN_FILENO;

// The line rebuilt from the argument vector, and whether it carries every
// argument.
std::string RebuiltLine;
bool RebuiltLineCarried = true;

int FdOf(Handle handle) { return handle ? *static_cast<int*>(handle) : -1; }

}  // namespace

void WriteAll(int fd, const char* bytes, size_t len, WriteCall write_call) {
  while (len > 0) {
    const ssize_t written = write_call(fd, bytes, len);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    len -= static_cast<size_t>(written);
  }
}

Handle OwnModule() { return nullptr; }

void SetConsoleTitle(const char* title) {
  // Only a terminal gets the title sequence: redirected output is exactly
  // the program's text.
  if (isatty(STDOUT_FILENO) != 1) return;
  std::string sequence = "\x1b]0;";
  sequence += title;
  sequence += '\a';
  WriteAll(STDOUT_FILENO, sequence.data(), sequence.size());
}

Handle StandardOutput() { return &StandardOutputFd; }
Handle StandardInput() { return &StandardInputFd; }

void WriteBytes(Handle output, const void* bytes, uint32_t len) {
  const int fd = FdOf(output);
  if (fd >= 0) WriteAll(fd, static_cast<const char*>(bytes), len);
}

void FormatNoArguments(char* out, const char* format) {
  // The formatter's limit for a text without conversions: copied unchanged,
  // cut to fit the 256 bytes the caller provides.
  constexpr size_t Capacity = 256;
  const size_t len = strnlen(format, Capacity - 1);
  std::memcpy(out, format, len);
  out[len] = '\0';
}

void ReadConsoleLine(Handle input, char* buffer, uint32_t capacity) {
  const int fd = FdOf(input);
  if (fd < 0 || isatty(fd) != 1) return;
  // One line: up to and including the newline; what does not fit the
  // buffer is read and dropped so that it does not reach the shell.
  uint32_t used = 0;
  for (;;) {
    char c;
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return;
    if (used < capacity) buffer[used++] = c;
  }
}

const char* CommandLine(bool* carried) {
  *carried = RebuiltLineCarried;
  return RebuiltLine.c_str();
}

void ForgetCommandLine() {
  secure_zero(RebuiltLine.data(), static_cast<uint32_t>(RebuiltLine.size()));
  RebuiltLine.clear();
}

void LowerCase(char* text, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
}

void LoadUsageText(Handle /*module*/, const uint8_t** bytes, uint32_t* len) {
  *bytes = resources::UsageText;
  *len = resources::UsageTextLength;
}

void ExitProcess(uint32_t code) { std::exit(static_cast<int>(code)); }

void RememberArguments(int argc, char** argv) {
  // A reader that goes away must not kill the program: a failed write is
  // not an error to it.
  std::signal(SIGPIPE, SIG_IGN);
  // The line is rebuilt once, before anything else runs; from then on the
  // arguments are needed nowhere, and are wiped.
  RebuiltLineCarried = RebuildCommandLine(argc, argv, &RebuiltLine);
  WipeArguments(argc, argv);
}

}  // namespace platform

#endif  // !defined(_WIN32)
