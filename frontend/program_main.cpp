#include "frontend/program_main.h"

#include "platform/platform.h"

// Placeholder until the front end lands.
void ProgramMain() { platform::ExitProcess(0); }
