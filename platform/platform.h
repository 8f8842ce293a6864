// The platform seam: every operation the program needs from the operating
// system, and nothing else. The front end and the derivation call only these;
// platform/posix.cpp and platform/win32.cpp implement them, each wholly inside
// one #if, and the unit tests link a recording implementation instead.
//
// Results of writes, title changes and console reads are never examined by
// the callers, so the operations report nothing they would ignore.
#ifndef VARDHASH_PLATFORM_PLATFORM_H
#define VARDHASH_PLATFORM_PLATFORM_H

#include <cstdint>

#include "platform/library_platform.h"

namespace platform {

// An opaque handle: the program's own module, standard output or standard
// input. Null when the system has none to give.
using Handle = void*;

// The handle of the program's own executable module (where the usage text
// lives on Windows). POSIX has no such thing and returns null.
Handle OwnModule();

// Sets the console window title once. POSIX: the xterm title sequence when
// standard output is a terminal, nothing otherwise.
void SetConsoleTitle(const char* title);

Handle StandardOutput();
Handle StandardInput();

// Writes len bytes to the handle as one write. All bytes are delivered when
// the handle accepts them (short writes and interruptions are retried); a
// failure loses the text silently.
void WriteBytes(Handle output, const void* bytes, uint32_t len);

// Copies format to out (at least 256 bytes), formatted with an empty
// argument list; used for the ENTER prompt, which holds no conversion.
void FormatNoArguments(char* out, const char* format);

// Reads one line from the console into buffer (at most capacity bytes).
// Returns at once when input is not a console or the read fails; nothing
// about the read is reported.
void ReadConsoleLine(Handle input, char* buffer, uint32_t capacity);

// The raw command line of the process, program name first, NUL-terminated.
// Windows gives it as the creator passed it. POSIX rebuilds it from argv
// (see RememberArguments); when an argument cannot be written in the
// command-line grammar, sets *carried to false (true otherwise) and the
// line, that argument in double quotes, serves only for its length: the
// caller reports an over-long line first and this error after it.
const char* CommandLine(bool* carried);

// Overwrites the platform's own copy of the command line, the one
// CommandLine returned, so that the password is not left in memory when
// the process ends. POSIX wipes the line it rebuilt; Windows leaves the
// system's copy as it is, since the system owns it.
void ForgetCommandLine();

// Folds len bytes of text to lower case in place.
void LowerCase(char* text, uint32_t len);

// The usage text: resource 1 of type RCDATA of the module on Windows, the
// block embedded at build time on POSIX. Sets *bytes and *len.
void LoadUsageText(Handle module, const uint8_t** bytes, uint32_t* len);

// Ends the process with the exit code; never returns.
[[noreturn]] void ExitProcess(uint32_t code);

// POSIX entry glue: rebuilds the raw line that CommandLine() returns from
// the argument vector, then wipes the arguments in place, so that the
// password is not left in the process list for the length of the run (the
// report still shows it). Windows ignores it: there the command line is the
// system's copy in the process's own memory, and stays as given.
void RememberArguments(int argc, char** argv);

}  // namespace platform

#endif  // VARDHASH_PLATFORM_PLATFORM_H
