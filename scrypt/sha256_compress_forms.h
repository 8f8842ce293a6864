// The forms of SHA-256 compression behind sha256_compress: the portable one,
// built everywhere, and one on the x86 SHA extensions, built only for x86.
// sha256_compress runs the fastest form this processor offers; every form
// produces the same chaining value, so the choice changes speed only.
//
// Every form has sha256_compress's contract: n whole 64-byte blocks at
// blocks (no alignment needed, n = 0 does nothing), h updated in place as
// native integers, 512 added to bit_count per block. blocks may not
// overlap *st. Nothing is wiped: the schedule and working variables are
// locals, as in the streaming context they serve.
#ifndef VARDHASH_SCRYPT_SHA256_COMPRESS_FORMS_H
#define VARDHASH_SCRYPT_SHA256_COMPRESS_FORMS_H

#include <cstdint>

#include "scrypt/sha256.h"

using Sha256CompressRoutine = void (*)(Sha256State* st, const uint8_t* blocks, uint32_t n);

// sha256_compress_portable: FIPS 180-4 section 6.2.2 on 32-bit integers;
// runs on every processor.
void sha256_compress_portable(Sha256State* st, const uint8_t* blocks, uint32_t n);

// sha256_compress_shani: the rounds and the message schedule on the SHA
// extensions (sha256rnds2, sha256msg1, sha256msg2), with SSE4.1 shuffles
// and blends to move h in and out of their register layout. Defined only
// in x86 builds (VARDHASH_CPU_X86), and may run only where
// sha256_shani_runs_here() is true.
void sha256_compress_shani(Sha256State* st, const uint8_t* blocks, uint32_t n);

// sha256_shani_runs_here: true when the processor reports the SHA
// extensions (CPUID leaf 7 EBX bit 29) and SSE4.1 (leaf 1 ECX bit 19).
// Always false in builds for other processors, which have no CPUID. Asks
// the processor on every call.
bool sha256_shani_runs_here();

// sha256_compress_form_here: the routine sha256_compress runs on this
// processor, sha256_compress_shani where it runs, else the portable one.
Sha256CompressRoutine sha256_compress_form_here();

#endif  // VARDHASH_SCRYPT_SHA256_COMPRESS_FORMS_H
