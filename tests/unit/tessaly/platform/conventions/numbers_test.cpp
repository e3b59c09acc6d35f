/*
 * Checks the number conventions. NumberText writes a non-negative number with a blank in the
 * sign's place, and NumericValue reads the leading number of a text as a double. Int16Value and
 * Int32Value round that number half to even and hold it within their type's range. One table of
 * texts drives a parameterised test, each case named by SpelledName.
 */
#include "tessaly/platform/conventions/numbers.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "support/case_names.hpp"

namespace tessaly {
namespace {

TEST(NumberForms, PlainFormKeepsTheSignPlace) {
  EXPECT_EQ(NumberText(5), " 5");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-5), "-5");
  EXPECT_EQ(NumberText(2449719), " 2449719");
  // TrimmedNumber drops the blank kept for the sign.
  EXPECT_EQ(TrimmedNumber(5), "5");
  EXPECT_EQ(TrimmedNumber(-12), "-12");
}

// One text, with what NumericValue and Int16Value should make of it.
struct ValueCase {
  const char* text;
  double value;
  std::int16_t as_int16;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

// The text with its signs, points and colons spelled out: "-2.5" is Minus2Point5.
std::string SpelledName(const ::testing::TestParamInfo<ValueCase>& info) {
  std::string spelled;
  for (const char c : std::string_view(info.param.text)) {
    switch (c) {
      case '-':
        spelled += "Minus";
        break;
      case '+':
        spelled += "Plus";
        break;
      case '.':
        spelled += "Point";
        break;
      case ':':
        spelled += "Colon";
        break;
      default:
        spelled += c;
    }
  }
  return testing::CaseName(spelled);
}

class NumericValueTable : public ::testing::TestWithParam<ValueCase> {};

// Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14, and -2.5 gives -2.
TEST_P(NumericValueTable, LeadingNumberRoundedHalfToEven) {
  const ValueCase& c = GetParam();
  EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(Int16Value(c.text), c.as_int16) << '"' << c.text << '"';
}

// Reading stops at the first character that cannot continue a number, so "-7x" is -7, "12 34" is
// 12 and "1E" is 1. Leading blanks are skipped, and a text with no leading decimal number, hex and
// "inf" among them, gives 0. "38400 BAUD" is 38400 as a double but 32767 as a 16-bit value.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValueTable,
    ::testing::Values(ValueCase{"12.5", 12.5, 12}, ValueCase{"13.5", 13.5, 14},
                      ValueCase{"2.5", 2.5, 2}, ValueCase{"-2.5", -2.5, -2},
                      ValueCase{"12.6", 12.6, 13}, ValueCase{"abc", 0, 0},
                      ValueCase{"", 0, 0}, ValueCase{"   42", 42, 42},
                      ValueCase{"+7", 7, 7}, ValueCase{"-7x", -7, -7},
                      ValueCase{"38400 BAUD", 38400, 32767}, ValueCase{"1E3", 1000, 1000},
                      ValueCase{"2.5e1", 25, 25}, ValueCase{"1E", 1, 1},
                      ValueCase{".5", 0.5, 0}, ValueCase{"1.5", 1.5, 2},
                      ValueCase{"-", 0, 0}, ValueCase{"COM2:", 0, 0},
                      ValueCase{"2:", 2, 2}, ValueCase{"0x1F", 0, 0},
                      ValueCase{"inf", 0, 0}, ValueCase{"12 34", 12, 12}),
    SpelledName);

// A value out of range gives the type's limit, even when it is too large for a double as 1e999 is.
// 2147483646.5 rounds half to even, down to 2147483646.
TEST(NumericValue, HugeNumbersAreClampedToTheFieldsRange) {
  EXPECT_EQ(Int16Value("99999999999999999999"), std::numeric_limits<std::int16_t>::max());
  EXPECT_EQ(Int16Value("-99999"), std::numeric_limits<std::int16_t>::min());
  EXPECT_EQ(Int32Value("1e300"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Int32Value("1e999"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Int32Value("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(Int32Value("2147483646.5"), 2147483646);
}

}  // namespace
}  // namespace tessaly
