// The library's version, its statuses' names, and its self-test on demand.
#include "lib/first_use.h"
#include "vardhash.h"

extern "C" {

VARDHASH_API const char* VARDHASH_CALL vardhash_version(void) { return VARDHASH_VERSION_STRING; }

// Each listed status maps to a string literal with static storage, which the caller must not free
// or change; any other value gives "unknown status" rather than null.
VARDHASH_API const char* VARDHASH_CALL vardhash_strerror(int status) {
  switch (status) {
    case VARDHASH_OK:
      return "success";
    case VARDHASH_ERROR_NULL_POINTER:
      return "a pointer that may not be null is null";
    case VARDHASH_ERROR_ZERO_ITERATIONS:
      return "the iteration count is 0: it must be at least 1";
    case VARDHASH_ERROR_ZERO_DURATION:
      return "the duration is 0: it must be at least 1 millisecond";
    case VARDHASH_ERROR_PASSWORD_TOO_LONG:
      return "the password is longer than 4,294,967,295 bytes";
    case VARDHASH_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case VARDHASH_ERROR_SELF_TEST:
      return "the self-test of the scrypt engine failed: nothing is derived";
    default:
      return "unknown status";
  }
}

// The first call runs the check, a call made while it runs waits, and a check that could not run
// for lack of memory runs again on the next call.
VARDHASH_API int VARDHASH_CALL vardhash_self_test(void) { return library_self_test(); }

}  // extern "C"
