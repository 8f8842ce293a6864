/*
 * Engine errors end the process: fatal runs fatal_handler, then aborts if it returns.
 */
#include "scrypt/fatal.h"

#include <cstdio>
#include <cstdlib>

FatalHandler fatal_handler = fatal_error;

void fatal_error(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}

void fatal(const char* message) {
  fatal_handler(message);
  std::abort();
}
