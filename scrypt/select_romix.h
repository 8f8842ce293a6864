// The choice of ROMix routine for one scrypt_derive call.
#ifndef VARDHASH_SCRYPT_SELECT_ROMIX_H
#define VARDHASH_SCRYPT_SELECT_ROMIX_H

#include "scrypt/romix.h"

// select_romix: the ROMix routine for this call. Nothing is cached: every
// call decides anew. All routines it can return give the same bytes.
RomixRoutine select_romix();

#endif  // VARDHASH_SCRYPT_SELECT_ROMIX_H
