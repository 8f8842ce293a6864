#include "bench/compare_chain.h"

#include <openssl/evp.h>
#include <sodium.h>

// libscrypt-kdf's header declares C functions without saying so to C++.
extern "C" {
#include <scrypt-kdf.h>
}

#include "frontend/number_format.h"

namespace {

const auto* password_bytes() { return reinterpret_cast<const uint8_t*>(kChainPassword.data()); }

// OpenSSL's EVP_PBE_scrypt refuses to use more memory than its limit; the
// chain needs 16 MiB and a bit.
constexpr uint64_t kOpensslMaxMemory = uint64_t{1} << 26;

bool openssl_link(const uint8_t* salt, uint32_t salt_len, uint8_t* out) {
  uint8_t key[kKeyBytes];  // the salt is read while the key is written
  const int ok = EVP_PBE_scrypt(kChainPassword.data(), kChainPassword.size(), salt, salt_len,
                                kChainN, kChainR, kChainP, kOpensslMaxMemory, key, kKeyBytes);
  std::copy(key, key + kKeyBytes, out);
  return ok == 1;
}

bool sodium_link(const uint8_t* salt, uint32_t salt_len, uint8_t* out) {
  uint8_t key[kKeyBytes];
  const int rc = crypto_pwhash_scryptsalsa208sha256_ll(password_bytes(), kChainPassword.size(),
                                                       salt, salt_len, kChainN, kChainR, kChainP,
                                                       key, kKeyBytes);
  std::copy(key, key + kKeyBytes, out);
  return rc == 0;
}

bool scrypt_kdf_link(const uint8_t* salt, uint32_t salt_len, uint8_t* out) {
  uint8_t key[kKeyBytes];
  const int rc = scrypt_kdf(password_bytes(), kChainPassword.size(), salt, salt_len, kChainN,
                            kChainR, kChainP, key, kKeyBytes);
  std::copy(key, key + kKeyBytes, out);
  return rc == 0;
}

// The chain one link at a time: each link's output is the next one's salt.
bool chain_by_links(const ScryptLink& link, uint32_t K, ChainKey& key) {
  ChainKey output{};
  uint32_t salt_len = 0;  // the first link's salt is empty
  bool ok = true;
  for (uint32_t k = 0; k < K; ++k) {
    ok = link(output.data(), salt_len, output.data()) && ok;
    for (size_t i = 0; i < kKeyBytes; ++i) key[i] ^= output[i];
    salt_len = kKeyBytes;
  }
  return ok;
}

}  // namespace

ChainRun run_chain(const Contender& contender, uint32_t K) {
  ChainRun run;
  contender.prepare();
  const Stopwatch watch;
  run.ok = contender.whole ? contender.whole(K, run.key)
                           : chain_by_links(contender.link, K, run.key);
  run.span = watch.elapsed();
  contender.finish();
  return run;
}

std::vector<Contender> peer_contenders() {
  auto peer = [](const char* name, ScryptLink link) {
    return Contender{.name = name, .kind = ContenderKind::Peer, .link = std::move(link)};
  };
  std::vector<Contender> peers{peer(kOpensslName, openssl_link)};
  if (sodium_init() >= 0) peers.push_back(peer(kSodiumName, sodium_link));
  peers.push_back(peer(kScryptKdfName, scrypt_kdf_link));
  return peers;
}

static_assert(kKeyBytes == 32, "the program reports a 32-byte key");

std::string hex(const ChainKey& key) {
  char text[Hex32TextSize];
  FormatHex32(text, key.data());
  return text;
}
