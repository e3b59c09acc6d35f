/*
 * Changes case and trims blanks, touching only the ASCII letters a-z/A-Z and the space character,
 * and pads texts to fixed-width record fields; each function returns a new string.
 */
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {

std::string Upper(std::string_view text) {
  std::string out(text);
  // Bytes outside a-z pass through unchanged.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string TrimLeft(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  // An empty or all-blank text has nothing but blanks and trims to empty; tabs are not blanks
  // here.
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string FixedField(std::string_view text, std::size_t width) {
  // With width 3, substr cuts "ABCDEF" to "ABC", and resize pads "AB" to "AB ".
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

bool SameField(std::string_view a, std::string_view b, bool ignore_case) {
  // Only trailing blanks are ignored, so "AB " matches "ab" with ignore_case, but " AB" does not.
  if (ignore_case) return TrimRight(Upper(a)) == TrimRight(Upper(b));
  return TrimRight(a) == TrimRight(b);
}

}  // namespace tessaly
