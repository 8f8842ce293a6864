// Process-wide state of the front end: the handles taken at start and the
// two scratch buffers. Static storage, zero at start, never freed; the front
// end keeps everything here and never uses the heap.
#ifndef VARDHASH_FRONTEND_PROGRAM_STATE_H
#define VARDHASH_FRONTEND_PROGRAM_STATE_H

#include <cstdint>

#include "platform/platform.h"

// The handles of the program's own module, standard output and standard
// input. Written once by ProgramMain before anything reads them.
extern platform::Handle ModuleHandle;
extern platform::Handle OutputHandle;
extern platform::Handle InputHandle;

// LineBuffer: scratch for one formatted item at a time (a grouped decimal
// number, with or without CR LF, or 64 hexadecimal digits and a NUL). Each
// item is written out before the next one is formatted into it.
inline constexpr uint32_t LineBufferSize = 80;
extern char LineBuffer[LineBufferSize];

// TokenBuffer: the command-line token being classified, NUL-terminated.
inline constexpr uint32_t TokenBufferSize = 8192;
extern char TokenBuffer[TokenBufferSize];

#endif  // VARDHASH_FRONTEND_PROGRAM_STATE_H
