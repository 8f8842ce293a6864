// Test launcher for the Windows program: starts it on an exact raw command
// line, the way Explorer, cmd.exe or another program would, and relays its
// standard output and exit code.
//
//   launcher <program path> <command line as hex digits>
//
// The command line travels as hex so that no layer between the test driver
// and CreateProcessA (the shell, wine, the C runtime's argv parser) can
// touch its quotes and spaces. The program inherits the launcher's
// standard handles, so its output reaches the driver byte for byte; its
// exit code becomes the launcher's. Launcher failures exit with 125.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int LauncherFailure = 125;

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Decodes hex digits into text; false on an odd count or a non-hex digit.
bool DecodeHex(const char* hex, std::string* text) {
  size_t len = std::strlen(hex);
  if (len % 2 != 0) return false;
  for (size_t i = 0; i < len; i += 2) {
    int high = HexValue(hex[i]);
    int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    text->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// Standard handles are passed to the child only when they are inheritable;
// a handle that cannot be marked (none at all, say) is passed as it is.
HANDLE Inheritable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return handle;
}

int Fail(const char* what) {
  std::fprintf(stderr, "launcher: %s (error %lu)\n", what, GetLastError());
  return LauncherFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: launcher <program path> <command line as hex>\n");
    return LauncherFailure;
  }
  std::string line;
  if (!DecodeHex(argv[2], &line)) {
    std::fprintf(stderr, "launcher: the command line is not hex digits\n");
    return LauncherFailure;
  }
  // CreateProcessA may write into the command line, so it gets a copy of
  // its own with the terminator.
  std::string writable_line = line;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = Inheritable(STD_ERROR_HANDLE);

  PROCESS_INFORMATION process{};
  if (!CreateProcessA(argv[1], writable_line.data(), nullptr, nullptr, TRUE,
                      0, nullptr, nullptr, &startup, &process)) {
    return Fail("cannot start the program");
  }
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) {
    return Fail("cannot wait for the program");
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.hProcess, &code)) {
    return Fail("cannot read the program's exit code");
  }
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
