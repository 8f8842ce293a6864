// The self-test: the engine checked against RFC 7914's test vectors 1 and 2
// (full 64-byte outputs) before it derives anything. The program runs it
// at every start and stops on a failure; the library runs it once a
// process, on first use, and derives nothing after a failure.
#ifndef VARDHASH_CORE_KNOWN_ANSWER_CHECK_H
#define VARDHASH_CORE_KNOWN_ANSWER_CHECK_H

#include "core/chain.h"
#include "scrypt/scrypt.h"

// What the check found: the engine failed to run (out of memory), or it
// ran and gave the published bytes or not.
struct KnownAnswerOutcome {
  ScryptStatus engine;  // Ok when both vectors ran
  bool matched;         // both outputs as published; false when the engine failed
};

// known_answer_check: runs vector 1, then vector 2, through derive; stops
// at the first failure or mismatch, so a wrong first run ends the check
// before the second. The table the engine keeps after the check is
// released: the check leaves nothing behind on the calling thread.
KnownAnswerOutcome known_answer_check(ScryptFunction derive);

#endif  // VARDHASH_CORE_KNOWN_ANSWER_CHECK_H
