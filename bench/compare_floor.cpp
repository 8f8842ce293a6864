/*
 * Lists the floor runs this processor can execute, portable first, each under the name its
 * routine's contender uses as floor_name.
 */
#include "bench/compare_floor.h"

#include "scrypt/cpu_features.h"
#include "scrypt/romix_vector.h"

std::vector<Floor> floors_here() {
  std::vector<Floor> floors{{"portable", floor_portable}};
#if VARDHASH_CPU_X86
  // Every form up to the widest this processor runs.
  const VectorForm widest = vector_form_for(detect_cpu_features());
  floors.push_back({"vector/sse2", floor_vector_sse2});
  // The SSE2 floor is added on every x86 build; the AVX-512 one only when detection picks that
  // form.
  if (widest == VectorForm::Avx512) floors.push_back({"vector/avx512", floor_vector_avx512});
#endif
  return floors;
}
