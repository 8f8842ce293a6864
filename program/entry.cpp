// The runtime's start-up code lands here; the program itself starts in
// ProgramMain, which ends the process and never returns.
#include "program/program_main.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::RememberArguments(argc, argv);
  ProgramMain();
}
