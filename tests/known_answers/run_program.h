// Runs a built program with an exact argument vector, without a shell, and
// collects what it writes to standard output.
#ifndef VARDHASH_TESTS_KNOWN_ANSWERS_RUN_PROGRAM_H
#define VARDHASH_TESTS_KNOWN_ANSWERS_RUN_PROGRAM_H

#include <string>
#include <vector>

namespace known_answers {

struct ProgramRun {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string output;  // standard output, byte for byte
  std::string failure; // why the program could not be started, else empty
};

// Starts path with argv (argv[0] included, every element passed as its exact
// bytes), standard input from /dev/null and standard error inherited, and
// waits for it to end.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& argv);

}  // namespace known_answers

#endif  // VARDHASH_TESTS_KNOWN_ANSWERS_RUN_PROGRAM_H
