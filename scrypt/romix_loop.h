// The ROMix loop shared by every variant (RFC 7914 section 5). A variant is
// its word-order step and its BlockMix; both are template arguments, so each
// variant gets its own copy of the loop with its BlockMix inlined. The
// BlockMix loop over sub-blocks (section 4) is shared too: a variant gives
// it its Salsa20/8 state.
//
// Everything here has internal linkage (the unnamed namespace below), like
// the helpers of scrypt/endian.h it uses: every instruction-set form of the
// vector variant includes this header, and an out-of-line copy built for
// one form must never serve another (or the portable variant) at link time.
#ifndef VARDHASH_SCRYPT_ROMIX_LOOP_H
#define VARDHASH_SCRYPT_ROMIX_LOOP_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scrypt/endian.h"

namespace {  // NOLINT: internal linkage per file, on purpose (see above)

// prefetch_sub_block, prefetch_sub_block_for_write: ask the processor to
// start loading a sub-block that is read, or written, soon. Only hints: they
// compile to nothing where the compiler has no such builtin, and never fault.
inline void prefetch_sub_block(const uint8_t* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  static_cast<void>(p);
#endif
}
inline void prefetch_sub_block_for_write(uint8_t* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p, 1);
#else
  static_cast<void>(p);
#endif
}


// How many sub-blocks ahead BlockMix asks for the table. With mix, the table
// entry is at a random index of a table larger than the caches, read once
// front to back; without mix, BlockMix fills the next table entry, and every
// store to a line not yet in cache holds up the stores behind it (16 of them
// a sub-block in the portable form). The processor's own prefetcher stops at
// each 4 KiB page and needs a few misses to start again, so BlockMix asks
// itself. The distance has to cover the memory's latency without evicting
// lines still in use; a new value is judged by the ROMix's time against its
// floor in bench/compare_scrypt.
inline constexpr size_t kTablePrefetchAhead = 8;

// BlockMixRoutine(out, in, mix, r): writes scryptBlockMix(in XOR mix) to out,
// or scryptBlockMix(in) when mix is null, all blocks in the variant's word
// layout. out must not overlap in or mix.
using BlockMixRoutine = void (*)(uint8_t* out, const uint8_t* in,
                                 const uint8_t* mix, uint32_t r);

// WordOrderRoutine(block, count): converts count consecutive sub-blocks
// between RFC 7914's word order and the variant's layout, in place; applying
// it twice restores the block.
using WordOrderRoutine = void (*)(uint8_t* block, uint32_t count);

// Integerify(X) of RFC 7914 reduced to 32 bits: the first word of the
// block's last sub-block. Every layout keeps this word in place.
inline uint32_t romix_index_word(const uint8_t* block, size_t block_bytes) {
  return load32_le(block + block_bytes - 64);
}

// blockmix_loop: scryptBlockMix(in XOR mix), or scryptBlockMix(in) when
// kWithMix is false, written to out: the BlockMixRoutine contract for a
// variant whose running 16-word Salsa20/8 state is a State, which has
//   State()                            the zero state,
//   xor_sub_block<kWithMix>(p, q)      X ^= sub-block p, and ^= q with mix,
//   xor_salsa20_8_store<kWithMix>(p, q, y)
//                                      the same XOR, then X = Salsa20/8(X),
//                                      then sub-block y = X (one step, so a
//                                      variant can fuse them),
// all in the variant's word layout. Instantiated with and without mix, so
// the hot loop carries no test of it.
template <typename State, bool kWithMix>
inline void blockmix_loop(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                          uint32_t r) {
  const size_t count = 2 * size_t{r};
  auto at = [](const uint8_t* block, size_t k) { return block + 64 * k; };

  // The table entry's index has only just been computed: ask for its first
  // sub-blocks before the first one is needed, and keep asking ahead below.
  if constexpr (kWithMix)
    for (size_t k = 0; k < kTablePrefetchAhead && k < count; ++k) prefetch_sub_block(at(mix, k));

  // 1. X = B_{2r-1}
  State x;
  x.template xor_sub_block<kWithMix>(at(in, count - 1),
                                     kWithMix ? at(mix, count - 1) : nullptr);

  // 2. for i = 0 to 2r - 1: T = X xor B_i; X = Salsa(T); Y_i = X
  // 3. B' = (Y_0, Y_2, ..., Y_{2r-2}, Y_1, Y_3, ..., Y_{2r-1}): even i land in
  //    the first half of out, odd i in the second.
  // Two sub-blocks a pass, the even one and the odd one, so that each has
  // its own output cursor and the loop keeps no parity: in the portable
  // form every register the loop does not hold is one more for the core.
  uint8_t* even = out;
  uint8_t* odd = out + 64 * size_t{r};
  static_assert(kTablePrefetchAhead % 2 == 0, "the loop prefetches whole pairs");
  constexpr size_t kPairsAhead = kTablePrefetchAhead / 2;
  for (size_t i = 0; i < count; i += 2, even += 64, odd += 64) {
    if constexpr (kWithMix) {
      if (i + kTablePrefetchAhead + 1 < count) {
        prefetch_sub_block(at(mix, i + kTablePrefetchAhead));
        prefetch_sub_block(at(mix, i + kTablePrefetchAhead + 1));
      }
    } else {
      if (i + kTablePrefetchAhead + 1 < count) {
        prefetch_sub_block_for_write(even + 64 * kPairsAhead);
        prefetch_sub_block_for_write(odd + 64 * kPairsAhead);
      }
    }
    x.template xor_salsa20_8_store<kWithMix>(at(in, i), kWithMix ? at(mix, i) : nullptr, even);
    x.template xor_salsa20_8_store<kWithMix>(at(in, i + 1), kWithMix ? at(mix, i + 1) : nullptr, odd);
  }
}

// blockmix_with_state: a BlockMixRoutine body over blockmix_loop, choosing
// the instantiation by whether mix is given.
template <typename State>
inline void blockmix_with_state(uint8_t* out, const uint8_t* in,
                                const uint8_t* mix, uint32_t r) {
  if (mix != nullptr)
    blockmix_loop<State, true>(out, in, mix, r);
  else
    blockmix_loop<State, false>(out, in, nullptr, r);
}

// romix_loop: the RomixRoutine contract of scrypt/romix.h, for the variant
// given by word_order and blockmix.
template <WordOrderRoutine word_order, BlockMixRoutine blockmix>
inline void romix_loop(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N,
                       uint32_t r) {
  const size_t block_bytes = 128 * size_t{r};
  const uint32_t mask = N - 1;
  auto entry = [=](uint32_t j) { return V + j * block_bytes; };

  word_order(B, 2 * r);

  // 1. X = B
  // 2. for i = 0 to N - 1: V_i = X; X = scryptBlockMix(X)
  //    The table is filled in place: V_0 is the one copy, and every later
  //    entry is the BlockMix of the one before, so no running X is kept.
  std::memcpy(entry(0), B, block_bytes);
  for (uint32_t i = 0; i + 1 < N; ++i) blockmix(entry(i + 1), entry(i), nullptr, r);
  blockmix(B, entry(N - 1), nullptr, r);

  // 3. for i = 0 to N - 1:
  //      j = Integerify(X) mod N
  //      T = X xor V_j; X = scryptBlockMix(T)
  //    Two steps per pass, alternating between B and Y, so no block is
  //    copied; the XOR with V_j happens inside BlockMix. For N a power of
  //    two the mask is exactly mod N. Counted in passes so that no N can
  //    wrap the counter.
  for (uint32_t passes = N / 2 + N % 2; passes > 0; --passes) {
    blockmix(Y, B, entry(romix_index_word(B, block_bytes) & mask), r);
    blockmix(B, Y, entry(romix_index_word(Y, block_bytes) & mask), r);
  }

  // 4. B' = X
  word_order(B, 2 * r);
}

}  // namespace

#endif  // VARDHASH_SCRYPT_ROMIX_LOOP_H
