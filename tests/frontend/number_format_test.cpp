// Grouped decimals and hexadecimal, against hand-written tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front_end_state.h"
#include "frontend/console_output.h"
#include "frontend/number_format.h"
#include "recording_platform.h"

namespace {

// A value with its expected comma-grouped decimal text.
struct GroupedCase {
  uint32_t value;
  const char* text;
};

// The cases sit on either side of each new comma (999/1000, 999999/1000000) and run up to the
// largest uint32_t, which gives the longest text at 13 characters.
constexpr GroupedCase GroupedCases[] = {
    {0, "0"},          {7, "7"},
    {999, "999"},      {1000, "1,000"},
    {65536, "65,536"}, {999999, "999,999"},
    {1000000, "1,000,000"}, {4294967295u, "4,294,967,295"},
};

// FormatGrouped writes so that the last digit lands at end itself, not before it, and returns the
// number of characters including commas. With end at area + 20 and "1,000", the text fills
// area[16..20].
TEST(FormatGrouped, WritesTheGroupedTextEndingAtEndAndCountsIt) {
  for (const auto& c : GroupedCases) {
    // A sentinel-filled area: only the text's own places may change.
    char area[32];
    // The '#' fill shows any byte the call touches outside the text.
    std::memset(area, '#', sizeof area);
    char* const end = area + 20;
    const uint32_t count = FormatGrouped(end, c.value);
    const size_t length = std::strlen(c.text);
    EXPECT_EQ(count, length) << c.value;
    EXPECT_EQ(std::string(end + 1 - length, length), c.text) << c.value;
    // The 21 - length bytes before the text stay untouched.
    EXPECT_EQ(std::string(area, 21 - length), std::string(21 - length, '#')) << c.value;
    // The 11 bytes after end stay '#', so no terminator is written past the last digit.
    EXPECT_EQ(std::string(end + 1, 11), std::string(11, '#')) << c.value;
  }
}

TEST(FormatGrouped, PutsTheThousandsCommaThreePlacesLeftOfEnd) {
  // The report relies on it to turn milliseconds into seconds.
  for (const uint32_t value : {1000u, 1001u, 12345u, 999999u, 1234567u, 4294967295u}) {
    // A 16-byte area with end at index 14 fits the 13-character maximum in area[2..14].
    char area[16] = {};
    char* const end = area + 14;
    FormatGrouped(end, value);
    EXPECT_EQ(end[-3], ',') << value;
    // The units digit sits at end[0], so for 12345 the text "12,345" has ',' at end[-3] and '5' at
    // end[0].
    EXPECT_EQ(end[0], static_cast<char>('0' + value % 10)) << value;
  }
}

// FormatGroupedLine writes from the start of the buffer, adds CR LF when flag is nonzero, and ends
// with a NUL.
TEST(FormatGroupedLine, WritesAtTheStartWithOptionalCrLf) {
  struct Case {
    uint32_t value;
    uint32_t flag;
    const char* text;
  };
  const Case cases[] = {
      {5, 0, "5"},
      {1234, 1, "1,234\r\n"},
      {0, 1, "0\r\n"},
      {4294967295u, 1, "4,294,967,295\r\n"},
      {4294967295u, 0, "4,294,967,295"},
  };
  for (const auto& c : cases) {
    std::memset(LineBuffer, '#', sizeof LineBuffer);
    FormatGroupedLine(LineBuffer, c.value, c.flag);
    const size_t length = std::strlen(c.text);
    // Comparing length + 1 bytes takes in the NUL, so a missing or misplaced terminator fails.
    EXPECT_EQ(std::string(LineBuffer, length + 1), std::string(c.text, length + 1))
        << c.value;
    EXPECT_EQ(LineBuffer[length + 1], '#') << "nothing after the NUL";
  }
}

// HexDigits puts the lowest nibble at last and moves left for count digits. Higher digits are
// dropped (0x1234 with 2 gives "34"), and a larger count pads with zeros (0x5 with 3 gives "005").
TEST(HexDigits, WritesCountLowercaseDigitsLeftwards) {
  struct Case {
    uint32_t value;
    uint32_t count;
    const char* text;
  };
  const Case cases[] = {
      {0x0, 1, "0"},     {0xab, 2, "ab"},       {0xff, 2, "ff"},
      {0x1f, 2, "1f"},   {0x1234, 2, "34"},     {0xdeadbeef, 8, "deadbeef"},
      {0x5, 3, "005"},
  };
  for (const auto& c : cases) {
    char area[12];
    std::memset(area, '#', sizeof area);
    // With last at area + 9, eight digits fill area[2..9], so area[1] and area[10] remain as
    // sentinels even for the longest case.
    char* const last = area + 9;
    HexDigits(last, c.value, c.count);
    EXPECT_EQ(std::string(last + 1 - c.count, c.count), c.text);
    EXPECT_EQ(last[1], '#');
    EXPECT_EQ(*(last - c.count), '#');
  }
}

class WriteHex32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test_platform::Reset();
    ResetFrontEndState();
    TakeHandles();
  }
};

// WriteHex32 writes the 32 bytes first to last, high nibble first, as one 64-digit write per call.
// In mixed, byte 13 is 0xA5 + 91 = 0x100, which wraps to 0x00 and shows as "00" in the middle of
// the third write.
TEST_F(WriteHex32Test, WritesSixtyFourLowercaseDigitsInOneWrite) {
  uint8_t ascending[32];
  for (int i = 0; i < 32; ++i) ascending[i] = static_cast<uint8_t>(i);
  const uint8_t zeros[32] = {};
  uint8_t mixed[32];
  for (int i = 0; i < 32; ++i) mixed[i] = static_cast<uint8_t>(0xA5 + 7 * i);

  WriteHex32(zeros);
  WriteHex32(ascending);
  WriteHex32(mixed);

  const auto& writes = test_platform::Writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0], std::string(64, '0'));
  EXPECT_EQ(writes[1],
            "000102030405060708090a0b0c0d0e0f"
            "101112131415161718191a1b1c1d1e1f");
  EXPECT_EQ(writes[2],
            "a5acb3bac1c8cfd6dde4ebf2f900070e"
            "151c232a31383f464d545b626970777e");
  // The digits are built in LineBuffer and terminated at index 64.
  EXPECT_EQ(LineBuffer[64], '\0');
}

}  // namespace
