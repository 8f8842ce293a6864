#include "lib/stack_scrub.h"

#include <cstdint>

#include "scrypt/secure_zero.h"

// Never inlined: its frame must lie below its caller's, where the frames
// of the work done before it lay.
[[gnu::noinline]] void stack_scrub() {
  uint8_t area[StackScrubBytes];
  secure_zero(area, sizeof area);
}
