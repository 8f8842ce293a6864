// What compare_scrypt prints: the figures of every contender, floor and
// program run, their ratios, and the speed and memory targets read off
// them. Ratios are formed on the least processor time an item took over
// the rounds. On a shared machine other work only ever adds time to a
// measurement, and more often to a long one than to a short one, so the
// least time is the figure that says what the code itself costs, for
// every item alike; medians (processor time and wall-clock) stand beside
// it.
#ifndef VARDHASH_BENCH_COMPARE_REPORT_H
#define VARDHASH_BENCH_COMPARE_REPORT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/compare_chain.h"
#include "bench/compare_clock.h"
#include "bench/compare_floor.h"
#include "bench/compare_program.h"
#include "bench/compare_romix.h"

// Figures: what the table shows of one item, per iteration.
struct Figures {
  double least_cpu_ms = 0;
  Span median;
};

// ProgramSamples: a built program's runs over the rounds, each a run of a
// short and one of a long count, extra iterations apart, and its peak
// resident memory at both counts, read from runs spawned before this
// process derived anything. The kernel credits a child with the peak of
// the process it was spawned from, so a peak read later would be this
// process's.
class ProgramSamples {
 public:
  void add(const ProgramRun& short_run, const ProgramRun& long_run, uint32_t extra);
  void set_peaks(const ProgramRun& short_run, const ProgramRun& long_run, long spawner_kib) {
    short_peak_kib_ = short_run.max_rss_kib;
    long_peak_kib_ = long_run.max_rss_kib;
    spawner_peak_kib_ = spawner_kib;
  }

  bool ran() const { return !short_.cpu_ms.empty() || failed_; }
  bool failed() const { return failed_; }
  // iteration: the difference of the two counts' figures, each taken over
  // all rounds (a difference within one round would be smallest where the
  // short run happened to be slowed). startup: what the short run took
  // besides its one iteration (start-up and the short exit).
  Figures iteration() const;
  Figures startup() const;
  double faults_per_iteration() const { return median(faults_per_iteration_); }
  double peak_mib() const { return static_cast<double>(long_peak_kib_) / 1024; }
  double peak_growth_mib() const {
    return static_cast<double>(long_peak_kib_ - short_peak_kib_) / 1024;
  }
  double spawner_peak_mib() const { return static_cast<double>(spawner_peak_kib_) / 1024; }

 private:
  Samples short_;
  Samples long_;
  uint32_t extra_ = 1;
  std::vector<double> faults_per_iteration_;
  long short_peak_kib_ = 0;
  long long_peak_kib_ = 0;
  long spawner_peak_kib_ = 0;
  bool failed_ = false;
};

class Report {
 public:
  Report(uint32_t iterations, uint32_t rounds) : iterations_(iterations), rounds_(rounds) {}

  // add_chain: one timed chain of the report's iteration count.
  void add_chain(const Contender& contender, const ChainRun& run);
  // add_romix: the report's iteration count of ROMix calls alone.
  void add_romix(const RomixAlone& romix, Span span) {
    romixes_[romix.name].add(span, iterations_);
  }
  // add_floor: one floor run of the report's iteration count's worth of
  // cores.
  void add_floor(const std::string& name, uint32_t final_word, Span span);
  // program: the native program's runs; windows_program: the Windows
  // program's, under wine.
  ProgramSamples& program() { return program_; }
  ProgramSamples& windows_program() { return windows_program_; }

  void print(const std::vector<Contender>& contenders, const std::vector<RomixAlone>& romixes,
             const std::vector<Floor>& floors) const;

 private:
  double chain_cpu(const std::string& name) const;
  double floor_cpu(const std::string& name) const;
  void print_program(const std::string& name, const ProgramSamples& program, double floor_ms,
                     double fastest_peer_ms) const;
  void print_targets(const std::vector<Contender>& contenders,
                     const std::vector<RomixAlone>& romixes) const;
  void print_windows_targets() const;

  uint32_t iterations_;
  uint32_t rounds_;
  std::map<std::string, Samples> chains_;
  std::map<std::string, Samples> romixes_;
  std::map<std::string, Samples> floors_;
  uint32_t floor_words_ = 0;  // keeps the floors' work observable
  ProgramSamples program_;
  ProgramSamples windows_program_;
};

#endif  // VARDHASH_BENCH_COMPARE_REPORT_H
