// Test helpers: byte strings from hexadecimal, from text and from a seeded
// generator.
#ifndef VARDHASH_TESTS_SCRYPT_BYTES_H
#define VARDHASH_TESTS_SCRYPT_BYTES_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Bytes from hexadecimal digits; spaces and newlines are skipped, so the
// published vectors can be pasted as they are laid out.
inline std::vector<uint8_t> Hex(std::string_view digits) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not a hex digit");
  };
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : digits) {
    if (c == ' ' || c == '\n') continue;
    const int v = nibble(c);
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

inline const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

inline uint32_t Len(std::string_view text) { return static_cast<uint32_t>(text.size()); }

inline std::vector<uint8_t> Vec(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// count bytes from a seeded generator; tests fix and print the seed so a
// failure replays as it happened.
inline std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

#endif  // VARDHASH_TESTS_SCRYPT_BYTES_H
