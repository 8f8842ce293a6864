// The library as compare_scrypt's contender: one vardhash_derive call for
// the whole chain, through the shared library libvardhash.so.1 as a program
// that uses it links it, with its self-test, its wipes and its scrub.
#ifndef VARDHASH_BENCH_COMPARE_LIBRARY_H
#define VARDHASH_BENCH_COMPARE_LIBRARY_H

#include <string>

#include "bench/compare_chain.h"
#include "bench/compare_clock.h"

// The library contender's name in the table.
inline constexpr const char* kLibraryName = "libvardhash vardhash_derive";

// library_contender: the library, rated against no floor: it runs the
// routine it measured fastest here, which it does not show (the targets
// hold it to the engine's fastest form instead).
Contender library_contender();

// library_first_use: runs the library's self-test, which a process pays
// once, on its first use of the library, and returns the span of that
// call; *passed tells whether the test passed. Called before any chain, so
// that no timed chain pays it.
Span library_first_use(bool* passed);

// library_version: the version of the library loaded.
const char* library_version();

#endif  // VARDHASH_BENCH_COMPARE_LIBRARY_H
