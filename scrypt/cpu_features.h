// Processor feature detection: which x86 instruction-set extensions the
// processor offers, as a bit set. Its one consumer is select_romix, which
// takes the vector ROMix when HasSSE2 is set. Nothing is cached: every
// call asks the processor again.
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

inline constexpr CpuFeatures HasMMX = 0x1;     // leaf 1 EDX bit 23
inline constexpr CpuFeatures HasSSE = 0x2;     // leaf 1 EDX bit 25
inline constexpr CpuFeatures HasSSE2 = 0x4;    // leaf 1 EDX bit 26
inline constexpr CpuFeatures HasSSE3 = 0x8;    // leaf 1 ECX bit 0
inline constexpr CpuFeatures HasSSSE3 = 0x10;  // leaf 1 ECX bit 9
inline constexpr CpuFeatures HasSSE4 = 0x40;   // leaf 1 ECX bit 19 or bit 20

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

// cpu_features_from_leaf1: the bits of the table above from the ECX and EDX
// that CPUID leaf 1 returned.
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

// detect_cpu_features_with: the detection over any processor, given as two
// callables with the signatures of cpuid_available and cpuid_query, so that
// a test can hand it processors that this machine is not.
//
// Leaf 0's EAX is tested for bits 8 and 10 (a mask, not a bound): when
// either is set, the answer is HasMMX alone and leaf 1 is never queried.
// The vendor string plays no part.
template <typename Available, typename Query>
CpuFeatures detect_cpu_features_with(Available available, Query query) {
  if (available() == 0) return 0;
  const uint32_t max_leaf = query(0u).eax;
  if ((max_leaf & 0x500u) != 0) return HasMMX;
  if (max_leaf == 0) return 0;
  const CpuidRegs leaf1 = query(1u);
  return cpu_features_from_leaf1(leaf1.ecx, leaf1.edx);
}

// detect_cpu_features: the features of the processor this code runs on.
// Costs one EFLAGS test and at most two CPUID queries; keeps no state.
CpuFeatures detect_cpu_features();

#endif  // VARDHASH_SCRYPT_CPU_FEATURES_H
