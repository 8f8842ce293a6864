// Test launcher for Windows programs under wine: one start of it runs any
// number of programs, one after another, each on an exact raw command line,
// the way Explorer, cmd.exe or another program would start it. Under the
// emulated 32-bit wine every process start costs a great deal, so the
// tests start the launcher once and hand it every program they run
// (tests/windows/wine_session.py is the other side).
//
//   launcher <folder>
//
// The launcher runs the requests it finds in the folder, numbered from 0,
// in order, waiting for the next one to appear:
//
//   <n>.request       written whole by the driver (renamed into place)
//   <n>.running       created when the program is started
//   <n>.out, <n>.err  the program's standard output and standard error
//   <n>.result        written last (renamed into place), one line:
//                     "exit <code> <milliseconds>", "timeout <milliseconds>"
//                     or "failed <what> (error <n>)"
//
// A request is lines of "<key> <value>":
//
//   program <path>             the executable (CreateProcessA's application name)
//   line <hex digits>          the raw command line: hex, so that nothing
//                              between the driver and CreateProcessA can
//                              touch its quotes, spaces and tabs
//   directory <path>           optional: the working directory
//   environment <NAME=VALUE>   optional, repeatable: set in the program's
//                              environment, which is otherwise the launcher's
//   timeout <seconds>          optional: the program is ended after that
//
// A request that reads "stop" ends the launcher with exit code 0 (its
// result: "stopped"); so does the folder's removal. The program inherits
// the launcher's standard input; its standard output and error go to their
// files. Launcher failures (a bad command line, an unreadable request)
// exit with 125.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int LauncherFailure = 125;
constexpr DWORD PollMilliseconds = 50;

struct Request {
  bool stop = false;
  std::string program;
  std::string line;
  std::string directory;
  std::vector<std::string> environment;  // NAME=VALUE
  DWORD timeout_ms = INFINITE;
};

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Decodes hex digits into bytes; false on an odd count or a non-hex digit.
bool DecodeHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexValue(hex[i]);
    int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
  bool good = std::ferror(file) == 0;
  std::fclose(file);
  return good;
}

// Writes text to path through a temporary file renamed into place, so that
// the driver never reads half of it.
bool WriteWholeFile(const std::string& path, const std::string& text) {
  std::string part = path + ".part";
  FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) return false;
  bool good = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  good = std::fclose(file) == 0 && good;
  return good && MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Parses a request's lines; false, with the reason, on anything unknown.
bool ParseRequest(const std::string& text, Request* request, std::string* error) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    if (entry.empty()) continue;
    if (entry == "stop") {
      request->stop = true;
      continue;
    }
    size_t space = entry.find(' ');
    std::string key = entry.substr(0, space);
    std::string value = space == std::string::npos ? "" : entry.substr(space + 1);
    if (key == "program") {
      request->program = value;
    } else if (key == "line") {
      if (!DecodeHex(value, &request->line)) {
        *error = "the command line is not hex digits";
        return false;
      }
    } else if (key == "directory") {
      request->directory = value;
    } else if (key == "environment" && value.find('=', 1) != std::string::npos) {
      request->environment.push_back(value);
    } else if (key == "timeout") {
      request->timeout_ms = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10) * 1000);
    } else {
      *error = "unknown entry \"" + key + "\"";
      return false;
    }
  }
  if (!request->stop && request->program.empty()) {
    *error = "no program";
    return false;
  }
  return true;
}

// The name of a NAME=VALUE entry, upper-cased: Windows compares variable
// names without regard to case. An entry may begin with '=' (the current
// directories of drives), which is part of its name.
std::string VariableName(const std::string& entry) {
  std::string name = entry.substr(0, entry.find('=', 1));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// The launcher's own environment with the request's variables set: a block
// of NUL-terminated entries ending in an empty one.
std::string EnvironmentBlock(const std::vector<std::string>& settings) {
  std::vector<std::string> entries;
  char* own = GetEnvironmentStringsA();
  for (const char* entry = own; entry != nullptr && *entry != '\0';
       entry += std::strlen(entry) + 1) {
    entries.emplace_back(entry);
  }
  if (own != nullptr) FreeEnvironmentStringsA(own);
  for (const std::string& setting : settings) {
    std::string name = VariableName(setting);
    std::vector<std::string> kept;
    for (const std::string& entry : entries) {
      if (VariableName(entry) != name) kept.push_back(entry);
    }
    kept.push_back(setting);
    entries.swap(kept);
  }
  std::string block;
  for (const std::string& entry : entries) block.append(entry).push_back('\0');
  block.push_back('\0');
  return block;
}

// A file the program writes its output to: created empty, inheritable.
HANDLE OutputFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The launcher's standard input, marked inheritable for the program; a
// handle that cannot be marked (none at all, say) is passed as it is.
HANDLE InheritableInput() {
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return handle;
}

std::string Failed(const char* what) {
  return std::string("failed ") + what + " (error " + std::to_string(GetLastError()) + ")";
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// Runs one request to its end; the result line.
std::string Run(const Request& request, const std::string& base) {
  HANDLE out = OutputFile(base + ".out");
  HANDLE err = OutputFile(base + ".err");
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    std::string result = Failed("to create the output files");
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return result;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableInput();
  startup.hStdOutput = out;
  startup.hStdError = err;
  // CreateProcessA may write into the command line: a copy of its own,
  // with the terminator.
  std::string line = request.line;
  std::string environment;
  if (!request.environment.empty()) environment = EnvironmentBlock(request.environment);

  PROCESS_INFORMATION process{};
  LARGE_INTEGER started, ended;
  QueryPerformanceCounter(&started);
  BOOL created = CreateProcessA(
      request.program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
      environment.empty() ? nullptr : environment.data(),
      request.directory.empty() ? nullptr : request.directory.c_str(), &startup, &process);
  std::string result = created ? "" : Failed("to start the program");
  CloseHandle(out);
  CloseHandle(err);
  if (!created) return result;
  CloseHandle(process.hThread);

  DWORD waited = WaitForSingleObject(process.hProcess, request.timeout_ms);
  if (waited == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  QueryPerformanceCounter(&ended);
  std::string milliseconds = std::to_string(static_cast<long long>(Milliseconds(started, ended)));
  DWORD code = 0;
  if (waited == WAIT_TIMEOUT) {
    result = "timeout " + milliseconds;
  } else if (waited != WAIT_OBJECT_0) {
    result = Failed("to wait for the program");
  } else if (!GetExitCodeProcess(process.hProcess, &code)) {
    result = Failed("to read the program's exit code");
  } else {
    result = "exit " + std::to_string(code) + " " + milliseconds;
  }
  CloseHandle(process.hProcess);
  return result;
}

// Waits until the request file appears; false when the folder is gone.
bool WaitFor(const std::string& request, const std::string& folder) {
  while (!Exists(request)) {
    if (!Exists(folder)) return false;
    Sleep(PollMilliseconds);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launcher <folder of requests>\n");
    return LauncherFailure;
  }
  const std::string folder = argv[1];
  for (unsigned long number = 0;; ++number) {
    const std::string base = folder + "\\" + std::to_string(number);
    if (!WaitFor(base + ".request", folder)) return 0;
    std::string text, error;
    Request request;
    if (!ReadWholeFile(base + ".request", &text)) {
      std::fprintf(stderr, "launcher: cannot read %s.request\n", base.c_str());
      return LauncherFailure;
    }
    if (!ParseRequest(text, &request, &error)) {
      WriteWholeFile(base + ".result", "failed " + error + "\n");
      continue;
    }
    if (request.stop) {
      WriteWholeFile(base + ".result", "stopped\n");
      return 0;
    }
    WriteWholeFile(base + ".running", "");
    if (!WriteWholeFile(base + ".result", Run(request, base) + "\n")) {
      std::fprintf(stderr, "launcher: cannot write %s.result\n", base.c_str());
      return LauncherFailure;
    }
  }
}
