// The start-up self-test: silent on the real engine, and on a wrong one
// exactly its message, exit code 1, and no second run after a failed first.
#include <gtest/gtest.h>

#include "derive/self_test.h"
#include "front_end_state.h"
#include "recording_platform.h"

namespace {

int engine_calls = 0;
int wrong_call = 0;     // which call (from 1) gives a wrong byte; 0 for none
uint32_t wrong_byte = 0;

ScryptStatus FaultyEngine(const uint8_t* password, uint32_t password_len, const uint8_t* salt,
                          uint32_t salt_len, uint32_t N, uint32_t r, uint32_t p, uint8_t* out,
                          uint32_t out_len) {
  const ScryptStatus status =
      scrypt_try_derive(password, password_len, salt, salt_len, N, r, p, out, out_len);
  if (++engine_calls == wrong_call) out[wrong_byte] ^= 0x01;
  return status;
}

class SelfTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
    TakeHandles();
    engine_calls = 0;
    wrong_call = 0;
  }
};

TEST_F(SelfTestTest, TheRealEngineWritesNothingAndGoesOn) {
  EXPECT_EQ(test_platform::ExitCodeOf([] { RunSelfTest(); }), std::nullopt);
  EXPECT_EQ(test_platform::Output(), "");
}

TEST_F(SelfTestTest, AnySingleWrongByteStopsTheProgram) {
  struct Fault {
    int call;
    uint32_t byte;
    int calls_made;
  };
  for (const Fault fault : {Fault{1, 0, 1}, Fault{1, 63, 1}, Fault{2, 0, 2}, Fault{2, 31, 2}}) {
    SetUp();
    wrong_call = fault.call;
    wrong_byte = fault.byte;
    EXPECT_EQ(test_platform::ExitCodeOf([] { RunSelfTestWith(FaultyEngine); }), 1u);
    EXPECT_EQ(test_platform::Output(),
              "\r\nVardhash ERROR!: Vardhash self-test verifiction FAILED!!\r\n");
    // A fault in the first run stops the program before the second.
    EXPECT_EQ(engine_calls, fault.calls_made) << "fault in call " << fault.call;
  }
}

}  // namespace
