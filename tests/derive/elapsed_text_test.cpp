/*
 * Checks that FormatElapsedSeconds writes a millisecond count into a caller's area of
 * ElapsedTextAreaSize bytes as seconds with three decimals and commas between thousands. It
 * returns where the text starts inside that area. Counts on both sides of 2^32 and the uint64_t
 * maximum show that no high bits are dropped.
 */
#include "derive/elapsed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(FormatElapsedSeconds, ShowsMillisecondsAsSecondsWithThreeDecimals) {
  struct Case {
    uint64_t milliseconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.000"},
      {5, "0.005"},
      {50, "0.050"},
      {999, "0.999"},
      {1000, "1.000"},
      {1234, "1.234"},
      {5012, "5.012"},
      {12345, "12.345"},
      {999999, "999.999"},
      {1000000, "1,000.000"},
      {1234567, "1,234.567"},
      {4294967295, "4,294,967.295"},
      {4294967296, "4,294,967.296"},
      {std::numeric_limits<uint64_t>::max(), "18,446,744,073,709,551.615"},
  };
  for (const Case& c : cases) {
    char area[ElapsedTextAreaSize];
    EXPECT_STREQ(FormatElapsedSeconds(area, c.milliseconds), c.text) << c.milliseconds;
  }
}

TEST(FormatElapsedSeconds, TheTextStaysInsideItsArea) {
  char area[ElapsedTextAreaSize];
  const char* text = FormatElapsedSeconds(area, std::numeric_limits<uint64_t>::max());
  EXPECT_GE(text, area);
  // The largest count gives 26 characters, and its terminating NUL must still fall before the
  // area's end.
  EXPECT_LT(text + std::strlen(text), area + ElapsedTextAreaSize);
}

}  // namespace
