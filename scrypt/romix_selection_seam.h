// A seam for tests and benchmarks: which ROMix routines this build and
// processor can run, which one select_romix picked last, and a way to make
// it return a given one. The program itself never uses it; it has no option
// or environment variable that reaches it.
#ifndef VARDHASH_SCRYPT_ROMIX_SELECTION_SEAM_H
#define VARDHASH_SCRYPT_ROMIX_SELECTION_SEAM_H

#include <array>
#include <cstddef>

#include "scrypt/romix.h"

// romix_name: "portable" or "vector" (any of its forms) for the engine's
// routines, "other" for anything else (a stand-in of a test), "none" for
// null.
const char* romix_name(RomixRoutine routine);

// RomixRoutines: the routines that can run here, portable first, then the
// one romix_for chooses for this processor when that is another.
struct RomixRoutines {
  std::array<RomixRoutine, 2> routines{};
  size_t count = 0;
  const RomixRoutine* begin() const { return routines.data(); }
  const RomixRoutine* end() const { return routines.data() + count; }
};
RomixRoutines romix_routines_here();

// romix_last_selected: what select_romix returned last in this process
// (null before its first call), so a test can see which routine a
// scrypt_derive call ran.
RomixRoutine romix_last_selected();

// romix_override: from now on select_romix returns routine instead of
// romix_for's choice; null goes back to that choice. Returns the override
// it replaces.
// Forcing a routine that the processor cannot run (the vector one without
// SSE2) is the caller's error.
RomixRoutine romix_override(RomixRoutine routine);

// ScopedRomixOverride: romix_override for the lifetime of a scope, then the
// previous state again.
class ScopedRomixOverride {
 public:
  explicit ScopedRomixOverride(RomixRoutine routine)
      : previous_(romix_override(routine)) {}
  ~ScopedRomixOverride() { romix_override(previous_); }
  ScopedRomixOverride(const ScopedRomixOverride&) = delete;
  ScopedRomixOverride& operator=(const ScopedRomixOverride&) = delete;

 private:
  RomixRoutine previous_;
};

#endif  // VARDHASH_SCRYPT_ROMIX_SELECTION_SEAM_H
