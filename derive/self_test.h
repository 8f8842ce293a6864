#ifndef VARDHASH_DERIVE_SELF_TEST_H
#define VARDHASH_DERIVE_SELF_TEST_H

#include "core/chain.h"

// The one message of a failed self-test, written to standard output.
inline constexpr char SelfTestFailedMessage[] =
    "\r\nVardhash ERROR!: Vardhash self-test verifiction FAILED!!\r\n";

// RunSelfTest: checks the scrypt engine against RFC 7914 test vectors 1 and
// 2 (full 64-byte outputs, core/known_answer_check.h) before the command
// line is read. Returns, having written nothing, only when both match;
// otherwise writes SelfTestFailedMessage and ends the process with exit
// code 1. A mismatch in the first run ends the process before the second
// runs. An engine that cannot run (out of memory) ends the process with
// its own message, as it does in the derivation.
void RunSelfTest();

// The same check over the given engine.
void RunSelfTestWith(ScryptFunction derive);

#endif  // VARDHASH_DERIVE_SELF_TEST_H
