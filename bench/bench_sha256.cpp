// The PBKDF2 passes around ROMix: SHA-256 compression and both passes of
// one iteration (32 KiB out of the password and salt, then 32 bytes out of
// the 32 KiB block as salt).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scrypt/cpu_features.h"
#include "scrypt/pbkdf2_hmac_sha256.h"
#include "scrypt/sha256.h"

namespace {

constexpr uint32_t kBlockBytes = 128 * 256;  // one scrypt block, r = 256
const uint8_t kPassword[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

void BM_Sha256Compress(benchmark::State& state) {
  Sha256State st;
  sha256_init(&st, detect_cpu_features());
  const std::vector<uint8_t> block(64, 0x5a);
  for (auto _ : state) {
    sha256_compress(&st, block.data(), 1);
    benchmark::DoNotOptimize(st.h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_Sha256Compress);

// The first pass: the block that ROMix mixes, from a 32-byte salt.
void BM_Pbkdf2ExpandBlock(benchmark::State& state) {
  std::vector<uint8_t> salt(32, 0x11), block(kBlockBytes);
  for (auto _ : state) {
    pbkdf2_hmac_sha256(kPassword, sizeof kPassword, salt.data(), 32, 1, block.data(), kBlockBytes,
                       detect_cpu_features());
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_Pbkdf2ExpandBlock)->Unit(benchmark::kMicrosecond);

// The second pass: 32 bytes out of the mixed block, a 32 KiB salt.
void BM_Pbkdf2Salt32KiB(benchmark::State& state) {
  std::vector<uint8_t> salt(kBlockBytes, 0x22), key(32);
  for (auto _ : state) {
    pbkdf2_hmac_sha256(kPassword, sizeof kPassword, salt.data(), kBlockBytes, 1, key.data(), 32,
                       detect_cpu_features());
    benchmark::DoNotOptimize(key.data());
  }
}
BENCHMARK(BM_Pbkdf2Salt32KiB)->Unit(benchmark::kMicrosecond);

}  // namespace
