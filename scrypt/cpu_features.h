// Processor feature detection: which x86 instruction-set extensions the
// processor offers, as a bit set. Every choice of a routine form in the
// engine is a pure function of this value (romix_for, vector_form_for,
// sha256_compress_for), so a test can hand any processor to each choice.
// Nothing is cached: every call asks the processor again; scrypt_derive
// asks once per call and hands the answer to every choice it makes.
#ifndef VARDHASH_SCRYPT_CPU_FEATURES_H
#define VARDHASH_SCRYPT_CPU_FEATURES_H

#include <cstdint>

// VARDHASH_CPU_X86: 1 when the engine is compiled for 32-bit or 64-bit x86
// by a compiler of the GCC family, which is what the CPUID code and the
// SSE2 engine are written for; 0 everywhere else, where only the portable
// path is built and detection reports nothing.
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#define VARDHASH_CPU_X86 1
#else
#define VARDHASH_CPU_X86 0
#endif

// CpuFeatures: a bit set of the extensions below; no other bit is ever set.
using CpuFeatures = uint32_t;

// From CPUID leaf 1. HasSSE2 chooses the vector ROMix. The others are read
// by no choice; they stay because they are the detection's documented
// answer (0x5F for a processor that reports all six, HasMMX alone under the
// leaf-0 rule below) and come from the same query at no cost.
inline constexpr CpuFeatures HasMMX = 0x1;     // leaf 1 EDX bit 23
inline constexpr CpuFeatures HasSSE = 0x2;     // leaf 1 EDX bit 25
inline constexpr CpuFeatures HasSSE2 = 0x4;    // leaf 1 EDX bit 26
inline constexpr CpuFeatures HasSSE3 = 0x8;    // leaf 1 ECX bit 0
inline constexpr CpuFeatures HasSSSE3 = 0x10;  // leaf 1 ECX bit 9
inline constexpr CpuFeatures HasSSE4 = 0x40;   // leaf 1 ECX bit 19 or bit 20

// From CPUID leaf 7, each bit set only when everything its routine form
// needs is there.
// HasSHA: the SHA extensions (leaf 7 EBX bit 29) and SSE4.1 (leaf 1 ECX
// bit 19), whose shuffles and blends move the chaining value in and out of
// their registers. Chooses the SHA-extension SHA-256 compression.
inline constexpr CpuFeatures HasSHA = 0x100;
// HasAVX512VL: AVX-512F and AVX-512VL (leaf 7 EBX bits 16 and 31), and the
// operating system's consent to their registers: OSXSAVE (leaf 1 ECX bit
// 27) and XCR0 bits 1, 2, 5, 6 and 7 (the SSE, AVX, opmask and both upper
// ZMM states). Chooses the AVX-512 form of the vector ROMix.
inline constexpr CpuFeatures HasAVX512VL = 0x200;

// CpuidRegs: the answer of one CPUID query, in the order EAX, EBX, ECX, EDX.
struct CpuidRegs {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

// cpuid_available: 1 when the ID flag of EFLAGS (bit 21) can be changed,
// that is when the processor has the CPUID instruction; else 0. EFLAGS is
// restored before it returns. Always 0 on a build for another processor.
int cpuid_available();

// cpuid_query: runs CPUID with EAX = leaf and ECX = 0 (sub-leaf 0). Only
// valid when cpuid_available() is 1; a build for another processor stores
// zeros.
CpuidRegs cpuid_query(uint32_t leaf);

// read_xcr0: the register states the operating system saves and restores
// (XGETBV with ECX = 0). Only valid when leaf 1 reports OSXSAVE; a build for
// another processor returns 0.
uint64_t read_xcr0();

// cpu_features_from_leaf1: the leaf-1 bits above from the ECX and EDX that
// CPUID leaf 1 returned.
constexpr CpuFeatures cpu_features_from_leaf1(uint32_t ecx, uint32_t edx) {
  auto bit = [](uint32_t reg, unsigned n) { return ((reg >> n) & 1u) != 0; };
  CpuFeatures features = 0;
  if (bit(edx, 23)) features |= HasMMX;
  if (bit(edx, 25)) features |= HasSSE;
  if (bit(edx, 26)) features |= HasSSE2;
  if (bit(ecx, 0)) features |= HasSSE3;
  if (bit(ecx, 9)) features |= HasSSSE3;
  if (bit(ecx, 19) || bit(ecx, 20)) features |= HasSSE4;
  return features;
}

// detect_cpu_features_with: the detection over any processor, given as
// callables with the signatures of cpuid_available, cpuid_query and
// read_xcr0, so that a test can hand it processors that this machine is not.
//
// Leaf 0's EAX is tested for bits 8 and 10 (a mask, not a bound): when
// either is set, the answer is HasMMX alone and leaf 1 is never queried.
// Leaf 7 is queried when leaf 0's EAX is at least 7, and XCR0 read only
// when the processor has AVX-512F and VL and reports OSXSAVE (elsewhere
// XGETBV faults). The vendor string plays no part.
template <typename Available, typename Query, typename ReadXcr0>
CpuFeatures detect_cpu_features_with(Available available, Query query, ReadXcr0 xcr0) {
  if (available() == 0) return 0;
  const uint32_t max_leaf = query(0u).eax;
  if ((max_leaf & 0x500u) != 0) return HasMMX;
  if (max_leaf == 0) return 0;
  const CpuidRegs leaf1 = query(1u);
  CpuFeatures features = cpu_features_from_leaf1(leaf1.ecx, leaf1.edx);
  if (max_leaf < 7) return features;

  auto all = [](uint32_t reg, uint32_t mask) { return (reg & mask) == mask; };
  const uint32_t leaf7_ebx = query(7u).ebx;
  constexpr uint32_t kLeaf1Sse41 = 1u << 19, kLeaf1Osxsave = 1u << 27;
  constexpr uint32_t kLeaf7Sha = 1u << 29;
  constexpr uint32_t kLeaf7Avx512FVl = (1u << 16) | (1u << 31);
  constexpr uint64_t kXcr0Avx512States = 0xe6;  // bits 1, 2, 5, 6, 7
  if (all(leaf7_ebx, kLeaf7Sha) && all(leaf1.ecx, kLeaf1Sse41)) features |= HasSHA;
  if (all(leaf7_ebx, kLeaf7Avx512FVl) && all(leaf1.ecx, kLeaf1Osxsave) &&
      (xcr0() & kXcr0Avx512States) == kXcr0Avx512States)
    features |= HasAVX512VL;
  return features;
}

// detect_cpu_features: the features of the processor this code runs on.
// Costs one EFLAGS test, at most three CPUID queries and one XGETBV; keeps
// no state.
CpuFeatures detect_cpu_features();

#endif  // VARDHASH_SCRYPT_CPU_FEATURES_H
