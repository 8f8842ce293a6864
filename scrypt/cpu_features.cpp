#include "scrypt/cpu_features.h"

#if VARDHASH_CPU_X86

#include <cpuid.h>

namespace {

// The ID flag of EFLAGS: a program can change it exactly when the
// processor has the CPUID instruction.
constexpr unsigned kEflagsId = 0x200000;

// EFLAGS through the compiler's pushf/popf builtins, at the register width
// of the build.
#if defined(__x86_64__)
using Eflags = unsigned long long;
inline Eflags read_eflags() { return __builtin_ia32_readeflags_u64(); }
inline void write_eflags(Eflags value) { __builtin_ia32_writeeflags_u64(value); }
#else
using Eflags = unsigned int;
inline Eflags read_eflags() { return __builtin_ia32_readeflags_u32(); }
inline void write_eflags(Eflags value) { __builtin_ia32_writeeflags_u32(value); }
#endif

}  // namespace

int cpuid_available() {
  const Eflags original = read_eflags();
  write_eflags(original ^ kEflagsId);
  const Eflags flipped = read_eflags();
  write_eflags(original);
  return ((original ^ flipped) & kEflagsId) != 0 ? 1 : 0;
}

CpuidRegs cpuid_query(uint32_t leaf) {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
  return CpuidRegs{eax, ebx, ecx, edx};
}

uint64_t read_xcr0() {
  // The instruction by its name, so that this file needs no target flag.
  uint32_t low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0u));
  return uint64_t{high} << 32 | low;
}

#else  // another processor: no CPUID, nothing to detect

int cpuid_available() { return 0; }

CpuidRegs cpuid_query(uint32_t) { return CpuidRegs{0, 0, 0, 0}; }

uint64_t read_xcr0() { return 0; }

#endif  // VARDHASH_CPU_X86

CpuFeatures detect_cpu_features() {
  return detect_cpu_features_with(cpuid_available, cpuid_query, read_xcr0);
}
