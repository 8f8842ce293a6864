// ROMix alone, for compare_scrypt: one call with the chain's N = 512 and
// r = 256 on each routine, on a table and blocks from the engine's own
// allocator (so with its heap and page policy), without the PBKDF2 passes
// around it. Its ratio to the routine's floor is the ROMix loop's own cost.
#ifndef VARDHASH_BENCH_COMPARE_ROMIX_H
#define VARDHASH_BENCH_COMPARE_ROMIX_H

#include <cstdint>
#include <string>
#include <vector>

#include "scrypt/romix.h"

struct RomixAlone {
  std::string name;        // as in the table, "romix " and the floor name
  std::string floor_name;  // the floor of its core form
  RomixRoutine romix;
};

// The ROMix routines and forms this processor runs.
std::vector<RomixAlone> romix_routines_alone();

// run_romix_alone: count calls of routine one after another on the same
// table, as a chain of count iterations makes them; the caller times them.
void run_romix_alone(RomixRoutine routine, uint32_t count);

#endif  // VARDHASH_BENCH_COMPARE_ROMIX_H
