/*
 * Zeroes the processor's vector registers after a derivation, picking the instructions by build
 * target and, on x86, by the detected features. On x86, clear_vector_registers takes the AVX-512
 * routine when the features include HasAVX512VL, else the SSE2 routine when they include HasSSE2,
 * else does nothing. Each routine carries its own target attribute, so this file needs no special
 * build flags. On 64-bit ARM with a GNU-compatible compiler, one asm block zeroes v0 to v31; on
 * other targets the function is empty.
 */
#include "scrypt/vector_registers.h"

#if VARDHASH_CPU_X86

namespace {

// The SSE registers, through SSE2's pxor (every x86 processor the vector
// engine runs on has it; without it the engine used none of them).
__attribute__((target("sse2"))) void clear_sse_registers() {
  // A pxor of a register with itself yields zero. Naming the registers as clobbers tells the
  // compiler their contents are gone, so it keeps no live value in them across the block. volatile
  // keeps the block from being dropped although it has no outputs.
  __asm__ volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7"
      :
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
#if defined(__x86_64__)
  // xmm8 to xmm15 exist only in 64-bit mode, so this block is compiled only there.
  __asm__ volatile(
      "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\t"
      "pxor %%xmm11, %%xmm11\n\tpxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\t"
      "pxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15"
      :
      :
      : "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

// With AVX-512: vzeroall clears registers 0 to 15 at every width, and the
// registers 16 to 31 of 64-bit mode are cleared one by one.
__attribute__((target("avx512f"))) void clear_avx512_registers() {
  __asm__ volatile("vzeroall" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                   "xmm7");
#if defined(__x86_64__)
  // The EVEX-encoded vpxord reaches zmm16 to zmm31, which vzeroall does not touch.
  __asm__ volatile(
      "vpxord %%zmm16, %%zmm16, %%zmm16\n\tvpxord %%zmm17, %%zmm17, %%zmm17\n\t"
      "vpxord %%zmm18, %%zmm18, %%zmm18\n\tvpxord %%zmm19, %%zmm19, %%zmm19\n\t"
      "vpxord %%zmm20, %%zmm20, %%zmm20\n\tvpxord %%zmm21, %%zmm21, %%zmm21\n\t"
      "vpxord %%zmm22, %%zmm22, %%zmm22\n\tvpxord %%zmm23, %%zmm23, %%zmm23\n\t"
      "vpxord %%zmm24, %%zmm24, %%zmm24\n\tvpxord %%zmm25, %%zmm25, %%zmm25\n\t"
      "vpxord %%zmm26, %%zmm26, %%zmm26\n\tvpxord %%zmm27, %%zmm27, %%zmm27\n\t"
      "vpxord %%zmm28, %%zmm28, %%zmm28\n\tvpxord %%zmm29, %%zmm29, %%zmm29\n\t"
      "vpxord %%zmm30, %%zmm30, %%zmm30\n\tvpxord %%zmm31, %%zmm31, %%zmm31"
      :
      :
      : "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16",
        "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25",
        "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
#endif
}

}  // namespace

// AVX-512 is tested first, so a processor with both features takes the routine that also reaches
// the wider and the extra registers. Features with neither bit leave every register as it was.
void clear_vector_registers(CpuFeatures features) {
  if ((features & HasAVX512VL) != 0) {
    clear_avx512_registers();
  } else if ((features & HasSSE2) != 0) {
    clear_sse_registers();
  }
}

#elif defined(__GNUC__) && defined(__aarch64__)

// The features are not consulted here: the block always zeroes all 32 SIMD registers, each movi
// writing zero to all 16 bytes.
void clear_vector_registers(CpuFeatures) {
  __asm__ volatile(
      "movi v0.16b, #0\n\tmovi v1.16b, #0\n\tmovi v2.16b, #0\n\tmovi v3.16b, #0\n\t"
      "movi v4.16b, #0\n\tmovi v5.16b, #0\n\tmovi v6.16b, #0\n\tmovi v7.16b, #0\n\t"
      "movi v8.16b, #0\n\tmovi v9.16b, #0\n\tmovi v10.16b, #0\n\tmovi v11.16b, #0\n\t"
      "movi v12.16b, #0\n\tmovi v13.16b, #0\n\tmovi v14.16b, #0\n\tmovi v15.16b, #0\n\t"
      "movi v16.16b, #0\n\tmovi v17.16b, #0\n\tmovi v18.16b, #0\n\tmovi v19.16b, #0\n\t"
      "movi v20.16b, #0\n\tmovi v21.16b, #0\n\tmovi v22.16b, #0\n\tmovi v23.16b, #0\n\t"
      "movi v24.16b, #0\n\tmovi v25.16b, #0\n\tmovi v26.16b, #0\n\tmovi v27.16b, #0\n\t"
      "movi v28.16b, #0\n\tmovi v29.16b, #0\n\tmovi v30.16b, #0\n\tmovi v31.16b, #0"
      :
      :
      : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12",
        "v13", "v14", "v15", "v16", "v17", "v18", "v19", "v20",
        "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31");
}

#else  // no vector registers the engine is known to use

// Here the call does nothing, so callers may make it on every target without a condition of their
// own.
void clear_vector_registers(CpuFeatures) {}

#endif
