// scrypt (RFC 7914): the entry points of the engine.
#ifndef VARDHASH_SCRYPT_SCRYPT_H
#define VARDHASH_SCRYPT_SCRYPT_H

#include <cstddef>
#include <cstdint>

#include "scrypt/romix.h"

// ScryptStatus: what became of a derivation. Only Ok leaves an output.
enum class ScryptStatus : uint8_t {
  Ok,
  InvalidCost,  // N or r is 0: the table or a block would have no size
  TooLarge,     // a region plus its alignment slack would exceed 0xFFFFFFFF bytes
  OutOfMemory,  // the heap could not supply a region
};

// scrypt_status_message: the engine's message for a status other than Ok,
// beginning "scrypt: " (null for Ok). The program writes it when it stops.
const char* scrypt_status_message(ScryptStatus status);

// scrypt_try_derive: writes out_len bytes of scrypt(password, salt, N, r,
// p) (RFC 7914 section 6) to out and returns Ok. password_len and salt_len
// may be 0, and the pointers need no alignment. out may be the very buffer
// that holds the salt: the salt is consumed before out is written; no other
// overlap is allowed. An RFC 7914 result needs N a power of two above 1
// and p >= 1; p = 0 runs no ROMix and yields PBKDF2-HMAC-SHA256(password,
// "", 1).
//
// Memory: a table of N·128·r bytes and a work region of (p + 1)·128·r
// bytes. The work region (Y and the blocks X) is wiped before the call
// returns. The table is not wiped: it waits for the next call on the same
// thread, which takes it when it asks for a table of the same size (see
// scrypt_release_kept_region); the work region goes back to the heap.
//
// Failures are returned, before out is written: InvalidCost when N or r
// is 0, TooLarge when either region plus its 63 bytes of alignment slack
// would exceed 0xFFFFFFFF bytes (on every build, so that all builds accept
// the same parameters), OutOfMemory when the heap cannot supply a region.
// A failed call leaves nothing of the password in its regions.
ScryptStatus scrypt_try_derive(const uint8_t* password, uint32_t password_len,
                               const uint8_t* salt, uint32_t salt_len, uint32_t N,
                               uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len);

// scrypt_try_derive_using: scrypt_try_derive over the given ROMix routine
// rather than the one select_romix chooses for this processor (the
// library's choice, lib/romix_choice.h). romix must be one this processor
// can run: one of romix_routines_here (scrypt/romix_selection_seam.h). The
// output is the same whichever it is.
ScryptStatus scrypt_try_derive_using(RomixRoutine romix, const uint8_t* password,
                                     uint32_t password_len, const uint8_t* salt,
                                     uint32_t salt_len, uint32_t N, uint32_t r, uint32_t p,
                                     uint8_t* out, uint32_t out_len);

// scrypt_derive: scrypt_try_derive as the program calls it, where a failure
// is the end of the process: it ends the process through fatal_handler
// (scrypt/fatal.h), with exit code 1 and the failure's message. Built only
// into the program and its tests (target vardhash_scrypt_fatal), never
// into the library, which returns every failure to its caller.
void scrypt_derive(const uint8_t* password, uint32_t password_len,
                   const uint8_t* salt, uint32_t salt_len, uint32_t N,
                   uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len);

// scrypt_release_kept_region: wipes and releases the region kept for the
// next call on the calling thread (the last call's table, whose first block
// is derived from the password by one PBKDF2 pass); does nothing when none
// is kept. A derivation calls it after its last run, so that nothing of it
// outlives it. The region of a thread that ends is released so too.
void scrypt_release_kept_region();

// ScryptKeptTable: a table taken out of a thread's keeping, so that a
// derivation whose runs may be made on different threads carries its warm
// table from one run to the next itself, and no thread keeps anything of it
// between runs. Opaque to its holder; {nullptr, 0} holds nothing.
struct ScryptKeptTable {
  uint8_t* block;
  size_t bytes;
};

// scrypt_take_kept_table: the region kept for the next call on the calling
// thread, which then keeps none.
ScryptKeptTable scrypt_take_kept_table();

// scrypt_keep_table: hands table to the calling thread's keeping for its
// next call, in place of what it kept (which is wiped and released). A
// table holding nothing changes nothing.
void scrypt_keep_table(ScryptKeptTable table);

// scrypt_discard_table: wipes and releases a table taken out of keeping.
void scrypt_discard_table(ScryptKeptTable table);

#endif  // VARDHASH_SCRYPT_SCRYPT_H
