// What the harnesses share: a check that stops the run on a broken property
// (libFuzzer reports the input that broke it, the corpus runner fails), the
// defined texts of the command line, and the fresh process each input sees.
#ifndef VARDHASH_TESTS_FUZZ_FUZZ_CHECK_H
#define VARDHASH_TESTS_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include "front_end_state.h"
#include "recording_platform.h"
#include "usage_text.h"

// Stops the run: the property named by what does not hold for this input.
#define FUZZ_REQUIRE(condition, what)                                       \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__,        \
                   __LINE__, what);                                         \
      std::abort();                                                         \
    }                                                                       \
  } while (false)

namespace fuzz {

// The messages with which a command line can end the run, byte for byte.
inline const std::string TooLong =
    "\r\nVardhash Error: Please shorten the length of the function's parameters.\r\n";
inline const std::string NoClosingDouble =
    "Vardhash Error: No matching closing double-quote\r\n";
inline const std::string NoClosingSingle =
    "Vardhash Error: No matching closing single-quote\r\n";
inline const std::string SaltTwice =
    "\r\nVardhash Error: Only ONE salt string is permitted.\r\n";
inline const std::string CountTwice =
    "\r\nVardhash Error: Only ONE Iteration *or* Duration may be specified.\r\n";
inline const std::string PasswordTwice =
    "\r\nVardhash Error: Only ONE password string may be provided.\r\n";
inline const std::string Uncarryable =
    "\r\nVardhash Error: A parameter that holds a space or begins with a quote "
    "cannot hold both a double and a single quote.\r\n";

inline std::string Usage() {
  return std::string(reinterpret_cast<const char*>(resources::UsageText),
                     resources::UsageTextLength);
}

// Every input runs in what the front end sees as a fresh process.
inline void FreshProcess() {
  test_platform::Reset();
  ResetFrontEndState();
  TakeHandles();
}

}  // namespace fuzz

#endif  // VARDHASH_TESTS_FUZZ_FUZZ_CHECK_H
