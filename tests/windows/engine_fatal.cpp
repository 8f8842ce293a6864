// Reaches the scrypt engine's fatal path on Windows, which the program
// itself never does on a 64-bit system: a table of exactly 4 GiB is refused
// before anything is allocated. The wine tests expect the engine's message
// on standard error, through the C runtime, and exit code 1.
#include <cstdint>

#include "scrypt/scrypt.h"

int main() {
  uint8_t out[32];
  scrypt_derive(nullptr, 0, nullptr, 0, uint32_t{1} << 25, 1, 1, out, sizeof out);
  return 0;  // not reached when the engine keeps its contract
}
