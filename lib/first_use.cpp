#include "lib/first_use.h"

#include <atomic>

#include "core/known_answer_check.h"
#include "lib/romix_choice.h"
#include "platform/library_platform.h"
#include "vardhash.h"

namespace {

enum SelfTestState : int { Untested, Testing, Passed, Failed };

// Constant-initialised, so it holds Untested before any code runs, in any
// order of the process's initialisation.
std::atomic<int> state{Untested};

}  // namespace

int library_self_test() {
  for (;;) {
    int seen = state.load(std::memory_order_acquire);
    if (seen == Passed) return VARDHASH_OK;
    if (seen == Failed) return VARDHASH_ERROR_SELF_TEST;
    // One caller claims the check; the others wait for its result. The
    // check takes about one run, so waiting gives the processor away
    // rather than spinning on it.
    if (seen == Untested &&
        state.compare_exchange_strong(seen, Testing, std::memory_order_acq_rel)) {
      // The routine is chosen first, so that the check tests the engine
      // every derivation of the process will run.
      const RomixRoutine fastest = fastest_romix_here();
      if (fastest != nullptr) set_library_romix(fastest);
      const KnownAnswerOutcome outcome =
          fastest != nullptr ? known_answer_check(library_scrypt)
                             : KnownAnswerOutcome{ScryptStatus::OutOfMemory, false};
      if (outcome.engine != ScryptStatus::Ok) {
        state.store(Untested, std::memory_order_release);
        return VARDHASH_ERROR_OUT_OF_MEMORY;
      }
      state.store(outcome.matched ? Passed : Failed, std::memory_order_release);
      continue;
    }
    platform::YieldThread();
  }
}
