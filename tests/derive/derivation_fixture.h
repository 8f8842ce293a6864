// Runs the derivation over the recording platform from a raw command line,
// with a counter and an engine the test chooses, and reads the report back.
#ifndef VARDHASH_TESTS_DERIVE_DERIVATION_FIXTURE_H
#define VARDHASH_TESTS_DERIVE_DERIVATION_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derive/iterated_derivation.h"
#include "front_end_state.h"
#include "frontend/command_line.h"
#include "frontend/timer.h"
#include "recording_platform.h"

class DerivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
    TakeHandles();
  }

  // Parses raw, calibrates a counter of frequency ticks per second that
  // reads the queued values, and runs the derivation over derive. Returns
  // the report.
  std::string Report(const char* raw, ScryptFunction derive = scrypt_try_derive,
                     uint64_t frequency = 1000, std::vector<uint64_t> counter = {0}) {
    test_platform::SetCounterFrequency(frequency);
    EXPECT_NE(CalibrateTimer(), 0u);
    test_platform::SetCommandLine(raw);
    ParseCommandLine();
    test_platform::QueueCounterValues(std::move(counter));
    RunDerivationWith(derive);
    return test_platform::Output();
  }

  // The 64 hexadecimal digits after "Output Key: " in report.
  static std::string OutputKey(const std::string& report) {
    const std::string label = "Output Key: ";
    const auto at = report.find(label);
    if (at == std::string::npos) return "(no output key)";
    return report.substr(at + label.size(), 64);
  }
};

#endif  // VARDHASH_TESTS_DERIVE_DERIVATION_FIXTURE_H
