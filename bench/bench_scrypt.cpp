// Time of one scrypt_derive call with the derivation's parameters (N = 512,
// r = 256, p = 1, 32-byte output): one iteration of the iterated hash. When
// OpenSSL is at hand, its scrypt runs the same call as a peer for scale.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "scrypt/scrypt.h"

#if defined(VARDHASH_BENCH_OPENSSL)
#include <openssl/evp.h>
#endif

namespace {

constexpr uint32_t kN = 512;
constexpr uint32_t kR = 256;
constexpr uint32_t kP = 1;

void BM_ScryptDerive(benchmark::State& state) {
  std::array<uint8_t, 32> key{};
  const uint8_t password[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
  for (auto _ : state) {
    // The output is the next call's salt, as in the iterated derivation.
    scrypt_derive(password, sizeof password, key.data(), 32, kN, kR, kP, key.data(), 32);
    benchmark::DoNotOptimize(key.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScryptDerive)->Unit(benchmark::kMillisecond);

#if defined(VARDHASH_BENCH_OPENSSL)
void BM_OpensslScryptPeer(benchmark::State& state) {
  std::array<uint8_t, 32> key{};
  std::array<uint8_t, 32> salt{};
  for (auto _ : state) {
    EVP_PBE_scrypt("password", 8, salt.data(), 32, kN, kR, kP, uint64_t{1} << 26,
                   key.data(), 32);
    salt = key;
    benchmark::DoNotOptimize(key.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpensslScryptPeer)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
