#ifndef VARDHASH_FRONTEND_PROGRAM_MAIN_H
#define VARDHASH_FRONTEND_PROGRAM_MAIN_H

// ProgramMain: the whole program as one fixed sequence; ends the process
// itself with exit code 0 or 1 and never returns.
[[noreturn]] void ProgramMain();

#endif  // VARDHASH_FRONTEND_PROGRAM_MAIN_H
