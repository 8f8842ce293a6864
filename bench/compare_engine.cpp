#include "bench/compare_engine.h"

#include <memory>

#include "scrypt/cpu_features.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/romix_vector.h"
#include "scrypt/scrypt.h"
#include "scrypt/select_romix.h"

namespace {

bool engine_link(const uint8_t* salt, uint32_t salt_len, uint8_t* out) {
  scrypt_derive(reinterpret_cast<const uint8_t*>(kChainPassword.data()),
                static_cast<uint32_t>(kChainPassword.size()), salt, salt_len, kChainN, kChainR,
                kChainP, out, kKeyBytes);
  return true;
}

// The floor of a routine: each vector form has its own.
std::string floor_of(RomixRoutine routine) {
#if VARDHASH_CPU_X86
  for (const VectorForm form : {VectorForm::Sse2, VectorForm::Avx512})
    if (routine == romix_vector_form(form)) return "vector/" + std::string(vector_form_name(form));
#endif
  return romix_name(routine);
}

// An engine contender forced onto routine for its chains.
Contender forced(const std::string& name, RomixRoutine routine, const std::string& floor) {
  // Shared by the copies of the contender's functions: the override lives
  // from prepare to finish.
  auto scope = std::make_shared<std::unique_ptr<ScopedRomixOverride>>();
  return Contender{
      .name = "vardhash " + name,
      .kind = ContenderKind::Engine,
      .link = engine_link,
      .prepare = [scope, routine] { *scope = std::make_unique<ScopedRomixOverride>(routine); },
      .finish = [scope] { scope->reset(); },
      .floor_name = floor,
  };
}

}  // namespace

std::vector<Contender> engine_contenders() {
  std::vector<Contender> contenders{Contender{.name = kSelectedName,
                                              .kind = ContenderKind::Engine,
                                              .link = engine_link,
                                              .floor_name = floor_of(romix_for(detect_cpu_features()))}};
  for (RomixRoutine routine : romix_routines_here())
    contenders.push_back(forced(romix_name(routine), routine, floor_of(routine)));
#if VARDHASH_CPU_X86
  // Each form of the vector routine up to the widest here, forced.
  const auto widest = static_cast<int>(vector_form_for(detect_cpu_features()));
  for (int form = 0; form <= widest; ++form) {
    const std::string name = std::string("vector/") + vector_form_name(static_cast<VectorForm>(form));
    contenders.push_back(forced(name, romix_vector_form(static_cast<VectorForm>(form)), name));
  }
#endif
  return contenders;
}
