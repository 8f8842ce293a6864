/*
 * Picks the ROMix routine for a derivation from the processor's features, and keeps a process-wide
 * override plus a record of the last pick. Both select_romix and scrypt_try_derive_using pass
 * through select_given_romix, where a non-null override replaces the caller's routine and the
 * result is stored for romix_last_selected.
 */
#include "scrypt/select_romix.h"

#include <atomic>

#include "scrypt/cpu_features.h"
#include "scrypt/romix_portable.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/romix_vector.h"

namespace {

// The seam's state. Atomic because a benchmark may run derivations on
// several threads; relaxed, since each is a single independent pointer.
std::atomic<RomixRoutine> forced_routine{nullptr};
// Starts null, so before any selection romix_name(romix_last_selected()) gives "none".
std::atomic<RomixRoutine> last_routine{nullptr};

}  // namespace

RomixRoutine romix_for(CpuFeatures features) {
#if VARDHASH_CPU_X86
  if ((features & HasSSE2) != 0) return romix_vector_form(vector_form_for(features));
#else
  static_cast<void>(features);  // no vector routine on this processor
#endif
  return romix_portable;
}

RomixRoutine select_given_romix(RomixRoutine routine) {
  const RomixRoutine forced = forced_routine.load(std::memory_order_relaxed);
  if (forced != nullptr) routine = forced;
  last_routine.store(routine, std::memory_order_relaxed);
  return routine;
}

RomixRoutine select_romix(CpuFeatures features) {
  return select_given_romix(romix_for(features));
}

const char* romix_name(RomixRoutine routine) {
  if (routine == nullptr) return "none";
  if (routine == romix_portable) return "portable";
#if VARDHASH_CPU_X86
  if (routine == romix_vector || routine == romix_vector_avx512) return "vector";
#endif
  return "other";
}

RomixRoutines romix_routines_here() {
  RomixRoutines here;
  here.routines[here.count++] = romix_portable;
  const RomixRoutine detected = romix_for(detect_cpu_features());
  // Portable always comes first; the detected routine is added only when it differs, so a
  // processor without SSE2 gets a count of 1, not a duplicate.
  if (detected != romix_portable) here.routines[here.count++] = detected;
  return here;
}

RomixRoutine romix_last_selected() {
  return last_routine.load(std::memory_order_relaxed);
}

RomixRoutine romix_override(RomixRoutine routine) {
  // Returns the previous override so a caller can restore it; storing nullptr lets each caller's
  // own routine through again.
  return forced_routine.exchange(routine, std::memory_order_relaxed);
}
