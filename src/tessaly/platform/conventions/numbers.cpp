/*
 * Writes numbers as the door's decimal texts and reads numbers back out of texts. NumericValue
 * scans the leading number by hand and passes only that to strtod. ToInt16 and ToInt32 round the
 * result half to even and clamp it to the type's range. So Int16Value(" 3.5xyz") is 4, and
 * Int16Value("99999") is 32767.
 */
#include "tessaly/platform/conventions/numbers.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessaly {

// A non-negative value gets the blank that a minus sign would fill, so 5 gives " 5" and -5 gives
// "-5", both two characters wide.
std::string NumberText(std::int64_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string TrimmedNumber(std::int64_t n) { return std::to_string(n); }

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Take only the leading number's own characters, so "12abc" is 12 and
  // strtod never sees hex, "inf" or "nan".
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], digits = true;
  // A point with no digits on either side, as in "-.", leaves digits false, and the value is 0.
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], digits = true;
  }
  if (!digits) return 0.0;
  // D is taken as an exponent mark like E, so "1.5D2" becomes "1.5e2", which is 150. An exponent
  // with no digits, as in "3e+", is dropped, and the value stays 3.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponent_digits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++], exponent_digits = true;
    if (exponent_digits) number += exponent;
  }
  double value = std::strtod(number.c_str(), nullptr);
  // strtod overflows "1e999" to infinity; it comes back as the largest finite double of its sign
  // instead.
  return std::isfinite(value) ? value : (value < 0 ? -std::numeric_limits<double>::max()
                                                   : std::numeric_limits<double>::max());
}

namespace {
template <typename Int>
Int RoundInto(double value) {
  // NaN has no nearest whole number and maps to 0.
  if (std::isnan(value)) return 0;
  double rounded = std::nearbyint(value);  // the default rounding mode: half to even
  // The range check is done in double before any cast, so 40000.0 clamps to 32767 for int16 rather
  // than being converted out of range.
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}
}  // namespace

std::int16_t ToInt16(double value) { return RoundInto<std::int16_t>(value); }
std::int32_t ToInt32(double value) { return RoundInto<std::int32_t>(value); }

}  // namespace tessaly
