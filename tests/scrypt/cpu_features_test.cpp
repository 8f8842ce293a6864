// Feature detection: the decision over processors described by their CPUID
// and XGETBV answers, and the detection on the processor the tests run on.
#include "scrypt/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A processor as CPUID and XGETBV describe it. The fake records which
// leaves were asked for and how often XCR0 was read.
struct FakeProcessor {
  bool id_flag_changes;
  uint32_t max_leaf;  // leaf 0's EAX
  uint32_t leaf1_ecx;
  uint32_t leaf1_edx;
  uint32_t leaf7_ebx = 0;
  uint64_t xcr0 = 0;
};

struct Detection {
  CpuFeatures features;
  std::vector<uint32_t> leaves_queried;
  int xcr0_reads;
};

Detection Detect(const FakeProcessor& cpu) {
  Detection d{0, {}, 0};
  d.features = detect_cpu_features_with(
      [&] { return cpu.id_flag_changes ? 1 : 0; },
      [&](uint32_t leaf) {
        d.leaves_queried.push_back(leaf);
        // "GenuineIntel" in EBX, EDX, ECX: the vendor must play no part.
        if (leaf == 0) return CpuidRegs{cpu.max_leaf, 0x756e6547, 0x6c65746e, 0x49656e69};
        if (leaf == 7) return CpuidRegs{0, cpu.leaf7_ebx, 0, 0};
        return CpuidRegs{0x000006f6, 0, cpu.leaf1_ecx, cpu.leaf1_edx};
      },
      [&] {
        ++d.xcr0_reads;
        return cpu.xcr0;
      });
  return d;
}

constexpr uint32_t kEdxMMX = 1u << 23, kEdxSSE = 1u << 25, kEdxSSE2 = 1u << 26;
constexpr uint32_t kEcxSSE3 = 1u << 0, kEcxSSSE3 = 1u << 9;
constexpr uint32_t kEcxSSE41 = 1u << 19, kEcxSSE42 = 1u << 20, kEcxOsxsave = 1u << 27;
constexpr uint32_t kEbx7Avx512F = 1u << 16, kEbx7Sha = 1u << 29, kEbx7Avx512VL = 1u << 31;
constexpr uint64_t kXcr0Avx = 0x7, kXcr0Avx512 = 0xe7;  // x87, SSE, AVX; and the AVX-512 states

// A Conroe-class processor: MMX to SSSE3.
constexpr uint32_t kCore2Ecx = kEcxSSE3 | kEcxSSSE3;
constexpr uint32_t kCore2Edx = kEdxMMX | kEdxSSE | kEdxSSE2;
constexpr CpuFeatures kCore2 = HasMMX | HasSSE | HasSSE2 | HasSSE3 | HasSSSE3;
// A recent processor's leaf 1: all of the above, SSE4.1 and 4.2, OSXSAVE.
constexpr uint32_t kRecentEcx = kCore2Ecx | kEcxSSE41 | kEcxSSE42 | kEcxOsxsave;
constexpr uint32_t kAvx512FVl = kEbx7Avx512F | kEbx7Avx512VL;

struct DetectionCase {
  const char* name;
  FakeProcessor cpu;
  CpuFeatures expected;
  std::vector<uint32_t> leaves;
  int xcr0_reads;
};

TEST(DetectCpuFeatures, DecisionOverProcessors) {
  const DetectionCase cases[] = {
      {"no ID flag: no CPUID at all", {false, 0xa, kCore2Ecx, kCore2Edx}, 0, {}, 0},
      {"leaf 0 answers 0", {true, 0, kCore2Ecx, kCore2Edx}, 0, {0}, 0},
      {"bit 8 of leaf 0: MMX alone", {true, 0x100, kCore2Ecx, kCore2Edx}, HasMMX, {0}, 0},
      {"bit 10 of leaf 0: MMX alone", {true, 0x400, kCore2Ecx, kCore2Edx}, HasMMX, {0}, 0},
      {"bits 8 and 10 of leaf 0", {true, 0x500, kCore2Ecx, kCore2Edx}, HasMMX, {0}, 0},
      {"bit 8 of leaf 0 outweighs SHA and AVX-512",
       {true, 0x107, kRecentEcx, kCore2Edx, kEbx7Sha | kAvx512FVl, kXcr0Avx512}, HasMMX, {0}, 0},
      {"bit 9 alone is no stop", {true, 0x200, kCore2Ecx, kCore2Edx}, kCore2, {0, 1, 7}, 0},
      {"a bound above 0x500 without bits 8, 10", {true, 0x80000, 0, kEdxSSE2}, HasSSE2,
       {0, 1, 7}, 0},
      {"Pentium III: MMX and SSE", {true, 2, 0, kEdxMMX | kEdxSSE}, HasMMX | HasSSE, {0, 1}, 0},
      {"Core 2", {true, 0xa, kCore2Ecx, kCore2Edx}, kCore2, {0, 1, 7}, 0},
      {"SSE4.1 alone sets SSE4", {true, 1, kEcxSSE41, 0}, HasSSE4, {0, 1}, 0},
      {"SSE4.2 alone sets SSE4", {true, 1, kEcxSSE42, 0}, HasSSE4, {0, 1}, 0},
      {"every bit of leaf 1's table", {true, 0xd, kCore2Ecx | kEcxSSE41 | kEcxSSE42, kCore2Edx},
       0x5F, {0, 1, 7}, 0},
      {"all other leaf-1 bits set too", {true, 0xd, 0xFFFFFFFF, 0xFFFFFFFF}, 0x5F, {0, 1, 7}, 0},
      {"no feature bits", {true, 1, 0, 0}, 0, {0, 1}, 0},
      // The SHA extensions count only with SSE4.1, which their form needs.
      {"SHA extensions and SSE4.1", {true, 7, kEcxSSE41, kCore2Edx, kEbx7Sha},
       HasMMX | HasSSE | HasSSE2 | HasSSE4 | HasSHA, {0, 1, 7}, 0},
      {"SHA extensions with SSE4.2 but not 4.1", {true, 7, kEcxSSE42, 0, kEbx7Sha}, HasSSE4,
       {0, 1, 7}, 0},
      {"SHA bit beyond a leaf-0 bound of 6: leaf 7 never asked",
       {true, 6, kRecentEcx, kCore2Edx, kEbx7Sha | kAvx512FVl, kXcr0Avx512}, 0x5F, {0, 1}, 0},
      // AVX-512 counts only with the system's consent to its registers.
      {"AVX-512F and VL, the system saves their state",
       {true, 0xd, kRecentEcx, kCore2Edx, kAvx512FVl, kXcr0Avx512}, 0x5F | HasAVX512VL,
       {0, 1, 7}, 1},
      {"AVX-512F and VL, the system saves AVX state only",
       {true, 0xd, kRecentEcx, kCore2Edx, kAvx512FVl, kXcr0Avx}, 0x5F, {0, 1, 7}, 1},
      {"AVX-512F and VL, the system saves all but registers 16 to 31 (XCR0 0x67)",
       {true, 0xd, kRecentEcx, kCore2Edx, kAvx512FVl, kXcr0Avx512 & ~uint64_t{0x80}}, 0x5F,
       {0, 1, 7}, 1},
      {"AVX-512F and VL without OSXSAVE: XGETBV is never run",
       {true, 0xd, kRecentEcx & ~kEcxOsxsave, kCore2Edx, kAvx512FVl, kXcr0Avx512}, 0x5F,
       {0, 1, 7}, 0},
      {"AVX-512F without VL", {true, 0xd, kRecentEcx, kCore2Edx, kEbx7Avx512F, kXcr0Avx512},
       0x5F, {0, 1, 7}, 0},
      {"AVX-512VL without F", {true, 0xd, kRecentEcx, kCore2Edx, kEbx7Avx512VL, kXcr0Avx512},
       0x5F, {0, 1, 7}, 0},
      {"a recent processor with both", {true, 0x10, kRecentEcx, kCore2Edx,
       kEbx7Sha | kAvx512FVl, kXcr0Avx512}, 0x5F | HasSHA | HasAVX512VL, {0, 1, 7}, 1},
      {"every bit of every register", {true, 0xd, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, ~0ull},
       0x5F | HasSHA | HasAVX512VL, {0, 1, 7}, 1},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Detection d = Detect(c.cpu);
    EXPECT_EQ(d.features, c.expected);
    EXPECT_EQ(d.leaves_queried, c.leaves);
    EXPECT_EQ(d.xcr0_reads, c.xcr0_reads);
  }
}

constexpr CpuFeatures kEveryBit = 0x5F | HasSHA | HasAVX512VL;

// The processor the tests run on. Its features are not known in advance
// (the emulated runs pick different models), but the answer is stable,
// holds no bit outside the table, and agrees with the compiler's own
// detection of the extensions that choose routine forms.
TEST(DetectCpuFeatures, ThisProcessor) {
  const CpuFeatures features = detect_cpu_features();
  RecordProperty("cpu_features", std::to_string(features));
  EXPECT_EQ(features & ~kEveryBit, 0u);
  EXPECT_EQ(detect_cpu_features(), features);
#if VARDHASH_CPU_X86
  EXPECT_EQ(cpuid_available(), 1);  // every processor this build runs on
  const CpuidRegs leaf0 = cpuid_query(0);
  if ((leaf0.eax & 0x500u) == 0 && leaf0.eax != 0) {
    const CpuidRegs leaf1 = cpuid_query(1);
    EXPECT_EQ(features & 0x5F, cpu_features_from_leaf1(leaf1.ecx, leaf1.edx));
    __builtin_cpu_init();
    EXPECT_EQ((features & HasSSE2) != 0, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ((features & HasSHA) != 0,
              __builtin_cpu_supports("sha") != 0 && __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ((features & HasAVX512VL) != 0, __builtin_cpu_supports("avx512f") != 0 &&
                                                 __builtin_cpu_supports("avx512vl") != 0);
#if defined(__x86_64__)
    EXPECT_NE(features & HasSSE2, 0u) << "every x86-64 processor has SSE2";
#endif
  }
#else
  EXPECT_EQ(cpuid_available(), 0);
  EXPECT_EQ(read_xcr0(), 0u);
  EXPECT_EQ(features, 0u);
#endif
}

}  // namespace
