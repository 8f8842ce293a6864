// RFC 7914 section 12's scrypt vectors through scrypt_derive, once with each
// ROMix routine that this build and processor can run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/self_test_vectors.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/scrypt.h"

namespace {

// Vectors 1 to 3; vector 4 needs 1 GiB and runs in its own test program.
TEST(RomixVariants, Rfc7914Section12WithEachRoutine) {
  for (RomixRoutine routine : romix_routines_here()) {
    SCOPED_TRACE(std::string("routine ") + romix_name(routine));
    ScopedRomixOverride force(routine);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("vector " + std::to_string(i + 1));
      const ScryptVector& v = kScryptVectors[i];
      std::vector<uint8_t> out(v.output.size());
      scrypt_derive(scrypt_vector_bytes(v.password), static_cast<uint32_t>(v.password.size()),
                    scrypt_vector_bytes(v.salt), static_cast<uint32_t>(v.salt.size()), v.N,
                    v.r, v.p, out.data(), static_cast<uint32_t>(out.size()));
      EXPECT_EQ(out, std::vector<uint8_t>(v.output.begin(), v.output.end()));
      EXPECT_EQ(romix_last_selected(), routine);
    }
  }
}

}  // namespace
