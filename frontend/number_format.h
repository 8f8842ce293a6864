// Number formatting for the report: grouped decimals ("4,294,967,295") and
// lowercase hexadecimal. Pure text work on caller buffers; nothing here
// touches the console.
#ifndef VARDHASH_FRONTEND_NUMBER_FORMAT_H
#define VARDHASH_FRONTEND_NUMBER_FORMAT_H

#include <cstdint>

// The longest grouped text of a 32-bit value: "4,294,967,295".
inline constexpr uint32_t MaxGroupedLength = 13;

// FormatGrouped writes the decimal text of value leftwards so that its last
// digit lands at *end, with a comma before each further group of three
// digits: no leading zeros or commas, no terminator. Returns the number of
// characters written (digits and commas). The caller provides room for
// MaxGroupedLength characters ending at end; nothing right of end is
// touched. Each place is fixed: units at end, tens at end - 1, hundreds at
// end - 2, and for values of 1000 and more a comma at end - 3 (the report
// turns that comma into a decimal point to show milliseconds as seconds).
uint32_t FormatGrouped(char* end, uint32_t value);

// The longest grouped text of a 64-bit value: "18,446,744,073,709,551,615".
inline constexpr uint32_t MaxGroupedWideLength = 26;

// FormatGroupedWide is FormatGrouped for 64-bit values (the report's elapsed
// milliseconds, which may pass 32 bits); room for MaxGroupedWideLength.
uint32_t FormatGroupedWide(char* end, uint64_t value);

// FormatGroupedLine writes the grouped text of value at the start of dest,
// NUL-terminated; a flag other than 0 puts CR LF before the NUL. dest needs
// MaxGroupedLength + 3 bytes.
void FormatGroupedLine(char* dest, uint32_t value, uint32_t append_crlf);

// HexDigits writes the low count (at least 1) hexadecimal digits of value
// leftwards, lowercase, the least significant one at *last; no terminator.
void HexDigits(char* last, uint32_t value, uint32_t count);

// FormatHex32 writes the 32 bytes as 64 lowercase hexadecimal digits
// followed by a NUL into out (at least Hex32TextSize bytes), byte i filling
// places 2i (high four bits) and 2i + 1 (low four bits).
inline constexpr uint32_t Hex32TextSize = 64 + 1;
void FormatHex32(char* out, const uint8_t* bytes);

#endif  // VARDHASH_FRONTEND_NUMBER_FORMAT_H
