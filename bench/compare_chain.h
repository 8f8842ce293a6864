// The chained derivation that compare_scrypt times, the same chain as the
// program's: D1 = scrypt(P, S), D(k+1) = scrypt(P, Dk), key = D1 ^ ... ^ DK,
// with N = 512, r = 256, p = 1 and 32-byte outputs. Every contender (this
// engine on each of its routines, and the peer libraries) computes one link.
#ifndef VARDHASH_BENCH_COMPARE_CHAIN_H
#define VARDHASH_BENCH_COMPARE_CHAIN_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/compare_clock.h"

inline constexpr uint32_t kChainN = 512;
inline constexpr uint32_t kChainR = 256;
inline constexpr uint32_t kChainP = 1;
inline constexpr size_t kKeyBytes = 32;
using ChainKey = std::array<uint8_t, kKeyBytes>;

// The chain's password; its first salt is empty, as the program's is when
// no salt is given, so that `vardhash <password> Ki` gives the same key.
inline constexpr std::string_view kChainPassword = "password";

// ScryptLink: writes the 32 bytes of scrypt(kChainPassword, salt, 512, 256,
// 1) to out; out may be the salt's own buffer. Returns false when the
// implementation reports a failure.
using ScryptLink = std::function<bool(const uint8_t* salt, uint32_t salt_len, uint8_t* out)>;

// WholeChain: writes the key of a chain of K links to key in one call, as
// the library's vardhash_derive does. Returns false when the
// implementation reports a failure.
using WholeChain = std::function<bool(uint32_t K, ChainKey& key)>;

// Contender: one implementation of the chain under a name, a link at a
// time (link) or whole (whole, when set; link is then unused). prepare and
// finish run around each timed chain, untimed (an engine contender forces
// its routine there); kind tells the table how to rate it: this engine, a
// peer library, or this engine as the library users link.
enum class ContenderKind { Engine, Peer, Library };
struct Contender {
  std::string name;
  ContenderKind kind;
  ScryptLink link;
  WholeChain whole = nullptr;
  std::function<void()> prepare = [] {};
  std::function<void()> finish = [] {};
  std::string floor_name = {};  // the floor of an engine routine, or empty
};

// ChainRun: the key of one chain and the time its links took.
struct ChainRun {
  ChainKey key{};
  Span span;
  bool ok = true;
};

// run_chain: times a chain of K links of contender (K >= 1).
ChainRun run_chain(const Contender& contender, uint32_t K);

// The peers' names in the table.
inline constexpr const char* kOpensslName = "OpenSSL EVP_PBE_scrypt";
inline constexpr const char* kSodiumName = "libsodium scryptsalsa208sha256_ll";
inline constexpr const char* kScryptKdfName = "libscrypt-kdf scrypt_kdf";

// peer_contenders: the peer libraries this build was linked with.
std::vector<Contender> peer_contenders();

// hex: the key in lowercase hexadecimal, as the program reports it.
std::string hex(const ChainKey& key);

#endif  // VARDHASH_BENCH_COMPARE_CHAIN_H
