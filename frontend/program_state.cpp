// The front end's process-wide storage, one definition each.
#include "frontend/program_state.h"

#include "frontend/run_settings.h"
#include "frontend/timer.h"

platform::Handle ModuleHandle;
platform::Handle OutputHandle;
platform::Handle InputHandle;

char LineBuffer[LineBufferSize];
char TokenBuffer[TokenBufferSize];

RunSettings Settings;
TimerCalibration Calibration;
