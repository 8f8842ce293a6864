// The run sequence over the recording platform: which steps run, what they
// write, and the exit code. The derivation's own lines are its tests' care.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "front_end_state.h"
#include "program/program_main.h"
#include "recording_platform.h"
#include "usage_text.h"

namespace {

const char CalibrationFailed[] = "KVD: Unable to calibrate high-resolution timer.\r\n";
const char Prompt[] = "\r\n ... press ENTER to exit.\r\n";
const char SelfTestFailed[] = "\r\nVardhash ERROR!: Vardhash self-test verifiction FAILED!!\r\n";

// An engine that gives zeros whatever it is asked, at no cost.
int wrong_engine_calls = 0;
ScryptStatus WrongEngine(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t,
                         uint32_t, uint8_t* out, uint32_t out_len) {
  ++wrong_engine_calls;
  std::fill(out, out + out_len, uint8_t{0});
  return ScryptStatus::Ok;
}

class ProgramMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
    // A counter that moves ten seconds a read ends any timed run quickly.
    test_platform::SetCounter([ticks = uint64_t{0}]() mutable {
      return ticks += 10000000000u;
    });
  }
  std::optional<uint32_t> Run(const char* raw) {
    test_platform::SetCommandLine(raw);
    return test_platform::ExitCodeOf([] { ProgramMain(); });
  }
  std::optional<uint32_t> RunOnWrongEngine(const char* raw) {
    test_platform::SetCommandLine(raw);
    wrong_engine_calls = 0;
    return test_platform::ExitCodeOf([] { ProgramMainWith(WrongEngine); });
  }
};

TEST_F(ProgramMainTest, AWrongEngineStopsTheRunBeforeTheCommandLineIsRead) {
  // Whatever the line holds, nothing of it shows: no usage text for an
  // empty one, no report for a valid one, no message for an invalid one.
  for (const char* raw : {"vardhash", "vardhash 1i", "vardhash a b"}) {
    SetUp();
    EXPECT_EQ(RunOnWrongEngine(raw), 1u) << raw;
    EXPECT_EQ(test_platform::Output(), SelfTestFailed) << raw;
    EXPECT_EQ(test_platform::ConsoleReads(), 0) << raw;
    EXPECT_EQ(wrong_engine_calls, 1) << raw << ": the first wrong answer ends the run";
  }
}

TEST_F(ProgramMainTest, SetsTheConsoleTitleOnce) {
  Run("vardhash a b");
  EXPECT_EQ(test_platform::Title(),
            "\"Vardhash\" - Brisel's password based key derivation function.");
  EXPECT_EQ(test_platform::TitleSets(), 1);
}

TEST_F(ProgramMainTest, AnUnusableCounterEndsTheRunWithCodeZero) {
  // The command line is not even looked at: an invalid one ends with 0 too.
  for (const uint64_t frequency : {uint64_t{0}, uint64_t{499}}) {
    for (const char* raw : {"vardhash \"open", "vardhash", "vardhash 1i"}) {
      SetUp();
      test_platform::SetCounterFrequency(frequency);
      EXPECT_EQ(Run(raw), 0u) << raw;
      EXPECT_EQ(test_platform::Output(), CalibrationFailed) << raw;
      EXPECT_EQ(test_platform::ConsoleReads(), 0) << raw;
    }
  }
}

TEST_F(ProgramMainTest, ACommandLineErrorWritesOnlyItsMessage) {
  EXPECT_EQ(Run("vardhash a b"), 1u);
  EXPECT_EQ(test_platform::Output(),
            "\r\nVardhash Error: Only ONE password string may be provided.\r\n");
  EXPECT_EQ(test_platform::ConsoleReads(), 0);
}

TEST_F(ProgramMainTest, WithoutParametersUsageComesFirstAndThePromptLast) {
  EXPECT_EQ(Run("vardhash"), 0u);
  const std::string& out = test_platform::Output();
  const std::string usage(reinterpret_cast<const char*>(resources::UsageText),
                          resources::UsageTextLength);
  ASSERT_GE(out.size(), usage.size() + sizeof Prompt - 1);
  EXPECT_EQ(out.substr(0, usage.size()), usage);
  EXPECT_EQ(out.substr(out.size() - (sizeof Prompt - 1)), Prompt);
  EXPECT_EQ(test_platform::ConsoleReads(), 1);
  EXPECT_EQ(test_platform::ForeignWrites(), 0);
}

TEST_F(ProgramMainTest, AnyParameterMeansNoUsageAndNoPrompt) {
  for (const char* raw : {"vardhash 1i", "vardhash \"\" 1i"}) {
    SetUp();
    EXPECT_EQ(Run(raw), 0u) << raw;
    const std::string& out = test_platform::Output();
    EXPECT_EQ(out.find("Usage:"), std::string::npos) << raw;
    EXPECT_EQ(out.find("press ENTER"), std::string::npos) << raw;
    EXPECT_EQ(test_platform::ConsoleReads(), 0) << raw;
  }
}

}  // namespace
