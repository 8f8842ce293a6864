#include "bench/compare_report.h"

#include "bench/compare_engine.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// A table of 16 MiB spans 4,096 pages: a warm heap faults in far fewer
// than that per iteration.
constexpr double kWarmFaultsPerIteration = 64;
constexpr double kMaxRssMiB = 20;

void print_row(const std::string& name, Span span, double vs_peer, double vs_floor) {
  std::printf("  %-36s %8.2f %8.2f", name.c_str(), span.cpu_ms, span.wall_ms);
  if (vs_peer > 0) std::printf("  %6.2f", vs_peer); else std::printf("  %6s", "");
  if (vs_floor > 0) std::printf("  %6.3f", vs_floor);
  std::printf("\n");
}

void print_target(bool met, const char* text, double value) {
  std::printf("  [%s] %-58s %.3f\n", met ? "met " : "MISS", text, value);
}

double safe_ratio(double a, double b) { return b > 0 ? a / b : 0; }

// The floor of the routine the program runs: that of the engine contender
// listed first, the one select_romix picks.
std::string selected_floor(const std::vector<Contender>& contenders) {
  for (const Contender& c : contenders)
    if (c.kind == ContenderKind::Engine) return c.floor_name;
  return "";
}

}  // namespace

void Report::add_chain(const Contender& contender, const ChainRun& run) {
  chains_[contender.name].add(run.span, iterations_);
}

void Report::add_floor(const std::string& name, uint32_t final_word, Span span) {
  floor_words_ ^= final_word;
  floors_[name].add(span, 1);
}

void Report::add_program(const ProgramRun& short_run, const ProgramRun& long_run,
                         uint32_t extra) {
  if (!short_run.ok || !long_run.ok) {
    program_failed_ = true;
    return;
  }
  const Span iteration{(long_run.span.cpu_ms - short_run.span.cpu_ms) / extra,
                       (long_run.span.wall_ms - short_run.span.wall_ms) / extra};
  program_iteration_.add(iteration, 1);
  // The short run made one iteration: what remains is the start-up (and
  // the exit, which is short).
  program_startup_.add(Span{short_run.span.cpu_ms - iteration.cpu_ms,
                            short_run.span.wall_ms - iteration.wall_ms},
                       1);
  program_faults_per_iteration_.push_back(
      static_cast<double>(long_run.minor_faults - short_run.minor_faults) / extra);
}

double Report::cpu_median(const std::string& name) const {
  const auto found = chains_.find(name);
  return found == chains_.end() ? 0 : found->second.median_span().cpu_ms;
}

double Report::floor_median(const std::string& name) const {
  const auto found = floors_.find(name);
  return found == floors_.end() ? 0 : found->second.median_span().cpu_ms;
}

void Report::print(const std::vector<Contender>& contenders,
                   const std::vector<RomixAlone>& romixes,
                   const std::vector<Floor>& floors) const {
  double fastest_peer = std::numeric_limits<double>::max();
  for (const Contender& c : contenders)
    if (c.kind == ContenderKind::Peer) fastest_peer = std::min(fastest_peer, cpu_median(c.name));

  std::printf("\nscrypt N = 512, r = 256, p = 1: chains of %u iterations, %u rounds, medians\n",
              iterations_, rounds_);
  std::printf("(ms per iteration; ratios on processor time: / fastest peer, / own floor)\n");
  std::printf("  %-36s %8s %8s  %6s  %6s\n", "", "cpu ms", "wall ms", "/peer", "/floor");
  for (const Contender& c : contenders) {
    const Span span = chains_.at(c.name).median_span();
    print_row(c.name, span, safe_ratio(span.cpu_ms, fastest_peer),
              c.floor_name.empty() ? 0 : safe_ratio(span.cpu_ms, floor_median(c.floor_name)));
  }
  for (const RomixAlone& m : romixes) {
    const Span span = romixes_.at(m.name).median_span();
    print_row(m.name, span, 0, safe_ratio(span.cpu_ms, floor_median(m.floor_name)));
  }
  for (const Floor& f : floors) print_row("floor: " + f.name, floors_.at(f.name).median_span(), 0, 0);

  if (!program_iteration_.cpu_ms.empty() || program_failed_)
    print_program(floor_median(selected_floor(contenders)), fastest_peer);
  print_targets(contenders, romixes);
  std::printf("(floor check word %08x)\n", floor_words_);
}

void Report::print_program(double floor_ms, double fastest_peer_ms) const {
  if (program_failed_) {
    std::printf("\n  the program failed to run\n");
    return;
  }
  const Span iteration = program_iteration_.median_span();
  const Span startup = program_startup_.median_span();
  print_row("vardhash Ki, per iteration", iteration, safe_ratio(iteration.cpu_ms, fastest_peer_ms),
            safe_ratio(iteration.cpu_ms, floor_ms));
  std::printf("\n  program start-up to the first run: %.2f ms cpu (%.2f iterations), %.2f ms wall\n",
              startup.cpu_ms, safe_ratio(startup.cpu_ms, iteration.cpu_ms), startup.wall_ms);
  std::printf("  minor page faults per iteration:   %.1f\n", median(program_faults_per_iteration_));
  std::printf("  peak resident memory:              %.1f MiB (spawned while this process had %.1f)\n",
              static_cast<double>(program_max_rss_kib_) / 1024,
              static_cast<double>(spawner_max_rss_kib_) / 1024);
}

void Report::print_targets(const std::vector<Contender>& contenders,
                           const std::vector<RomixAlone>& romixes) const {
  std::printf("\nTargets (processor time):\n");
  for (const RomixAlone& m : romixes) {
    const double ratio =
        safe_ratio(romixes_.at(m.name).median_span().cpu_ms, floor_median(m.floor_name));
    print_target(ratio <= 1.10, (m.name + " within 1.10 of its floor").c_str(), ratio);
  }
  const double portable = cpu_median(kPortableName);
  if (portable > 0) {
    const double speedup = safe_ratio(cpu_median(kOpensslName), portable);
    print_target(speedup >= 1.3, "portable >= 1.3 x as fast as OpenSSL", speedup);
  }
  if (program_iteration_.cpu_ms.empty()) return;
  const double program = program_iteration_.median_span().cpu_ms;
  const double end_to_end = safe_ratio(program, floor_median(selected_floor(contenders)));
  print_target(end_to_end <= 1.10, "program per iteration within 1.10 of the selected floor",
               end_to_end);
  for (const char* peer : {kSodiumName, kScryptKdfName}) {
    const double speedup = safe_ratio(cpu_median(peer), program);
    print_target(speedup >= 1.5, (std::string("program >= 1.5 x as fast as ") + peer).c_str(),
                 speedup);
  }
  const double faults = median(program_faults_per_iteration_);
  print_target(faults < kWarmFaultsPerIteration, "minor faults per iteration (table kept warm)",
               faults);
  const double rss = static_cast<double>(program_max_rss_kib_) / 1024;
  print_target(rss <= kMaxRssMiB, "peak resident memory <= 20 MiB", rss);
  const double startup = safe_ratio(program_startup_.median_span().cpu_ms, program);
  print_target(startup <= 1.5, "start-up <= 1.5 iterations", startup);
}
