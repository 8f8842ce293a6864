#include "program/program_main.h"

#include "derive/iterated_derivation.h"
#include "derive/self_test.h"
#include "frontend/command_line.h"
#include "frontend/console_output.h"
#include "frontend/front_end_secrets.h"
#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "frontend/timer.h"
#include "core/leftover_scrub.h"
#include "platform/platform.h"

namespace {
constexpr char ConsoleTitle[] =
    "\"Vardhash\" - Brisel's password based key derivation function.";
constexpr char CalibrationFailedMessage[] =
    "KVD: Unable to calibrate high-resolution timer.\r\n";
}  // namespace

void ProgramMainWith(ScryptFunction derive) {
  ModuleHandle = platform::OwnModule();
  platform::SetConsoleTitle(ConsoleTitle);
  OutputHandle = platform::StandardOutput();
  InputHandle = platform::StandardInput();

  // A counter too slow to time the derivation ends the run before any work,
  // with the exit code of a normal end.
  if (CalibrateTimer() == 0) {
    WriteText(CalibrationFailedMessage);
    platform::ExitProcess(0);
  }
  // The engine is checked before the command line is even looked at.
  RunSelfTestWith(derive);
  ParseCommandLine();
  RunDerivationWith(derive);
  // Nothing of the password or the key is left in the process from here
  // on: neither in the front end's buffers, nor on the stack below this
  // frame, where the engine's frames were, nor in the vector registers. A
  // run without parameters then waits for ENTER.
  const bool no_parameters = Settings.Flags == 0;
  WipeFrontEndSecrets();
  scrub_leftovers();
  if (no_parameters) WaitForEnter();
  platform::ExitProcess(0);
}

void ProgramMain() { ProgramMainWith(scrypt_try_derive); }
