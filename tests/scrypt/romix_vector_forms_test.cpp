// The forms of the vector variant against each other and against the
// portable variant, byte for byte, on seeded random blocks: every form this
// processor runs, forced in turn. Forms the processor lacks are skipped
// (and named as skipped), never run.
#include "scrypt/romix_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scrypt/cpu_features.h"
#include "scrypt/romix_portable.h"
#include "tests/scrypt/aligned_bytes.h"
#include "tests/scrypt/bytes.h"

#if VARDHASH_CPU_X86

namespace {

// Replays as is: the seed is fixed, and every test prints it.
constexpr uint32_t kSeed = 0x0f0a3512;

using BlockMix = void (*)(uint8_t*, const uint8_t*, const uint8_t*, uint32_t);

struct Form {
  VectorForm form;
  BlockMix blockmix;
};

constexpr Form kForms[] = {
    {VectorForm::Sse2, blockmix_vector},
    {VectorForm::Avx512, blockmix_vector_avx512},
};

// The forms run here: the enumeration is ordered, and a processor that runs
// a form runs every narrower one.
bool RunsHere(VectorForm form) {
  const CpuFeatures here = detect_cpu_features();
  if ((here & HasSSE2) == 0) return false;
  return static_cast<int>(form) <= static_cast<int>(vector_form_for(here));
}

class RomixVectorForms : public ::testing::Test {
 protected:
  void SetUp() override {
    if ((detect_cpu_features() & HasSSE2) == 0) GTEST_SKIP() << "no SSE2 on this processor";
    RecordProperty("seed", std::to_string(kSeed));
    for (const Form& f : kForms)
      if (!RunsHere(f.form)) std::printf("form %s: not on this processor, skipped\n",
                                         vector_form_name(f.form));
  }
  std::mt19937 rng_{kSeed};
};

std::vector<uint8_t> RomixWith(RomixRoutine romix, const std::vector<uint8_t>& block,
                               uint32_t N, uint32_t r) {
  AlignedBytes b(block), scratch(128 * r), table(size_t{N} * 128 * r);
  romix(b.data(), scratch.data(), table.data(), N, r);
  return b.bytes();
}

// Whole ROMix calls, powers of two and not (N = 6 masks with 5 and runs
// N + 1 BlockMix calls in its second loop): each form equals the portable
// variant.
TEST_F(RomixVectorForms, EachFormEqualsThePortableRomix) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (uint32_t r : {1u, 2u, 3u}) {
    for (uint32_t N : {2u, 4u, 6u, 8u, 16u}) {
      const std::vector<uint8_t> block = RandomBytes(rng_, 128 * r);
      const std::vector<uint8_t> expected = RomixWith(romix_portable, block, N, r);
      for (const Form& f : kForms) {
        if (!RunsHere(f.form)) continue;
        EXPECT_EQ(RomixWith(romix_vector_form(f.form), block, N, r), expected)
            << "form " << vector_form_name(f.form) << ", N = " << N << ", r = " << r;
      }
    }
  }
}

// BlockMix on blocks in the vector layout, with and without the table
// entry, against the SSE2 form.
TEST_F(RomixVectorForms, EachFormsBlockMixEqualsTheSse2Form) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (uint32_t r : {1u, 2u, 5u}) {
    const AlignedBytes in(RandomBytes(rng_, 128 * r)), mix(RandomBytes(rng_, 128 * r));
    for (const uint8_t* second : {static_cast<const uint8_t*>(nullptr), mix.data()}) {
      AlignedBytes expected(128 * r);
      blockmix_vector(expected.data(), in.data(), second, r);
      for (const Form& f : kForms) {
        if (!RunsHere(f.form)) continue;
        AlignedBytes out(128 * r);
        f.blockmix(out.data(), in.data(), second, r);
        EXPECT_EQ(out.bytes(), expected.bytes())
            << "form " << vector_form_name(f.form) << ", r = " << r
            << (second != nullptr ? ", with entry" : ", without entry");
      }
    }
  }
}

// Each form's routine is a distinct one, and romix_vector is the SSE2 form:
// forcing a form through the selection seam reaches exactly it.
TEST_F(RomixVectorForms, EachFormHasARoutineOfItsOwn) {
  EXPECT_EQ(romix_vector_form(VectorForm::Sse2), romix_vector);
  EXPECT_EQ(romix_vector_form(VectorForm::Avx512), romix_vector_avx512);
  EXPECT_NE(romix_vector_form(VectorForm::Sse2), romix_vector_form(VectorForm::Avx512));
}

}  // namespace

#endif  // VARDHASH_CPU_X86
