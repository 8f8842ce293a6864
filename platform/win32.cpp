// Win32 implementation of the platform seam: each operation is the Windows
// call the program makes on its native system, with nothing in between.
#if defined(_WIN32)

#include "platform/platform.h"

#include <cstdarg>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// <windows.h> maps SetConsoleTitle to SetConsoleTitleA; the seam's own
// operation of that name must keep it.
#undef SetConsoleTitle

namespace platform {

namespace {

// The usage text's place in the module: resource 1 of type RCDATA, put there
// by resources/vardhash.rc.
constexpr WORD UsageResourceId = 1;

// wvsprintfA takes its values as a va_list; this makes one that holds none.
void FormatWithValueList(char* out, const char* format, ...) {
  va_list values;
  va_start(values, format);
  wvsprintfA(out, format, values);
  va_end(values);
}

}  // namespace

Handle OwnModule() { return GetModuleHandleA(nullptr); }

void SetConsoleTitle(const char* title) { SetConsoleTitleA(title); }

Handle StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }

Handle StandardInput() { return GetStdHandle(STD_INPUT_HANDLE); }

void WriteBytes(Handle output, const void* bytes, uint32_t len) {
  const char* next = static_cast<const char*>(bytes);
  while (len > 0) {
    DWORD written = 0;
    // A pipe may take less than asked; a failed or empty write ends the
    // attempt, since nothing would make the next one succeed.
    if (!WriteFile(output, next, len, &written, nullptr) || written == 0) {
      return;
    }
    next += written;
    len -= written;
  }
}

// wvsprintfA writes up to 1024 bytes; the caller's format, having no
// conversion, comes out unchanged and so must itself fit out.
void FormatNoArguments(char* out, const char* format) {
  FormatWithValueList(out, format);
}

void ReadConsoleLine(Handle input, char* buffer, uint32_t capacity) {
  DWORD read = 0;
  // Fails at once when standard input is a file, a pipe or absent.
  ReadConsoleA(input, buffer, capacity, &read, nullptr);
}

const char* CommandLine(bool* carried) {
  *carried = true;
  const char* line = GetCommandLineA();
  return line != nullptr ? line : "";
}

void LowerCase(char* text, uint32_t len) { CharLowerBuffA(text, len); }

void LoadUsageText(Handle module, const uint8_t** bytes, uint32_t* len) {
  *bytes = nullptr;
  *len = 0;
  HMODULE own = static_cast<HMODULE>(module);
  HRSRC found =
      FindResourceA(own, MAKEINTRESOURCEA(UsageResourceId), RT_RCDATA);
  if (found == nullptr) {
    return;  // a module stripped of its resources: no text to write
  }
  HGLOBAL loaded = LoadResource(own, found);
  const void* text = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (text == nullptr) {
    return;
  }
  *bytes = static_cast<const uint8_t*>(text);
  *len = SizeofResource(own, found);
}

// The command line is the system's copy, in the process's own memory: it
// stays as given (GetCommandLineA hands out the system's buffer itself).
void ForgetCommandLine() {}

void ExitProcess(uint32_t code) { ::ExitProcess(code); }

// The raw command line comes from GetCommandLineA; argv is not needed.
void RememberArguments(int, char**) {}

}  // namespace platform

#endif  // defined(_WIN32)
