// Byte-order helpers: the engine's words are stored little-endian (scrypt
// blocks) or big-endian (SHA-256) whatever the host's own order. Every load
// and store goes through memcpy, so no pointer needs any alignment; on a
// host of the matching order each one compiles to a plain move, on the
// other to a move and a byte swap.
//
// Every helper here has internal linkage (the unnamed namespace below):
// the files built for an x86 extension include them, and an out-of-line
// copy built with wider instructions must never stand in for another
// file's copy at link time.
#ifndef VARDHASH_SCRYPT_ENDIAN_H
#define VARDHASH_SCRYPT_ENDIAN_H

#include <bit>
#include <cstdint>
#include <cstring>

namespace {  // NOLINT: internal linkage in every file, on purpose (see above)

namespace endian_detail {

// Reverses the four bytes of a word; compilers turn this into bswap.
constexpr uint32_t swap32(uint32_t w) {
  return (w >> 24) | ((w >> 8) & 0x0000FF00u) | ((w << 8) & 0x00FF0000u) |
         (w << 24);
}

static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big,
              "mixed-endian hosts are not supported");

}  // namespace endian_detail

// load32: the word stored in the 4 bytes at p in the given byte order.
template <std::endian order>
inline uint32_t load32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (order != std::endian::native) w = endian_detail::swap32(w);
  return w;
}

// store32: writes w to the 4 bytes at p in the given byte order.
template <std::endian order>
inline void store32(uint8_t* p, uint32_t w) {
  if constexpr (order != std::endian::native) w = endian_detail::swap32(w);
  std::memcpy(p, &w, sizeof w);
}

// Little-endian: the words of scrypt blocks.
inline uint32_t load32_le(const uint8_t* p) { return load32<std::endian::little>(p); }
inline void store32_le(uint8_t* p, uint32_t w) { store32<std::endian::little>(p, w); }

// Big-endian: the words, lengths and digests of SHA-256.
inline uint32_t load32_be(const uint8_t* p) { return load32<std::endian::big>(p); }
inline void store32_be(uint8_t* p, uint32_t w) { store32<std::endian::big>(p, w); }

// store64_be: writes w to the 8 bytes at p, most significant byte first.
inline void store64_be(uint8_t* p, uint64_t w) {
  store32_be(p, static_cast<uint32_t>(w >> 32));
  store32_be(p + 4, static_cast<uint32_t>(w));
}

}  // namespace

#endif  // VARDHASH_SCRYPT_ENDIAN_H
