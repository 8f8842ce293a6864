// What the page may ask: exactly what the program's own command line could
// carry. A request is written as the arguments "vardhash.exe PASSWORD
// [SALT] [Ni | Ns]", joined into one line by the program's POSIX joining
// (quotes where an argument needs them, as a user types them on Windows),
// and read back by the program's own parser; it is taken only when that
// gives back the very request. So every report the module writes is one
// the program writes for that command line.
#ifndef VARDHASH_WEB_WEB_REQUEST_H
#define VARDHASH_WEB_WEB_REQUEST_H

#include <cstdint>

#include "frontend/run_settings.h"

struct WebRequest {
  const uint8_t* password;  // any bytes; password_len of them
  uint32_t password_len;
  const uint8_t* salt;  // 32 bytes, or null for none
  uint32_t iterations;  // the count, or 0
  uint32_t seconds;     // the duration, or 0; 0 with no count: the program's default
};

// The program name the line is measured with: the Windows program's file
// name, the longest name the program is started by on its own on any
// platform ("vardhash" on POSIX systems). The Windows program counts its
// raw command line, name included, so a page that measured with "vardhash"
// would take passwords near the limit that the Windows program, started as
// "vardhash.exe", refuses. Started by a path, the program leaves still less
// room; the page says which command line its limit stands for.
inline constexpr char WebProgramName[] = "vardhash.exe";

// Null when the program's command line carries the request; *settings then
// holds what the program's parser read from it. Otherwise the reason, as a
// sentence for the page (UTF-8, no line break), and *settings is all zero.
// Every copy of the password made on the way is wiped.
const char* ReadWebRequest(const WebRequest& request, RunSettings* settings);

#endif  // VARDHASH_WEB_WEB_REQUEST_H
