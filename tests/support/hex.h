// Lowercase hexadecimal of bytes, two digits a byte: how the tests write
// keys and salts, independently of the program's own formatter.
#ifndef VARDHASH_TESTS_SUPPORT_HEX_H
#define VARDHASH_TESTS_SUPPORT_HEX_H

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string ToHex(const uint8_t* bytes, size_t len) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * len);
  for (size_t i = 0; i < len; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return hex;
}

#endif  // VARDHASH_TESTS_SUPPORT_HEX_H
