#include "scrypt/select_romix.h"

#include "scrypt/romix_portable.h"

// The portable routine runs everywhere; it is the one routine so far.
RomixRoutine select_romix() { return romix_portable; }
