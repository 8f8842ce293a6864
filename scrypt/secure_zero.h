// The engine's memory wipe.
#ifndef VARDHASH_SCRYPT_SECURE_ZERO_H
#define VARDHASH_SCRYPT_SECURE_ZERO_H

#include <cstdint>

// secure_zero: sets len bytes at buf to zero, byte by byte from the start.
// The stores are made through a volatile pointer and followed by a compiler
// barrier, so an optimising build keeps them even when buf is never read
// again (a plain memset before a free or a return is a dead store that
// compilers remove).
//
// What it cannot do: it clears only this memory. Copies of the secret that
// the compiler kept in registers, spilled to the stack, or that earlier
// code copied elsewhere (swap, core dumps, a moved buffer) are out of its
// reach.
void secure_zero(void* buf, uint32_t len);

#endif  // VARDHASH_SCRYPT_SECURE_ZERO_H
