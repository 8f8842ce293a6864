// Feature detection: the decision over processors described by their CPUID
// answers, and the detection on the processor the tests run on.
#include "scrypt/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A processor as CPUID describes it. The fake records which leaves were
// asked for.
struct FakeProcessor {
  bool id_flag_changes;
  uint32_t max_leaf;  // leaf 0's EAX
  uint32_t leaf1_ecx;
  uint32_t leaf1_edx;
};

struct Detection {
  CpuFeatures features;
  std::vector<uint32_t> leaves_queried;
};

Detection Detect(const FakeProcessor& cpu) {
  Detection d{0, {}};
  d.features = detect_cpu_features_with(
      [&] { return cpu.id_flag_changes ? 1 : 0; },
      [&](uint32_t leaf) {
        d.leaves_queried.push_back(leaf);
        // "GenuineIntel" in EBX, EDX, ECX: the vendor must play no part.
        if (leaf == 0) return CpuidRegs{cpu.max_leaf, 0x756e6547, 0x6c65746e, 0x49656e69};
        return CpuidRegs{0x000006f6, 0, cpu.leaf1_ecx, cpu.leaf1_edx};
      });
  return d;
}

constexpr uint32_t kEdxMMX = 1u << 23, kEdxSSE = 1u << 25, kEdxSSE2 = 1u << 26;
constexpr uint32_t kEcxSSE3 = 1u << 0, kEcxSSSE3 = 1u << 9;
constexpr uint32_t kEcxSSE41 = 1u << 19, kEcxSSE42 = 1u << 20;

// A Conroe-class processor: MMX to SSSE3.
constexpr uint32_t kCore2Ecx = kEcxSSE3 | kEcxSSSE3;
constexpr uint32_t kCore2Edx = kEdxMMX | kEdxSSE | kEdxSSE2;

struct DetectionCase {
  const char* name;
  FakeProcessor cpu;
  CpuFeatures expected;
  std::vector<uint32_t> leaves;
};

TEST(DetectCpuFeatures, DecisionOverProcessors) {
  const DetectionCase cases[] = {
      {"no ID flag: no CPUID at all", {false, 0xa, kCore2Ecx, kCore2Edx}, 0, {}},
      {"leaf 0 answers 0", {true, 0, kCore2Ecx, kCore2Edx}, 0, {0}},
      {"bit 8 of leaf 0: MMX alone", {true, 0x100, kCore2Ecx, kCore2Edx}, HasMMX, {0}},
      {"bit 10 of leaf 0: MMX alone", {true, 0x400, kCore2Ecx, kCore2Edx}, HasMMX, {0}},
      {"bits 8 and 10 of leaf 0", {true, 0x500, kCore2Ecx, kCore2Edx}, HasMMX, {0}},
      {"bit 9 alone is no stop", {true, 0x200, kCore2Ecx, kCore2Edx},
       HasMMX | HasSSE | HasSSE2 | HasSSE3 | HasSSSE3, {0, 1}},
      {"a bound above 0x500 without bits 8, 10", {true, 0x80000, 0, kEdxSSE2}, HasSSE2, {0, 1}},
      {"Pentium III: MMX and SSE", {true, 2, 0, kEdxMMX | kEdxSSE}, HasMMX | HasSSE, {0, 1}},
      {"Core 2", {true, 0xa, kCore2Ecx, kCore2Edx},
       HasMMX | HasSSE | HasSSE2 | HasSSE3 | HasSSSE3, {0, 1}},
      {"SSE4.1 alone sets SSE4", {true, 1, kEcxSSE41, 0}, HasSSE4, {0, 1}},
      {"SSE4.2 alone sets SSE4", {true, 1, kEcxSSE42, 0}, HasSSE4, {0, 1}},
      {"every bit of the table", {true, 0xd, kCore2Ecx | kEcxSSE41 | kEcxSSE42, kCore2Edx},
       0x5F, {0, 1}},
      {"all other bits set too", {true, 0xd, 0xFFFFFFFF, 0xFFFFFFFF}, 0x5F, {0, 1}},
      {"no feature bits", {true, 1, 0, 0}, 0, {0, 1}},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Detection d = Detect(c.cpu);
    EXPECT_EQ(d.features, c.expected);
    EXPECT_EQ(d.leaves_queried, c.leaves);
  }
}

// The processor the tests run on. Its features are not known in advance
// (the emulated runs pick different models), but the answer is stable and
// holds no bit outside the table.
TEST(DetectCpuFeatures, ThisProcessor) {
  const CpuFeatures features = detect_cpu_features();
  RecordProperty("cpu_features", std::to_string(features));
  EXPECT_EQ(features & ~CpuFeatures{0x5F}, 0u);
  EXPECT_EQ(detect_cpu_features(), features);
#if VARDHASH_CPU_X86
  EXPECT_EQ(cpuid_available(), 1);  // every processor this build runs on
  const CpuidRegs leaf0 = cpuid_query(0);
  if ((leaf0.eax & 0x500u) == 0 && leaf0.eax != 0) {
    const CpuidRegs leaf1 = cpuid_query(1);
    EXPECT_EQ(features, cpu_features_from_leaf1(leaf1.ecx, leaf1.edx));
#if defined(__x86_64__)
    EXPECT_NE(features & HasSSE2, 0u) << "every x86-64 processor has SSE2";
#endif
  }
#else
  EXPECT_EQ(cpuid_available(), 0);
  EXPECT_EQ(features, 0u);
#endif
}

}  // namespace
