// The chain of runs: Vardhash's derivation itself, one run at a time.
//
//   D1     = scrypt(P, S,  N = 512, r = 256, p = 1, dkLen = 32)
//   D(k+1) = scrypt(P, Dk, 512, 256, 1, 32)
//   key    = D1 xor D2 xor ... xor Dn
//
// S is the 32-byte salt when one is given and the empty string otherwise.
// n is the run count, or in duration mode the number of runs until the
// counter has passed the deadline: at least one, and the run in progress
// when the deadline passes is completed and counted. The library, the
// program's report and the page all take their runs through this chain.
#ifndef VARDHASH_CORE_CHAIN_H
#define VARDHASH_CORE_CHAIN_H

#include <cstdint>

#include "scrypt/scrypt.h"

// The fixed cost of every run: scrypt's N, r and p.
inline constexpr uint32_t CostN = 512;
inline constexpr uint32_t BlockSizeR = 256;
inline constexpr uint32_t ParallelismP = 1;

// The length of each run's output, which is the next run's salt, and of
// the salt a derivation may be given.
inline constexpr uint32_t DerivedKeyLength = 32;
using DerivedKey = uint8_t[DerivedKeyLength];

// The engine as the chain calls it: scrypt_try_derive, or in the unit
// tests a stand-in with the same signature (a wrong engine, a run counter).
using ScryptFunction = decltype(&scrypt_try_derive);

// What bounds a chain: a run count (runs, duration_ms 0) or a duration
// (duration_ms, runs 0).
struct ChainLimit {
  uint32_t runs;
  uint64_t duration_ms;
};

// Chain: one derivation between its runs. Plain data, owned by its
// caller; chain_wipe leaves it all zero.
struct Chain {
  DerivedKey working;      // the next run's salt; each run's output lands here
  DerivedKey accumulator;  // the xor of every output so far: the key
  const uint8_t* password; // the caller's, for as long as the chain runs
  uint32_t password_len;
  uint32_t salt_len;       // 0 for a first run without a salt, else 32
  uint32_t runs;           // runs completed
  uint32_t run_limit;      // the runs to make; 0 in duration mode
  uint64_t start;          // counter value just before the first run
  uint64_t deadline;       // duration mode: the last counter value that starts a run
  ScryptKeptTable table;   // the last run's table, carried to the next run
};

// chain_begin: a chain over password (password_len bytes, any bytes) and
// salt (DerivedKeyLength bytes, or null for none), bounded by limit, at
// a counter of frequency ticks per second. Reads the counter once: the
// timed span starts here.
void chain_begin(Chain* chain, const uint8_t* password, uint32_t password_len,
                 const uint8_t* salt, ChainLimit limit, uint64_t frequency);

// chain_next_run: makes one run through derive and folds its output into
// the key. Returns Ok and sets *another to chain_may_run after the run,
// or the engine's failure, which leaves the chain as it was before the
// run.
ScryptStatus chain_next_run(Chain* chain, ScryptFunction derive, bool* another);

// chain_may_run: whether a run may start now: in count mode while runs
// remain, in duration mode the first run always and another only while
// the counter has not passed the deadline (this reads it). A caller that
// did anything between two runs (a progress callback, a caller's own
// work) asks again before it starts one, so that no run starts once the
// duration has passed.
bool chain_may_run(const Chain* chain);

// chain_elapsed_ticks: counter ticks since the first run began (0 when
// the counter reads below the start).
uint64_t chain_elapsed_ticks(const Chain* chain);

// chain_release: the chain's table goes back to the heap, wiped, and the
// working salt is wiped; the key stays in accumulator for the caller. Made
// after the elapsed time is taken: a 16 MiB wipe is no part of the runs.
void chain_release(Chain* chain);

// chain_wipe: releases what chain_release releases, then wipes the whole
// chain, the key among it. Safe on a chain in any state, a wiped one too.
void chain_wipe(Chain* chain);

// chain_deadline_after: the counter value duration_ms after start at
// frequency ticks per second; a deadline beyond the counter's range
// saturates at its largest value rather than wrapping into the past.
uint64_t chain_deadline_after(uint64_t start, uint64_t frequency, uint64_t duration_ms);

// chain_ticks_to_ms: whole milliseconds in ticks at frequency ticks per
// second, rounded down.
uint64_t chain_ticks_to_ms(uint64_t ticks, uint64_t frequency);

#endif  // VARDHASH_CORE_CHAIN_H
