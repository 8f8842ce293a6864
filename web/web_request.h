// What the page may ask: exactly what the program's own command line could
// carry. A request is written as the arguments "vardhash PASSWORD [SALT]
// [Ni | Ns]", joined into one line by the program's POSIX joining (quotes
// where an argument needs them), and read back by the program's own parser;
// it is taken only when that gives back the very request. So every report
// the module writes is one the program writes for that command line.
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

// The program name the line is measured with.
inline constexpr char WebProgramName[] = "vardhash";

// Null when the program's command line carries the request; *settings then
// holds what the program's parser read from it. Otherwise the reason, as a
// sentence for the page (UTF-8, no line break), and *settings is all zero.
// Every copy of the password made on the way is wiped.
const char* ReadWebRequest(const WebRequest& request, RunSettings* settings);

#endif  // VARDHASH_WEB_WEB_REQUEST_H
