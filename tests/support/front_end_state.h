// Puts the front end's process-wide state back to its start-of-process
// zeros, so each test sees a fresh process.
#ifndef VARDHASH_TESTS_SUPPORT_FRONT_END_STATE_H
#define VARDHASH_TESTS_SUPPORT_FRONT_END_STATE_H

#include <cstring>

#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "frontend/timer.h"
#include "platform/platform.h"

inline void ResetFrontEndState() {
  Settings = RunSettings{};
  Calibration = TimerCalibration{};
  std::memset(LineBuffer, 0, sizeof LineBuffer);
  std::memset(TokenBuffer, 0, sizeof TokenBuffer);
  ModuleHandle = nullptr;
  OutputHandle = nullptr;
  InputHandle = nullptr;
}

// As ProgramMain leaves the handles before it calibrates the timer.
inline void TakeHandles() {
  ModuleHandle = platform::OwnModule();
  OutputHandle = platform::StandardOutput();
  InputHandle = platform::StandardInput();
}

#endif  // VARDHASH_TESTS_SUPPORT_FRONT_END_STATE_H
