#include "core/leftover_scrub.h"

#include <cstdint>

#include "scrypt/cpu_features.h"
#include "scrypt/secure_zero.h"
#include "scrypt/vector_registers.h"

namespace {

// Never inlined: its frame must lie below its caller's, where the frames
// of the work done before it lay.
[[gnu::noinline]] void scrub_stack() {
  uint8_t area[StackScrubBytes];
  secure_zero(area, sizeof area);
}

}  // namespace

void scrub_leftovers() {
  scrub_stack();
  clear_vector_registers(detect_cpu_features());
}
