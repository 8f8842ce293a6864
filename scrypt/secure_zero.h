// The engine's memory wipe.
#ifndef VARDHASH_SCRYPT_SECURE_ZERO_H
#define VARDHASH_SCRYPT_SECURE_ZERO_H

#include <cstdint>

// secure_zero: sets len bytes at buf to zero (len 0 does nothing, and buf
// may then be null). The stores are followed by a compiler barrier that
// claims to read buf (compilers without one store through a volatile
// pointer instead), so an optimising build keeps them even when buf is
// never read again (a plain memset before a free or a return is a dead
// store that compilers remove).
//
// What it cannot do: it clears only this memory. Copies of the secret that
// the compiler kept in registers, spilled to the stack, or that earlier
// code copied elsewhere (swap, core dumps, a moved buffer) are out of its
// reach.
void secure_zero(void* buf, uint32_t len);

#endif  // VARDHASH_SCRYPT_SECURE_ZERO_H
