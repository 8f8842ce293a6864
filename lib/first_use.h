// The library's self-test, run once a process on first use.
#ifndef VARDHASH_LIB_FIRST_USE_H
#define VARDHASH_LIB_FIRST_USE_H

// library_self_test: chooses the library's ROMix routine
// (lib/romix_choice.h), then gives the result of the known-answer check
// (core/known_answer_check.h) of the engine over it as a status: VARDHASH_OK,
// VARDHASH_ERROR_SELF_TEST, or VARDHASH_ERROR_OUT_OF_MEMORY when the
// choice or the check could not run. The first call in the process runs the check; a
// call made while it runs waits for it; later calls return the result at
// once. A check that could not run is not a result: the next call runs it
// again.
int library_self_test();

#endif  // VARDHASH_LIB_FIRST_USE_H
