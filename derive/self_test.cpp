#include "derive/self_test.h"

// Placeholder until the derivation lands.
void RunSelfTest() {}
