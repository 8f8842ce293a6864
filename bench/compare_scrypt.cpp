// compare_scrypt: this engine against the best scrypt implementations at
// hand, on the program's own chain (N = 512, r = 256, p = 1), in one run.
//
//   compare_scrypt [--iterations K] [--rounds R] [PROGRAM]
//
// Every contender first derives the same chain once and must give the same
// key (the program's report too, when PROGRAM, the path of the built
// vardhash, is given); then the contenders, the floors of the ROMix
// routines and the program runs take turns over R rounds, each round in a
// rotated order, and the table shows each one's least and median time per
// iteration, with ratios on the least (see bench/compare_report.h). Exit
// code 0 when every key agreed, 1 when one did not, 2 for a bad command
// line.
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/compare_chain.h"
#include "bench/compare_clock.h"
#include "bench/compare_engine.h"
#include "bench/compare_floor.h"
#include "bench/compare_program.h"
#include "bench/compare_report.h"
#include "bench/compare_romix.h"

namespace {

struct Options {
  uint32_t iterations = 4;
  uint32_t rounds = 7;
  std::string program;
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
    } else if (!arg.empty() && arg[0] != '-' && options.program.empty()) {
      options.program = arg;
    } else {
      return false;
    }
  }
  return true;
}

// Every contender's key for a short chain, and the program's, must agree.
bool keys_agree(const std::vector<Contender>& contenders, const Options& options) {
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
  if (!options.program.empty()) {
    const ProgramRun run = run_program(options.program, std::string(kChainPassword), kCheckLinks);
    std::printf("  %-34s %s\n", "vardhash (program)", run.ok ? run.key.c_str() : "(failed)");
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
    std::fprintf(stderr, "usage: compare_scrypt [--iterations K] [--rounds R] [PROGRAM]\n");
    return 2;
  }

  const int cpu = pin_to_this_cpu();
  if (cpu >= 0)
    std::printf("Pinned to processor %d, with the program runs it spawns.\n\n", cpu);
  else
    std::printf("Not pinned to one processor: figures may vary more.\n\n");

  std::vector<Contender> contenders = engine_contenders();
  for (Contender& peer : peer_contenders()) contenders.push_back(std::move(peer));
  const std::vector<Floor> floors = floors_here();
  Report report(options.iterations, options.rounds);

  // The kernel credits a child with the peak resident memory of the process
  // it was spawned from, so the program's peak is read from a run spawned
  // now, while this process is still small (before any derivation).
  if (!options.program.empty()) {
    const ProgramRun probe = run_program(options.program, std::string(kChainPassword),
                                         1 + options.iterations);
    report.set_program_peak(probe.max_rss_kib, own_peak_rss_kib());
  }

  std::printf("Keys of a chain of 2 iterations (password \"%s\", no salt):\n",
              std::string(kChainPassword).c_str());
  if (!keys_agree(contenders, options)) {
    std::printf("KEYS DIFFER: no timing is worth reading.\n");
    return 1;
  }

  // The program runs with two counts; the difference of their times is the
  // time of the extra iterations alone, without the start-up.
  const uint32_t short_count = 1, long_count = 1 + options.iterations;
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
  if (!options.program.empty())
    items.push_back({"program", [&] {
                       const std::string password(kChainPassword);
                       report.add_program(run_program(options.program, password, short_count),
                                          run_program(options.program, password, long_count),
                                          long_count - short_count);
                     }});

  for (uint32_t round = 0; round < options.rounds; ++round)
    for (size_t k = 0; k < items.size(); ++k) items[(round + k) % items.size()].run();

  report.print(contenders, romixes, floors);
  return 0;
}
