// The POSIX platform layer itself, on real descriptors: complete writes,
// no death by SIGPIPE, silence towards pipes, the rebuilt command line and
// the wiped arguments.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix_write.h"

namespace {

// Points a standard descriptor at the write or read end of a fresh pipe for
// the life of the object, and puts it back afterwards.
class RedirectedFd {
 public:
  explicit RedirectedFd(int fd) : fd_(fd), saved_(dup(fd)) {
    EXPECT_EQ(pipe(ends_), 0);
    dup2(fd == STDIN_FILENO ? ends_[0] : ends_[1], fd);
  }
  ~RedirectedFd() {
    dup2(saved_, fd_);
    close(saved_);
    CloseEnd(0);
    CloseEnd(1);
  }
  int ReadEnd() const { return ends_[0]; }
  void CloseEnd(int which) {
    if (ends_[which] >= 0) close(ends_[which]);
    ends_[which] = -1;
  }
  // Puts the standard descriptor back now, dropping the pipe's end there.
  void Restore() { dup2(saved_, fd_); }

 private:
  int fd_;
  int saved_;
  int ends_[2] = {-1, -1};
};

std::string DrainAll(int fd) {
  std::string all;
  char chunk[4096];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
    all.append(chunk, static_cast<size_t>(got));
  }
  return all;
}

TEST(PosixPlatform, WriteBytesDeliversBlocksLargerThanAPipeHolds) {
  std::string block(1 << 20, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 251);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // A child writes through its standard output while this process reads,
  // so the block has to pass the pipe in many pieces.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    platform::WriteBytes(platform::StandardOutput(), block.data(),
                         static_cast<uint32_t>(block.size()));
    _exit(0);
  }
  close(ends[1]);
  const std::string received = DrainAll(ends[0]);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(received == block) << "received " << received.size() << " bytes";
}

TEST(PosixPlatform, AWriteToAClosedPipeNeitherKillsNorReports) {
  char program[] = "vardhash";
  char* argv[] = {program, nullptr};
  platform::RememberArguments(1, argv);  // ignores SIGPIPE
  RedirectedFd out(STDOUT_FILENO);
  out.CloseEnd(0);
  platform::WriteBytes(platform::StandardOutput(), "lost\r\n", 6);
  SUCCEED();
}

TEST(PosixPlatform, NoTitleSequenceTowardsAPipe) {
  RedirectedFd out(STDOUT_FILENO);
  platform::SetConsoleTitle("\"Vardhash\" - title");
  out.Restore();
  out.CloseEnd(1);
  EXPECT_EQ(DrainAll(out.ReadEnd()), "");
}

TEST(PosixPlatform, ReadConsoleLineReturnsAtOnceWhenInputIsNoTerminal) {
  // The pipe's writer stays open: a read would block for ever.
  RedirectedFd in(STDIN_FILENO);
  char line[1024];
  platform::ReadConsoleLine(platform::StandardInput(), line, sizeof line);
  SUCCEED();
}

TEST(PosixPlatform, CommandLineIsRebuiltFromTheRememberedArgumentsThenWiped) {
  char a0[] = "/opt/my tools/vardhash", a1[] = "pass word", a2[] = "5s";
  char* argv[] = {a0, a1, a2, nullptr};
  platform::RememberArguments(3, argv);
  bool carried = false;
  EXPECT_STREQ(platform::CommandLine(&carried), "\"/opt/my tools/vardhash\" \"pass word\" 5s");
  EXPECT_TRUE(carried);
  EXPECT_STREQ(a0, "/opt/my tools/vardhash");
  EXPECT_EQ(std::string(a1, sizeof a1), std::string(sizeof a1, '\0'));
  EXPECT_EQ(std::string(a2, sizeof a2), std::string(sizeof a2, '\0'));
  // Asked again, the line is still the one rebuilt before the wipe.
  EXPECT_STREQ(platform::CommandLine(&carried), "\"/opt/my tools/vardhash\" \"pass word\" 5s");

  char bad[] = "both \" and '";
  char* uncarried[] = {a0, bad, nullptr};
  platform::RememberArguments(2, uncarried);
  EXPECT_STREQ(platform::CommandLine(&carried), "\"/opt/my tools/vardhash\" \"both \" and '\"");
  EXPECT_FALSE(carried);
}

// A descriptor that accepts nothing: every write returns 0 for a non-zero
// length. It gives up after many calls, so that a loop that never ends
// shows as a count instead of a hung test.
int zero_writes = 0;
ssize_t WriteNothing(int, const void*, size_t) {
  if (++zero_writes <= 1000) return 0;
  errno = EBADF;
  return -1;
}

TEST(PosixPlatform, AWriteThatAcceptsNothingEndsTheAttempt) {
  zero_writes = 0;
  platform::WriteAll(STDOUT_FILENO, "lost\r\n", 6, WriteNothing);
  EXPECT_EQ(zero_writes, 1);
}

TEST(PosixPlatform, LowerCaseFoldsAsciiLettersOnly) {
  char text[] = "ABCxyz09AF\xC4\xD6-Z";
  platform::LowerCase(text, 14);
  EXPECT_STREQ(text, "abcxyz09af\xC4\xD6-z");
  char partial[] = "ABCD";
  platform::LowerCase(partial, 2);
  EXPECT_STREQ(partial, "abCD");
}

TEST(PosixPlatform, FormatNoArgumentsCopiesTheText) {
  char out[256];
  platform::FormatNoArguments(out, "\r\n ... press ENTER to exit.\r\n");
  EXPECT_STREQ(out, "\r\n ... press ENTER to exit.\r\n");
}

TEST(PosixPlatform, CounterRunsInNanoseconds) {
  EXPECT_EQ(platform::CounterFrequency(), 1000000000u);
  const uint64_t first = platform::CounterNow();
  const uint64_t second = platform::CounterNow();
  EXPECT_GE(second, first);
}

TEST(PosixPlatform, UsageTextIsTheEmbeddedBlock) {
  const uint8_t* bytes = nullptr;
  uint32_t len = 0;
  platform::LoadUsageText(platform::OwnModule(), &bytes, &len);
  ASSERT_NE(bytes, nullptr);
  ASSERT_GT(len, 2u);
  EXPECT_EQ(std::memcmp(bytes + len - 2, "\r\n", 2), 0);
}

}  // namespace

#endif  // !defined(_WIN32)
