// The vector ROMix variant: the Salsa20/8 core on four 128-bit lanes with
// SSE2 integer instructions. Built for x86 only (VARDHASH_CPU_X86), and
// run only where detect_cpu_features reports HasSSE2; romix_for decides.
//
// Vocabulary: a lane is 128 bits, four words, element 0 at the lowest
// address. In the vector layout, the word stored at position k of a 64-byte
// sub-block is the natural word P[k], with
//   P = (0, 5, 10, 15,  12, 1, 6, 11,  8, 13, 2, 7,  4, 9, 14, 3),
// so lane 0 holds the diagonal of the 4x4 Salsa20 matrix and element e of
// every lane lies in column e: one lane operation is one quarter-round step
// on all four columns (and, after the lanes are turned, on all four rows).
#ifndef VARDHASH_SCRYPT_ROMIX_VECTOR_H
#define VARDHASH_SCRYPT_ROMIX_VECTOR_H

#include <cstdint>

#include "scrypt/cpu_features.h"
#include "scrypt/romix.h"
#include "scrypt/word_order_vector.h"

#if VARDHASH_CPU_X86

// word_order_vector (scrypt/word_order_vector.h) converts blocks between
// the natural word order and this layout.

// blockmix_vector: writes scryptBlockMix(in XOR mix) to out, or
// scryptBlockMix(in) when mix is null, with in, mix and out scrypt blocks
// of 128·r bytes (r >= 1) in the vector layout. All three must be 16-byte
// aligned: it moves data with aligned 128-bit loads and stores. out must not
// overlap in or mix; in and mix may be the same block. Needs SSE2.
void blockmix_vector(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                     uint32_t r);

// romix_vector: a RomixRoutine (contract in scrypt/romix.h): B in the
// natural order on entry and on return; Y and V are left in the vector
// layout. Needs SSE2 and 16-byte alignment of B, Y and V. This is the SSE2
// form; romix_for (scrypt/select_romix.h) takes a wider form below where
// the processor runs it. All forms give the same bytes.
void romix_vector(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r);

// The forms of the vector variant: one four-lane algorithm in one layout,
// each built for its own instruction set. Each romix_vector_<form> and
// blockmix_vector_<form> has the contract of romix_vector and
// blockmix_vector, and needs its instruction set besides SSE2:
//   sse2    SSE2 alone (romix_vector and blockmix_vector themselves)
//   avx512  AVX-512F and AVX-512VL: the rotate in one instruction (vprold)
enum class VectorForm { Sse2, Avx512 };

// vector_form_for: the widest form that a processor and system with these
// features run (Avx512 where HasAVX512VL is set). A pure function of its
// argument; meaningful only where the features hold HasSSE2.
VectorForm vector_form_for(CpuFeatures features);

// romix_vector_form: the ROMix routine of a form; vector_form_name: its
// name ("sse2", "avx512").
RomixRoutine romix_vector_form(VectorForm form);
const char* vector_form_name(VectorForm form);

void romix_vector_avx512(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r);
void blockmix_vector_avx512(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r);

#endif  // VARDHASH_CPU_X86

#endif  // VARDHASH_SCRYPT_ROMIX_VECTOR_H
