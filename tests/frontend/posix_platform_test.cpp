// The POSIX platform layer itself, on real descriptors: complete writes,
// no death by SIGPIPE, silence towards pipes, the rebuilt command line.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"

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
  RedirectedFd out(STDOUT_FILENO);
  std::string received;
  std::thread reader([&] { received = DrainAll(out.ReadEnd()); });
  platform::WriteBytes(platform::StandardOutput(), block.data(),
                       static_cast<uint32_t>(block.size()));
  out.Restore();
  out.CloseEnd(1);
  reader.join();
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

TEST(PosixPlatform, CommandLineIsRebuiltFromTheRememberedArguments) {
  char a0[] = "/opt/my tools/vardhash", a1[] = "pass word", a2[] = "5s";
  char* carried[] = {a0, a1, a2, nullptr};
  platform::RememberArguments(3, carried);
  ASSERT_NE(platform::CommandLine(), nullptr);
  EXPECT_STREQ(platform::CommandLine(), "\"/opt/my tools/vardhash\" \"pass word\" 5s");

  char bad[] = "both \" and '";
  char* uncarried[] = {a0, bad, nullptr};
  platform::RememberArguments(2, uncarried);
  EXPECT_EQ(platform::CommandLine(), nullptr);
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
