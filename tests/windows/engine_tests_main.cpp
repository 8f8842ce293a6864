// The entry point of the engine's unit tests as a Windows program
// (engine_tests.exe), in place of GoogleTest's own main.
//
// GoogleTest's result printers hand every test-part result, each skip and
// each failure, to OutputDebugStringA as well as to standard output. That
// call raises an exception for a debugger, which wine's own handler catches
// and unwinds. Under the 32-bit wine on qemu-i386, where these tests run,
// the thread comes back from that exception with another thread's
// information block (wine's trace names another thread, whose exception
// list is empty), and wine's unwinding code faults on it: the test program
// dies with its first skip or failure, on any processor model. So the
// printer is wrapped in one that prints those results itself, to standard
// output only, and forwards every other event unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ::testing::TestEventListener;

class PrinterWithoutDebugOutput : public TestEventListener {
 public:
  explicit PrinterWithoutDebugOutput(TestEventListener* printer) : printer_(printer) {}
  ~PrinterWithoutDebugOutput() override { delete printer_; }
  PrinterWithoutDebugOutput(const PrinterWithoutDebugOutput&) = delete;
  PrinterWithoutDebugOutput& operator=(const PrinterWithoutDebugOutput&) = delete;

  // What GoogleTest's printers write for a result, minus the debugger's copy.
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.type() == ::testing::TestPartResult::kSuccess) return;
    const char* file = result.file_name() != nullptr ? result.file_name() : "unknown file";
    std::printf("%s(%d): %s\n%s\n", file, result.line_number(),
                result.skipped() ? "Skipped" : "error: Failure", result.message());
    std::fflush(stdout);
  }

  void OnTestProgramStart(const ::testing::UnitTest& test) override {
    printer_->OnTestProgramStart(test);
  }
  void OnTestIterationStart(const ::testing::UnitTest& test, int iteration) override {
    printer_->OnTestIterationStart(test, iteration);
  }
  void OnEnvironmentsSetUpStart(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsSetUpStart(test);
  }
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsSetUpEnd(test);
  }
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
    printer_->OnTestSuiteStart(suite);
  }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
  void OnTestCaseStart(const ::testing::TestCase& suite) override {
    printer_->OnTestCaseStart(suite);
  }
#endif
  void OnTestStart(const ::testing::TestInfo& info) override { printer_->OnTestStart(info); }
  void OnTestDisabled(const ::testing::TestInfo& info) override {
    printer_->OnTestDisabled(info);
  }
  void OnTestEnd(const ::testing::TestInfo& info) override { printer_->OnTestEnd(info); }
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
    printer_->OnTestSuiteEnd(suite);
  }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
  void OnTestCaseEnd(const ::testing::TestCase& suite) override {
    printer_->OnTestCaseEnd(suite);
  }
#endif
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsTearDownStart(test);
  }
  void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsTearDownEnd(test);
  }
  void OnTestIterationEnd(const ::testing::UnitTest& test, int iteration) override {
    printer_->OnTestIterationEnd(test, iteration);
  }
  void OnTestProgramEnd(const ::testing::UnitTest& test) override {
    printer_->OnTestProgramEnd(test);
  }

 private:
  TestEventListener* printer_;
};

}  // namespace

int main(int argc, char** argv) {
  // Every run names the ROMix its emulated processor must get. Without the
  // name the test of the selection skips itself, so a run whose environment
  // was lost on the way (the processor model travels with it) would pass.
  if (std::getenv("VARDHASH_EXPECT_ROMIX") == nullptr) {
    std::fprintf(stderr, "engine_tests: VARDHASH_EXPECT_ROMIX (portable or vector) is not set\n");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  // The printer the flags chose (--gtest_brief picks the brief one).
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  TestEventListener* printer = listeners.Release(listeners.default_result_printer());
  if (printer != nullptr) listeners.Append(new PrinterWithoutDebugOutput(printer));
  return RUN_ALL_TESTS();
}
