// compare_scrypt: this engine against the best scrypt implementations at
// hand, on the program's own chain (N = 512, r = 256, p = 1), in one run.
//
//   compare_scrypt [--iterations K] [--rounds R] [--program-iterations P]
//                  [--windows EXE] [PROGRAM]
//
// The contenders are this engine on each of its routines, the peer
// libraries, and the library as its users link it (libvardhash.so.1), whose
// one vardhash_derive call makes a whole chain; its self-test, which a
// process pays once, is timed alone before anything else derives.
// Every contender first derives the same chain once and must give the same
// key (the program's report too, when PROGRAM, the path of the built
// vardhash, is given, and the Windows program's, when EXE, the path of a
// built vardhash.exe, is given); then the contenders, the floors of the
// ROMix routines and the program runs take turns over R rounds, each round
// in a rotated order, and the table shows each one's least and median time
// per iteration, with ratios on the least (see bench/compare_report.h).
// The programs run 1 and 1 + P iterations (P is K unless given): their
// start-up, under wine a few hundred milliseconds that vary from run to
// run, falls out of the difference, and a larger P makes what remains of
// its variation smaller per iteration. EXE runs under the wine loader named
// by WINELOADER, or Debian's /usr/lib/wine/wine64, with WINEDEBUG=-all
// unless WINEDEBUG is set (and in WINEPREFIX's prefix, as wine does). Exit
// code 0 when every key agreed, 1 when one did not, 2 for a bad command
// line.
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/compare_chain.h"
#include "bench/compare_clock.h"
#include "bench/compare_engine.h"
#include "bench/compare_floor.h"
#include "bench/compare_library.h"
#include "bench/compare_program.h"
#include "bench/compare_report.h"
#include "bench/compare_romix.h"

namespace {

struct Options {
  uint32_t iterations = 4;
  uint32_t rounds = 7;
  uint32_t program_iterations = 0;  // 0: as many as iterations
  std::string program;
  std::string windows_program;
};

bool parse_count(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || parsed == 0 || parsed > 10000) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--iterations" && i + 1 < argc) {
      if (!parse_count(argv[++i], options.iterations)) return false;
    } else if (arg == "--rounds" && i + 1 < argc) {
      if (!parse_count(argv[++i], options.rounds)) return false;
    } else if (arg == "--program-iterations" && i + 1 < argc) {
      if (!parse_count(argv[++i], options.program_iterations)) return false;
    } else if (arg == "--windows" && i + 1 < argc) {
      options.windows_program = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.program.empty()) {
      options.program = arg;
    } else {
      return false;
    }
  }
  if (options.program_iterations == 0) options.program_iterations = options.iterations;
  return true;
}

// The built programs compare_scrypt times: the native one and the Windows
// one under wine, each given or not.
struct Programs {
  ProgramCommand native;
  ProgramCommand windows;
};

Programs programs_of(const Options& options) {
  Programs programs;
  if (!options.program.empty()) programs.native = {options.program};
  if (!options.windows_program.empty()) {
    const char* loader = std::getenv("WINELOADER");
    programs.windows = {loader != nullptr ? loader : "/usr/lib/wine/wine64",
                        options.windows_program};
    setenv("WINEDEBUG", "-all", 0);  // wine's diagnostics cost time and clutter the output
  }
  return programs;
}

// Every contender's key for a short chain, and the program's, must agree.
bool keys_agree(const std::vector<Contender>& contenders, const Programs& programs) {
  constexpr uint32_t kCheckLinks = 2;
  bool agree = true;
  std::string expected;
  for (const Contender& contender : contenders) {
    const ChainRun run = run_chain(contender, kCheckLinks);
    const std::string key = run.ok ? hex(run.key) : "(failed)";
    if (expected.empty()) expected = key;
    std::printf("  %-34s %s\n", contender.name.c_str(), key.c_str());
    agree = agree && run.ok && key == expected;
  }
  const std::pair<const char*, const ProgramCommand*> runs[] = {
      {"vardhash (program)", &programs.native}, {"vardhash.exe (under wine)", &programs.windows}};
  for (const auto& [name, command] : runs) {
    if (command->empty()) continue;
    const ProgramRun run = run_program(*command, std::string(kChainPassword), kCheckLinks);
    std::printf("  %-34s %s\n", name, run.ok ? run.key.c_str() : "(failed)");
    agree = agree && run.ok && run.key == expected;
  }
  return agree;
}

// pin_to_this_cpu: keeps this process, and every program run it spawns,
// on the processor it is running on now. Left free, the spawned program
// may run on another processor, with other caches and other work beside
// it, so that the same code times differently in the program and in this
// process, and differently from run to run; on one processor both are
// measured alike. Returns the processor's number, or -1 when it could not
// pin.
int pin_to_this_cpu() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return -1;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<size_t>(cpu), &one);
  return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

// One timed item of a round: its name and what runs it.
struct Item {
  std::string name;
  std::function<void()> run;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: compare_scrypt [--iterations K] [--rounds R] [--program-iterations P]\n"
                 "                      [--windows EXE] [PROGRAM]\n");
    return 2;
  }

  const int cpu = pin_to_this_cpu();
  if (cpu >= 0)
    std::printf("Pinned to processor %d, with the program runs it spawns.\n\n", cpu);
  else
    std::printf("Not pinned to one processor: figures may vary more.\n\n");

  std::vector<Contender> contenders = engine_contenders();
  for (Contender& peer : peer_contenders()) contenders.push_back(std::move(peer));
  // The library runs the routine the engine selects, listed first.
  contenders.push_back(library_contender());
  const std::vector<Floor> floors = floors_here();
  Report report(options.iterations, options.rounds);
  const Programs programs = programs_of(options);
  const std::string password(kChainPassword);
  // The programs run with two counts; the difference of their times is the
  // time of the extra iterations alone, without the start-up.
  const uint32_t short_count = 1, long_count = 1 + options.program_iterations;

  // The kernel credits a child with the peak resident memory of the process
  // it was spawned from, so the programs' peaks are read from runs spawned
  // now, while this process is still small (before any derivation).
  const std::pair<const ProgramCommand*, ProgramSamples*> timed_programs[] = {
      {&programs.native, &report.program()}, {&programs.windows, &report.windows_program()}};
  for (const auto& [command, samples] : timed_programs)
    if (!command->empty())
      samples->set_peaks(run_program(*command, password, short_count),
                         run_program(*command, password, long_count), own_peak_rss_kib());

  bool self_test_passed = false;
  const Span self_test = library_first_use(&self_test_passed);
  std::printf("libvardhash %s: self-test on first use %s, %.2f ms processor time\n\n",
              library_version(), self_test_passed ? "passed" : "FAILED", self_test.cpu_ms);

  std::printf("Keys of a chain of 2 iterations (password \"%s\", no salt):\n", password.c_str());
  if (!keys_agree(contenders, programs)) {
    std::printf("KEYS DIFFER: no timing is worth reading.\n");
    return 1;
  }

  std::vector<Item> items;
  for (const Contender& contender : contenders)
    items.push_back({contender.name, [&, c = &contender] {
                       report.add_chain(*c, run_chain(*c, options.iterations));
                     }});
  const std::vector<RomixAlone> romixes = romix_routines_alone();
  for (const RomixAlone& romix : romixes)
    items.push_back({romix.name, [&, m = &romix] {
                       const Stopwatch watch;
                       run_romix_alone(m->romix, options.iterations);
                       report.add_romix(*m, watch.elapsed());
                     }});
  // A floor runs as many iterations' cores as a chain or a ROMix item
  // runs iterations: on a shared machine the chance that a measurement is
  // slowed by other work grows with its length, so every ratio is formed
  // between spans of the same length.
  for (const Floor& floor : floors)
    items.push_back({floor.name, [&, f = &floor] {
                       const Stopwatch watch;
                       const uint32_t word = f->run(kCoresPerIteration * options.iterations);
                       report.add_floor(f->name, word, watch.elapsed());
                     }});
  for (const auto& [command, samples] : timed_programs)
    if (!command->empty())
      items.push_back({command->back(), [&, c = command, s = samples] {
                         s->add(run_program(*c, password, short_count),
                                run_program(*c, password, long_count), long_count - short_count);
                       }});

  for (uint32_t round = 0; round < options.rounds; ++round)
    for (size_t k = 0; k < items.size(); ++k) items[(round + k) % items.size()].run();

  report.print(contenders, romixes, floors);
  return 0;
}
