// The engine's fatal-error path: errors are never returned up a call chain;
// the routine that detects one ends the process here.
#ifndef VARDHASH_SCRYPT_FATAL_H
#define VARDHASH_SCRYPT_FATAL_H

// FatalHandler: takes a NUL-terminated message and must not return.
using FatalHandler = void (*)(const char* message);

// fatal_handler: the process-wide routine behind every fatal error of the
// engine. Statically initialised to fatal_error; nothing in the program
// changes it.
extern FatalHandler fatal_handler;

// fatal_error: writes the message and a newline to standard error (format
// "%s\n") and ends the process through the C runtime's exit with code 1.
[[noreturn]] void fatal_error(const char* message);

// fatal: ends the process through fatal_handler. Should a handler break
// its contract and return, the process is aborted, since no caller of this
// can go on.
[[noreturn]] void fatal(const char* message);

#endif  // VARDHASH_SCRYPT_FATAL_H
