// The built program, run end to end as a child process: `vardhash
// <password> Ki`, natively or through a loader (the Windows program under
// wine), timed from process start to exit, with the kernel's account of its
// page faults and peak resident memory.
#ifndef VARDHASH_BENCH_COMPARE_PROGRAM_H
#define VARDHASH_BENCH_COMPARE_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/compare_clock.h"

// ProgramRun: one child run. span.cpu_ms is the child's user plus system
// time; minor_faults and max_rss_kib are its ru_minflt and ru_maxrss (the
// kernel counts the spawning process's peak in the latter); key
// is the hexadecimal key of its report ("" when there was none); ok is
// false when it could not be started or did not exit with code 0.
struct ProgramRun {
  Span span;
  long minor_faults = 0;
  long max_rss_kib = 0;
  std::string key;
  bool ok = false;
};

// own_peak_rss_kib: this process's peak resident memory so far.
long own_peak_rss_kib();

// ProgramCommand: the words that start the program, before its own
// arguments: its path, or a loader and the path it loads.
using ProgramCommand = std::vector<std::string>;

// run_program: runs `command... password Ki` with standard output captured;
// command[0] is a path, not looked up in PATH.
ProgramRun run_program(const ProgramCommand& command, const std::string& password, uint32_t K);

#endif  // VARDHASH_BENCH_COMPARE_PROGRAM_H
