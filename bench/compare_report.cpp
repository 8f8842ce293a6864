/*
 * Gathers samples by name for chains, floors and program runs, then prints one table and a list of
 * met/MISS targets. Chain and floor samples are divided by the iteration count when added, so
 * every figure is milliseconds per iteration, and ratios use the least processor time. Program
 * runs come in short/long pairs whose difference gives per-iteration and start-up costs. print
 * looks names up with at(), which throws, so each contender, ROMix and floor it is given must
 * already have samples.
 */
#include "bench/compare_report.h"

#include "bench/compare_engine.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// A table of 16 MiB spans 4,096 pages: a warm heap faults in far fewer
// than that per iteration.
constexpr double kWarmFaultsPerIteration = 64;
// In MiB: the 16 MiB table leaves 4 MiB for the rest of the native program.
constexpr double kMaxRssMiB = 20;
// The Windows program under wine against the native one: as fast per
// iteration, and no memory kept beyond the one table.
constexpr double kWindowsIterationRatio = 1.05;
// In MiB, the most the Windows program's peak may grow from a 1-iteration run to the longer one.
constexpr double kMaxPeakGrowthMiB = 1;
// One library call of a whole chain against the program, per iteration,
// and against OpenSSL's scrypt.
constexpr double kLibraryIterationRatio = 1.02;
constexpr double kLibraryOverOpenssl = 1.35;

// 0 stands for no ratio: print_row leaves that column blank or off.
double safe_ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Columns: least processor ms, median processor ms, median wall ms, then /peer (blank when 0) and
// /floor (left off when 0, so the line ends early).
void print_row(const std::string& name, const Figures& figures, double vs_peer, double vs_floor) {
  std::printf("  %-36s %8.2f %8.2f %8.2f", name.c_str(), figures.least_cpu_ms,
              figures.median.cpu_ms, figures.median.wall_ms);
  if (vs_peer > 0) std::printf("  %6.2f", vs_peer); else std::printf("  %6s", "");
  if (vs_floor > 0) std::printf("  %6.3f", vs_floor);
  std::printf("\n");
}

void print_target(bool met, const char* text, double value) {
  std::printf("  [%s] %-58s %.3f\n", met ? "met " : "MISS", text, value);
}

// The floor of the routine the program runs: that of the engine contender
// listed first, the one select_romix picks.
std::string selected_floor(const std::vector<Contender>& contenders) {
  // The first Engine contender in the given order wins, so the selected routine must come before
  // the forced ones; the library, of kind Library, is passed over.
  for (const Contender& c : contenders)
    if (c.kind == ContenderKind::Engine) return c.floor_name;
  return "";
}

Figures figures_of(const Samples& samples) {
  return Figures{samples.least_span().cpu_ms, samples.median_span()};
}

Figures figures_in(const std::map<std::string, Samples>& items, const std::string& name) {
  const auto found = items.find(name);
  return found == items.end() ? Figures{} : figures_of(found->second);
}

}  // namespace

// A chain of K links is stored as one sample per iteration; each round adds another sample under
// the same name.
void Report::add_chain(const Contender& contender, const ChainRun& run) {
  chains_[contender.name].add(run.span, iterations_);
}

// Each floor's final word is folded into the printed check word, so every floor's result reaches
// the output.
void Report::add_floor(const std::string& name, uint32_t final_word, Span span) {
  floor_words_ ^= final_word;
  floors_[name].add(span, iterations_);
}

void ProgramSamples::add(const ProgramRun& short_run, const ProgramRun& long_run,
                         uint32_t extra) {
  // Either run failing marks the program failed for good, and the pair adds no samples.
  if (!short_run.ok || !long_run.ok) {
    failed_ = true;
    return;
  }
  extra_ = extra;
  short_.add(short_run.span, 1);
  long_.add(long_run.span, 1);
  // Start-up faults cancel in the difference: 5,000 against 4,900 faults with extra = 50 gives 2
  // per iteration.
  faults_per_iteration_.push_back(
      static_cast<double>(long_run.minor_faults - short_run.minor_faults) / extra);
}

// The long run less the short one, over the extra iterations, cancels start-up: least times of 300
// and 100 ms with extra = 40 give 5 ms per iteration.
Figures ProgramSamples::iteration() const {
  const Figures short_run = figures_of(short_), long_run = figures_of(long_);
  const double extra = extra_;
  return Figures{(long_run.least_cpu_ms - short_run.least_cpu_ms) / extra,
                 Span{(long_run.median.cpu_ms - short_run.median.cpu_ms) / extra,
                      (long_run.median.wall_ms - short_run.median.wall_ms) / extra}};
}

// The short run less one iteration is the start-up: 100 ms short at 5 ms per iteration leaves 95
// ms.
Figures ProgramSamples::startup() const {
  const Figures short_run = figures_of(short_), one = iteration();
  return Figures{short_run.least_cpu_ms - one.least_cpu_ms,
                 Span{short_run.median.cpu_ms - one.median.cpu_ms,
                      short_run.median.wall_ms - one.median.wall_ms}};
}

double Report::chain_cpu(const std::string& name) const {
  return figures_in(chains_, name).least_cpu_ms;
}

double Report::floor_cpu(const std::string& name) const {
  return figures_in(floors_, name).least_cpu_ms;
}

void Report::print(const std::vector<Contender>& contenders,
                   const std::vector<RomixAlone>& romixes,
                   const std::vector<Floor>& floors) const {
  // Starts at the largest double so that the first peer's time replaces it.
  double fastest_peer = std::numeric_limits<double>::max();
  for (const Contender& c : contenders)
    if (c.kind == ContenderKind::Peer) fastest_peer = std::min(fastest_peer, chain_cpu(c.name));

  std::printf("\nscrypt N = 512, r = 256, p = 1: chains of %u iterations, %u rounds\n",
              iterations_, rounds_);
  std::printf("(ms per iteration: least and median processor time, median wall-clock;\n"
              " ratios on the least processor time: / fastest peer, / own floor)\n");
  std::printf("  %-36s %8s %8s %8s  %6s  %6s\n", "", "least", "median", "wall", "/peer",
              "/floor");
  for (const Contender& c : contenders) {
    const Figures figures = figures_of(chains_.at(c.name));
    // Peers and the library carry no floor_name, so they get 0 and no /floor column.
    print_row(c.name, figures, safe_ratio(figures.least_cpu_ms, fastest_peer),
              c.floor_name.empty() ? 0 : safe_ratio(figures.least_cpu_ms, floor_cpu(c.floor_name)));
  }
  for (const RomixAlone& m : romixes) {
    const Figures figures = figures_of(romixes_.at(m.name));
    print_row(m.name, figures, 0, safe_ratio(figures.least_cpu_ms, floor_cpu(m.floor_name)));
  }
  for (const Floor& f : floors) print_row("floor: " + f.name, figures_of(floors_.at(f.name)), 0, 0);

  // The program runs the routine select_romix picks, so its iteration is rated against that
  // routine's floor.
  const double floor_ms = floor_cpu(selected_floor(contenders));
  if (program_.ran()) print_program("vardhash Ki", program_, floor_ms, fastest_peer);
  if (windows_program_.ran())
    print_program("wine vardhash.exe Ki", windows_program_, floor_ms, fastest_peer);
  print_targets(contenders, romixes);
  if (windows_program_.ran()) print_windows_targets();
  std::printf("(floor check word %08x)\n", floor_words_);
}

void Report::print_program(const std::string& name, const ProgramSamples& program,
                           double floor_ms, double fastest_peer_ms) const {
  if (program.failed()) {
    std::printf("\n  %s: the program failed to run\n", name.c_str());
    return;
  }
  const Figures iteration = program.iteration();
  const Figures startup = program.startup();
  print_row(name + ", per iteration", iteration,
            safe_ratio(iteration.least_cpu_ms, fastest_peer_ms),
            safe_ratio(iteration.least_cpu_ms, floor_ms));
  // Start-up in iterations as well: 95 ms at 5 ms per iteration reads 19.00.
  std::printf("    start-up to the first run: %.2f ms cpu (%.2f iterations), "
              "median %.2f ms cpu, %.2f ms wall\n",
              startup.least_cpu_ms, safe_ratio(startup.least_cpu_ms, iteration.least_cpu_ms),
              startup.median.cpu_ms, startup.median.wall_ms);
  std::printf("    minor page faults per iteration: %.1f\n", program.faults_per_iteration());
  std::printf("    peak resident memory: %.1f MiB, %+.2f MiB over a 1-iteration run "
              "(spawned while this process had %.1f)\n",
              program.peak_mib(), program.peak_growth_mib(), program.spawner_peak_mib());
}

void Report::print_targets(const std::vector<Contender>& contenders,
                           const std::vector<RomixAlone>& romixes) const {
  std::printf("\nTargets (least processor time):\n");
  for (const RomixAlone& m : romixes) {
    const double ratio =
        safe_ratio(figures_of(romixes_.at(m.name)).least_cpu_ms, floor_cpu(m.floor_name));
    print_target(ratio <= 1.10, (m.name + " within 1.10 of its floor").c_str(), ratio);
  }
  const double portable = chain_cpu(kPortableName);
  if (portable > 0) {
    const double speedup = safe_ratio(chain_cpu(kOpensslName), portable);
    print_target(speedup >= 1.3, "portable >= 1.3 x as fast as OpenSSL", speedup);
  }
  // The library chooses its routine by measuring: as fast as the faster
  // of the engine's forms here, whichever the program's rule picks.
  for (const Contender& c : contenders)
    if (c.kind == ContenderKind::Library) {
      const double library = chain_cpu(c.name);
      const double speedup = safe_ratio(chain_cpu(kOpensslName), library);
      print_target(speedup >= kLibraryOverOpenssl, "library >= 1.35 x as fast as OpenSSL",
                   speedup);
      // The lowest positive least time over every Engine contender, selected and forced alike.
      double fastest_form = 0;
      for (const Contender& e : contenders)
        if (e.kind == ContenderKind::Engine && chain_cpu(e.name) > 0 &&
            (fastest_form == 0 || chain_cpu(e.name) < fastest_form))
          fastest_form = chain_cpu(e.name);
      const double ratio = safe_ratio(library, fastest_form);
      print_target(ratio <= kLibraryIterationRatio,
                   "library call within 1.02 of the engine's fastest form", ratio);
    }
  // The rest needs a native program run with no failed pair; otherwise only the ROMix, portable
  // and library targets print.
  if (!program_.ran() || program_.failed()) return;
  const double program = program_.iteration().least_cpu_ms;
  const double end_to_end = safe_ratio(program, floor_cpu(selected_floor(contenders)));
  print_target(end_to_end <= 1.10, "program per iteration within 1.10 of the selected floor",
               end_to_end);
  // Speedup is the peer's chain time per iteration over the program's, start-up excluded.
  for (const char* peer : {kSodiumName, kScryptKdfName}) {
    const double speedup = safe_ratio(chain_cpu(peer), program);
    print_target(speedup >= 1.5, (std::string("program >= 1.5 x as fast as ") + peer).c_str(),
                 speedup);
  }
  for (const Contender& c : contenders)
    if (c.kind == ContenderKind::Library) {
      const double ratio = safe_ratio(chain_cpu(c.name), program);
      print_target(ratio <= kLibraryIterationRatio,
                   "library call per iteration within 1.02 of the program's", ratio);
    }
  const double faults = program_.faults_per_iteration();
  print_target(faults < kWarmFaultsPerIteration, "minor faults per iteration (table kept warm)",
               faults);
  const double rss = program_.peak_mib();
  print_target(rss <= kMaxRssMiB, "peak resident memory <= 20 MiB", rss);
  // Start-up in iterations: 6 ms at 5 ms per iteration gives 1.2, which meets the 1.5 target.
  const double startup = safe_ratio(program_.startup().least_cpu_ms, program);
  print_target(startup <= 1.5, "start-up <= 1.5 iterations", startup);
}

void Report::print_windows_targets() const {
  // Both programs must have run with no failed pair; print calls this only when the Windows
  // program ran.
  if (windows_program_.failed() || !program_.ran() || program_.failed()) return;
  const double ratio = safe_ratio(windows_program_.iteration().least_cpu_ms,
                                  program_.iteration().least_cpu_ms);
  print_target(ratio <= kWindowsIterationRatio,
               "Windows program per iteration within 1.05 of the native one", ratio);
  const double faults = windows_program_.faults_per_iteration();
  print_target(faults < kWarmFaultsPerIteration, "Windows program minor faults per iteration",
               faults);
  const double growth = windows_program_.peak_growth_mib();
  print_target(growth <= kMaxPeakGrowthMiB,
               "Windows program peak memory over a 1-iteration run <= 1 MiB", growth);
}
