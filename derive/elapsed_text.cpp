#include "derive/elapsed_text.h"

#include <algorithm>
#include <cstring>

#include "frontend/number_format.h"

namespace {
// The template "0.00" stands at 26..29 and the last digit lands at 30, so
// short values show the template's zeros and point in front of their digits.
constexpr uint32_t TemplatePlace = 26;
constexpr uint32_t LastDigitPlace = 30;
constexpr uint32_t PointPlace = LastDigitPlace - 3;
constexpr uint32_t ShortestText = 5;  // "0.000"

static_assert(LastDigitPlace + 1 < ElapsedTextAreaSize, "the terminator fits");
static_assert(MaxGroupedWideLength <= LastDigitPlace + 1, "the widest value fits");
}  // namespace

const char* FormatElapsedSeconds(char (&area)[ElapsedTextAreaSize], uint64_t milliseconds) {
  std::memset(area, 0, sizeof area);
  std::memcpy(area + TemplatePlace, "0.00", 4);
  const uint32_t written = FormatGroupedWide(area + LastDigitPlace, milliseconds);
  // From 1,000 ms up this place holds the comma before the last three
  // digits, which thereby becomes the decimal point.
  area[PointPlace] = '.';
  const uint32_t length = std::max(written, ShortestText);
  return area + LastDigitPlace + 1 - length;
}
