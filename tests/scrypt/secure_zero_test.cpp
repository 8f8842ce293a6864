// secure_zero clears exactly the bytes it is given, at any address and
// length, and leaves its neighbours alone.
#include "scrypt/secure_zero.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

TEST(SecureZero, ClearsExactlyTheGivenBytes) {
  // Lengths around the widths a wipe may store at, and a 64 KiB wipe as the
  // engine makes; offsets that leave the start unaligned.
  const uint32_t lengths[] = {1, 3, 7, 8, 15, 16, 31, 33, 63, 64, 65, 255, 65536 + 5};
  for (uint32_t len : lengths) {
    for (size_t offset = 0; offset < 9; ++offset) {
      std::vector<uint8_t> bytes(len + 32, 0xa5);
      secure_zero(bytes.data() + offset, len);
      for (size_t i = 0; i < bytes.size(); ++i) {
        const bool inside = i >= offset && i < offset + len;
        ASSERT_EQ(bytes[i], inside ? 0 : 0xa5) << "len " << len << ", offset " << offset << ", byte " << i;
      }
    }
  }
}

TEST(SecureZero, ZeroLengthTouchesNothing) {
  uint8_t byte = 0x5a;
  secure_zero(&byte, 0);
  EXPECT_EQ(byte, 0x5a);
  secure_zero(nullptr, 0);  // a null buffer with nothing to clear is allowed
}

}  // namespace
