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
  // add_program: a run of the program with a short and one with a long
  // count, extra iterations apart.
  void add_program(const ProgramRun& short_run, const ProgramRun& long_run, uint32_t extra);

  // set_program_peak: the program's peak resident memory, read from a run
  // spawned while this process's own peak was spawner_kib.
  void set_program_peak(long program_kib, long spawner_kib) {
    program_max_rss_kib_ = program_kib;
    spawner_max_rss_kib_ = spawner_kib;
  }

  void print(const std::vector<Contender>& contenders, const std::vector<RomixAlone>& romixes,
             const std::vector<Floor>& floors) const;

 private:
  double chain_cpu(const std::string& name) const;
  double floor_cpu(const std::string& name) const;
  Figures program_iteration() const;
  Figures program_startup() const;
  void print_program(double floor_ms, double fastest_peer_ms) const;
  void print_targets(const std::vector<Contender>& contenders,
                     const std::vector<RomixAlone>& romixes) const;

  uint32_t iterations_;
  uint32_t rounds_;
  std::map<std::string, Samples> chains_;
  std::map<std::string, Samples> romixes_;
  std::map<std::string, Samples> floors_;
  uint32_t floor_words_ = 0;  // keeps the floors' work observable
  Samples program_short_;
  Samples program_long_;
  uint32_t program_extra_ = 1;
  std::vector<double> program_faults_per_iteration_;
  long program_max_rss_kib_ = 0;
  long spawner_max_rss_kib_ = 0;
  bool program_failed_ = false;
};

#endif  // VARDHASH_BENCH_COMPARE_REPORT_H
