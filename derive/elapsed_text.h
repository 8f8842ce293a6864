// The elapsed time of the report: milliseconds shown as seconds with three
// decimals and grouped whole seconds ("0.005", "1.234", "1,234.567").
#ifndef VARDHASH_DERIVE_ELAPSED_TEXT_H
#define VARDHASH_DERIVE_ELAPSED_TEXT_H

#include <cstdint>

// Room for the longest text, that of 2^64 - 1 milliseconds
// ("18,446,744,073,709,551.615"), and its terminator.
inline constexpr uint32_t ElapsedTextAreaSize = 32;

// Builds the text of milliseconds in area and returns where it starts; it
// ends with a NUL inside area.
const char* FormatElapsedSeconds(char (&area)[ElapsedTextAreaSize], uint64_t milliseconds);

#endif  // VARDHASH_DERIVE_ELAPSED_TEXT_H
