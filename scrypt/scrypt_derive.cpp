// scrypt (RFC 7914 section 6): the driver. It checks the parameters that
// decide its memory, allocates, runs the two PBKDF2 passes around the
// selected ROMix routine, wipes and frees, once for every variant.
#include <cstddef>

#include "scrypt/cpu_features.h"
#include "scrypt/pbkdf2_hmac_sha256.h"
#include "scrypt/region.h"
#include "scrypt/romix.h"
#include "scrypt/scrypt.h"
#include "scrypt/secure_zero.h"
#include "scrypt/select_romix.h"

namespace {

// The driver over the given ROMix routine, with SHA-256 in the form cpu
// allows.
ScryptStatus derive_with(RomixRoutine romix, CpuFeatures cpu, const uint8_t* password,
                         uint32_t password_len, const uint8_t* salt, uint32_t salt_len,
                         uint32_t N, uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len) {
  // N = 0 would mask table indices with 0xFFFFFFFF and r = 0 would address
  // the sub-block before a block: both reach outside the regions.
  if (N == 0 || r == 0) return ScryptStatus::InvalidCost;

  // The region sizes are formed in 64 bits (saturating) so that no r, N or
  // p wraps them into a small request: region_alloc refuses every size
  // above its 32-bit limit, and once both regions are granted, every size
  // below fits in 32 bits. Nothing has touched the password yet when a
  // region is refused, so a table granted before is released as it is.
  const uint64_t block_bytes64 = 128 * uint64_t{r};
  AlignedRegion table, work;
  ScryptStatus status = region_alloc(region_bytes(N, block_bytes64), &table);
  if (status != ScryptStatus::Ok) return status;
  status = region_alloc(region_bytes(uint64_t{p} + 1, block_bytes64), &work);
  if (status != ScryptStatus::Ok) {
    region_free(table);
    return status;
  }
  const auto block_bytes = static_cast<uint32_t>(block_bytes64);

  // YX: the scratch block Y, then the p blocks X_0 .. X_{p-1}.
  uint8_t* const Y = work.Aligned;
  uint8_t* const X = Y + block_bytes;
  const uint32_t lanes_bytes = p * block_bytes;

  // 1. B_0 || ... || B_{p-1} = PBKDF2-HMAC-SHA256(P, S, 1, p·128·r)
  //    The salt is consumed here, before out is written: out may hold it.
  pbkdf2_hmac_sha256(password, password_len, salt, salt_len, 1, X, lanes_bytes, cpu);

  // 2. for i = 0 to p - 1: B_i = scryptROMix(r, B_i, N)
  for (uint32_t i = 0; i < p; ++i)
    romix(X + size_t{i} * block_bytes, Y, table.Aligned, N, r);

  // 3. DK = PBKDF2-HMAC-SHA256(P, B, 1, dkLen)
  pbkdf2_hmac_sha256(password, password_len, X, lanes_bytes, 1, out, out_len, cpu);

  // Y and the blocks X are wiped; the table waits for the next call
  // without a second pass over it (scrypt_release_kept_region wipes it).
  secure_zero(Y, block_bytes + lanes_bytes);
  region_free(table);
  region_free(work);
  return ScryptStatus::Ok;
}

}  // namespace

ScryptStatus scrypt_try_derive(const uint8_t* password, uint32_t password_len,
                               const uint8_t* salt, uint32_t salt_len, uint32_t N,
                               uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len) {
  // The processor is asked once per call; the ROMix routine and the SHA-256
  // compression form are both chosen from that one answer.
  const CpuFeatures cpu = detect_cpu_features();
  return derive_with(select_romix(cpu), cpu, password, password_len, salt, salt_len, N, r, p,
                     out, out_len);
}

ScryptStatus scrypt_try_derive_using(RomixRoutine romix, const uint8_t* password,
                                     uint32_t password_len, const uint8_t* salt,
                                     uint32_t salt_len, uint32_t N, uint32_t r, uint32_t p,
                                     uint8_t* out, uint32_t out_len) {
  return derive_with(select_given_romix(romix), detect_cpu_features(), password, password_len,
                     salt, salt_len, N, r, p, out, out_len);
}

void scrypt_release_kept_region() { region_release_kept(); }

ScryptKeptTable scrypt_take_kept_table() { return region_take_kept(); }

void scrypt_keep_table(ScryptKeptTable table) { region_keep(table); }

void scrypt_discard_table(ScryptKeptTable table) { region_discard(table); }
