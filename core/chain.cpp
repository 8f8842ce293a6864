#include "core/chain.h"

#include <cstring>
#include <limits>

#include "platform/library_platform.h"
#include "scrypt/secure_zero.h"

namespace {

constexpr uint64_t MaxTicks = std::numeric_limits<uint64_t>::max();
constexpr uint32_t MaxRuns = std::numeric_limits<uint32_t>::max();
constexpr uint64_t MsPerSecond = 1000;

// a + b, or the largest value where the sum would wrap.
uint64_t saturating_add(uint64_t a, uint64_t b) { return b > MaxTicks - a ? MaxTicks : a + b; }

// a · b, or the largest value where the product would wrap.
uint64_t saturating_multiply(uint64_t a, uint64_t b) {
  return a != 0 && b > MaxTicks / a ? MaxTicks : a * b;
}

}  // namespace

bool chain_may_run(const Chain* chain) {
  if (chain->run_limit != 0) return chain->runs < chain->run_limit;
  if (chain->runs == 0) return true;
  // The count stops at its largest value rather than wrapping to 0.
  return chain->runs < MaxRuns && platform::CounterNow() <= chain->deadline;
}

uint64_t chain_deadline_after(uint64_t start, uint64_t frequency, uint64_t duration_ms) {
  // frequency · duration_ms / 1000, exactly and without an intermediate
  // that wraps: the whole thousands of the frequency, then its remainder
  // (below 1000) over the whole and the partial seconds.
  const uint64_t per_ms = frequency / MsPerSecond;
  const uint64_t rest = frequency % MsPerSecond;
  uint64_t span = saturating_multiply(per_ms, duration_ms);
  span = saturating_add(span, rest * (duration_ms / MsPerSecond));
  span = saturating_add(span, rest * (duration_ms % MsPerSecond) / MsPerSecond);
  return saturating_add(start, span);
}

uint64_t chain_ticks_to_ms(uint64_t ticks, uint64_t frequency) {
  if (frequency == 0) return 0;
  // ticks · 1000 / frequency, in two parts so that nothing wraps.
  const uint64_t seconds = ticks / frequency;
  const uint64_t rest = ticks % frequency;
  const uint64_t rest_ms = rest <= MaxTicks / MsPerSecond
                               ? rest * MsPerSecond / frequency
                               : rest / (frequency / MsPerSecond);
  return saturating_add(saturating_multiply(seconds, MsPerSecond), rest_ms);
}

void chain_begin(Chain* chain, const uint8_t* password, uint32_t password_len,
                 const uint8_t* salt, ChainLimit limit, uint64_t frequency) {
  // Each run writes its output over its own salt: the working buffer. A
  // first run without a salt reads none of it.
  if (salt != nullptr) {
    std::memcpy(chain->working, salt, DerivedKeyLength);
  } else {
    std::memset(chain->working, 0, DerivedKeyLength);
  }
  std::memset(chain->accumulator, 0, DerivedKeyLength);
  chain->password = password;
  chain->password_len = password_len;
  chain->salt_len = salt != nullptr ? DerivedKeyLength : 0;
  chain->runs = 0;
  chain->run_limit = limit.runs;
  chain->table = ScryptKeptTable{nullptr, 0};

  // The timed span covers the runs alone.
  chain->start = platform::CounterNow();
  chain->deadline = chain_deadline_after(chain->start, frequency, limit.duration_ms);
}

ScryptStatus chain_next_run(Chain* chain, ScryptFunction derive, bool* another) {
  // The table of the run before is handed to this thread for this run, and
  // taken back after it, so that the runs may be made on any thread and no
  // thread keeps anything of the derivation between them.
  scrypt_keep_table(chain->table);
  chain->table = ScryptKeptTable{nullptr, 0};
  const ScryptStatus status =
      derive(chain->password, chain->password_len, chain->working, chain->salt_len, CostN,
             BlockSizeR, ParallelismP, chain->working, DerivedKeyLength);
  chain->table = scrypt_take_kept_table();
  *another = false;
  if (status != ScryptStatus::Ok) return status;
  for (uint32_t i = 0; i < DerivedKeyLength; ++i) chain->accumulator[i] ^= chain->working[i];
  chain->salt_len = DerivedKeyLength;
  ++chain->runs;
  *another = chain_may_run(chain);
  return ScryptStatus::Ok;
}

uint64_t chain_elapsed_ticks(const Chain* chain) {
  const uint64_t now = platform::CounterNow();
  return now >= chain->start ? now - chain->start : 0;
}

void chain_release(Chain* chain) {
  scrypt_discard_table(chain->table);
  chain->table = ScryptKeptTable{nullptr, 0};
  secure_zero(chain->working, DerivedKeyLength);
}

void chain_wipe(Chain* chain) {
  chain_release(chain);
  secure_zero(chain, sizeof *chain);
}
