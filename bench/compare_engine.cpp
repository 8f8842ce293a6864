#include "bench/compare_engine.h"

#include "scrypt/scrypt.h"

namespace {

bool engine_link(const uint8_t* salt, uint32_t salt_len, uint8_t* out) {
  scrypt_derive(reinterpret_cast<const uint8_t*>(kChainPassword.data()),
                static_cast<uint32_t>(kChainPassword.size()), salt, salt_len, kChainN, kChainR,
                kChainP, out, kKeyBytes);
  return true;
}

}  // namespace

std::vector<Contender> engine_contenders() {
  return {Contender{.name = kSelectedName,
                    .kind = ContenderKind::Engine,
                    .link = engine_link,
                    .floor_name = "portable"}};
}
