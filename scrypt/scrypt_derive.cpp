#include "scrypt/scrypt.h"

// Placeholder until the engine lands.
void scrypt_derive(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint8_t*, uint32_t) {}
