// Clearing the vector registers after a derivation. The last rounds of
// SHA-256, the PBKDF2 output and the running key pass through them, and
// they keep what they held until other code overwrites them: a routine
// that saves the whole register state to the stack (the dynamic linker
// resolving a symbol, a signal handler) would copy a run's output there.
#ifndef VARDHASH_SCRYPT_VECTOR_REGISTERS_H
#define VARDHASH_SCRYPT_VECTOR_REGISTERS_H

#include "scrypt/cpu_features.h"

// clear_vector_registers: sets every vector register the engine may have
// used to zero, as far as the processor (features, as detected) has them:
// on x86 the SSE registers (with SSE2), their AVX and AVX-512 widths and
// the further AVX-512 registers (with AVX-512); on 64-bit ARM the SIMD
// registers. Does nothing elsewhere. The registers a caller's calling
// convention preserves keep their values, which are the caller's own.
void clear_vector_registers(CpuFeatures features);

#endif  // VARDHASH_SCRYPT_VECTOR_REGISTERS_H
