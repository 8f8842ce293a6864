// The engine as the derivation calls it: scrypt_derive, or in the unit tests
// a stand-in with the same signature (a wrong engine, a run counter).
#ifndef VARDHASH_DERIVE_SCRYPT_FUNCTION_H
#define VARDHASH_DERIVE_SCRYPT_FUNCTION_H

#include "scrypt/scrypt.h"

using ScryptFunction = decltype(&scrypt_derive);

#endif  // VARDHASH_DERIVE_SCRYPT_FUNCTION_H
