#include "derive/iterated_derivation.h"

// Placeholder until the derivation lands.
void RunDerivation() {}
