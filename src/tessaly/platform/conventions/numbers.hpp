#pragma once
// Numbers in texts, as the door writes and reads them.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// Decimal with one leading blank where a minus sign would stand: " 5", "-5".
std::string NumberText(std::int64_t n);
// Decimal without the leading blank: "5", "-5".
std::string TrimmedNumber(std::int64_t n);

// The value of the number a text begins with: leading blanks, an optional sign,
// digits with an optional decimal point and exponent. 0 when there is none.
double NumericValue(std::string_view text);
// Rounded to the nearest whole number, a half to the even neighbour, and kept
// inside the type's range.
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);
inline std::int16_t Int16Value(std::string_view text) { return ToInt16(NumericValue(text)); }
inline std::int32_t Int32Value(std::string_view text) { return ToInt32(NumericValue(text)); }

}  // namespace tessaly
