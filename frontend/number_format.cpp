#include "frontend/number_format.h"

#include <cstring>

uint32_t FormatGrouped(char* end, uint32_t value) { return FormatGroupedWide(end, value); }

uint32_t FormatGroupedWide(char* end, uint64_t value) {
  // Counted leftwards from end, so no pointer ever points before the text.
  uint32_t group_counter = 4;
  uint32_t written = 0;
  do {
    const auto digit = static_cast<uint32_t>(value % 10);
    value /= 10;
    if (--group_counter == 0) {
      group_counter = 3;
      *(end - written++) = ',';
    }
    *(end - written++) = static_cast<char>('0' + digit);
  } while (value != 0);
  return written;
}

void FormatGroupedLine(char* dest, uint32_t value, uint32_t append_crlf) {
  // Built right-aligned in a local area, then copied to the start of dest.
  char area[20];
  char* const last = area + MaxGroupedLength - 1;  // room for 13 characters
  const uint32_t length = FormatGrouped(last, value);
  std::memcpy(dest, last + 1 - length, length);
  char* tail = dest + length;
  if (append_crlf != 0) {
    *tail++ = '\r';
    *tail++ = '\n';
  }
  *tail = '\0';
}

void HexDigits(char* last, uint32_t value, uint32_t count) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (uint32_t i = 0; i < count; ++i) {
    *(last - i) = Digits[value & 0xF];
    value >>= 4;
  }
}

void FormatHex32(char* out, const uint8_t* bytes) {
  for (uint32_t i = 0; i < 32; ++i) HexDigits(out + 2 * i + 1, bytes[i], 2);
  out[64] = '\0';
}
