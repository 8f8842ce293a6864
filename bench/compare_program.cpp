/*
 * Runs the program as a child with its standard output on a pipe, reads the whole report, then
 * reaps the child with wait4 to get the kernel's user and system time, minor faults and peak
 * resident set. Wall time runs on the monotonic clock from just before the spawn to just after the
 * reap, so it includes process start-up and exit. The key is cut from the captured report.
 */
#include "bench/compare_program.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

double timeval_ms(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The report line that carries the key: "Output Key: " and 64 digits.
std::string key_of_report(const std::string& report) {
  static const std::string kLabel = "Output Key: ";
  const size_t at = report.find(kLabel);
  // Empty when the label is absent or fewer than 64 characters follow it, so a cut-off report
  // gives no key rather than a short one.
  if (at == std::string::npos || report.size() < at + kLabel.size() + 64) return "";
  return report.substr(at + kLabel.size(), 64);
}

std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<size_t>(n));
  return text;
}

}  // namespace

long own_peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

ProgramRun run_program(const ProgramCommand& command, const std::string& password, uint32_t K) {
  ProgramRun run;
  int out_pipe[2];
  if (pipe(out_pipe) != 0) return run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  // The child keeps the write end only as its stdout; without these closes a stray write end would
  // stay open and the parent's read would not see end of file.
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[1]);

  std::vector<std::string> words = command;
  words.push_back(password);
  words.push_back(std::to_string(K) + "i");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const double wall_start = clock_ms(CLOCK_MONOTONIC);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its own write end before reading, for the same reason: read_all returns only
  // once every write end is closed.
  close(out_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    return run;
  }
  const std::string report = read_all(out_pipe[0]);
  close(out_pipe[0]);

  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.span.wall_ms = clock_ms(CLOCK_MONOTONIC) - wall_start;
  run.span.cpu_ms = timeval_ms(usage.ru_utime) + timeval_ms(usage.ru_stime);
  run.minor_faults = usage.ru_minflt;
  run.max_rss_kib = usage.ru_maxrss;
  run.key = key_of_report(report);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}
