/*
 * Turns the known-answer check into the program's verdict: an engine failure ends through fatal, a
 * mismatch through the self-test message.
 */
#include "derive/self_test.h"

#include "frontend/console_output.h"
#include "core/known_answer_check.h"
#include "scrypt/fatal.h"

void RunSelfTestWith(ScryptFunction derive) {
  const KnownAnswerOutcome outcome = known_answer_check(derive);
  if (outcome.engine != ScryptStatus::Ok) fatal(scrypt_status_message(outcome.engine));
  if (!outcome.matched) WriteErrorAndExit(SelfTestFailedMessage);
}

void RunSelfTest() { RunSelfTestWith(scrypt_try_derive); }
