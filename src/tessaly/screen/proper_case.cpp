#include "tessaly/screen/proper_case.hpp"

#include <string>

namespace tessaly {
namespace {

// The PC character set's letters with both cases: each capital beside its small letter.
struct CasePair {
  unsigned char upper, lower;
};
constexpr CasePair kAccentedPairs[] = {
    {0x80, 0x87},  // Ç ç
    {0x9A, 0x81},  // Ü ü
    {0x90, 0x82},  // É é
    {0x8E, 0x84},  // Ä ä
    {0x8F, 0x86},  // Å å
    {0x92, 0x91},  // Æ æ
    {0x99, 0x94},  // Ö ö
    {0xA5, 0xA4},  // Ñ ñ
};

unsigned char Code(char c) {
  return static_cast<unsigned char>(c);
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
// The accented letters of the PC character set (ß included), whatever their case.
bool IsAccentedLetter(char c) {
  const unsigned char code = Code(c);
  return (code >= 0x80 && code <= 0x9A) || (code >= 0xA0 && code <= 0xA5) || code == 0xE1;
}
bool IsLetter(char c) {
  return IsUpper(c) || IsLower(c) || IsAccentedLetter(c);
}
char ToUpper(char c) {
  if (IsLower(c)) return static_cast<char>(c - 'a' + 'A');
  for (const CasePair& pair : kAccentedPairs)
    if (Code(c) == pair.lower) return static_cast<char>(pair.upper);
  return c;
}
char ToLower(char c) {
  if (IsUpper(c)) return static_cast<char>(c - 'A' + 'a');
  for (const CasePair& pair : kAccentedPairs)
    if (Code(c) == pair.upper) return static_cast<char>(pair.lower);
  return c;
}

}  // namespace

void ProperCase(std::string& text) {
  bool in_word = false;
  for (char& c : text) {
    if (!IsLetter(c)) {
      in_word = false;
    } else {
      c = in_word ? ToLower(c) : ToUpper(c);
      in_word = true;
    }
  }

  // A generational numeral after a first and last name stays in capitals; a
  // single name with one ("Smith Iii") is not taken for a full name.
  if (!text.ends_with(" Ii") && !text.ends_with(" Iii") && !text.ends_with(" Iv")) return;
  const std::size_t first_space = text.find(' ');
  if (text.find(' ', first_space + 1) == std::string::npos) return;
  for (std::size_t i = text.size(); i-- > 0 && text[i] != ' ';) text[i] = ToUpper(text[i]);
}

}  // namespace tessaly
