/*
 * Starts a program with posix_spawn and an exact argument vector, with its standard output
 * redirected into a pipe and its standard input from /dev/null. The parent reads the pipe to
 * end-of-file, then reaps the child for its exit code. The parent must close its own write end
 * before reading, or the read would never see end-of-file.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace known_answers {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return text;
    }
  }
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A failed wait and a child ended by a signal both give -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& argv) {
  ProgramRun run;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    run.failure = std::string("pipe: ") + std::strerror(errno);
    return run;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  // After the dup2, the child drops both original pipe descriptors, so only its standard output
  // holds the write end.
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The write end is closed whether or not the spawn worked, so neither path leaves it open in the
  // parent.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    run.failure = "cannot start " + path + ": " + std::strerror(spawned);
    return run;
  }
  run.output = ReadAll(pipe_fds[0]);
  close(pipe_fds[0]);
  run.exit_code = WaitForExit(pid);
  return run;
}

}  // namespace known_answers
