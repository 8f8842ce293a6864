#ifndef VARDHASH_DERIVE_SELF_TEST_H
#define VARDHASH_DERIVE_SELF_TEST_H

// RunSelfTest: checks the scrypt engine against two known answers before
// the command line is read. Returns only when both match; otherwise writes
// its message to standard output and ends the process with exit code 1.
void RunSelfTest();

#endif  // VARDHASH_DERIVE_SELF_TEST_H
