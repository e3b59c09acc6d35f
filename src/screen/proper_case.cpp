#include "screen/proper_case.hpp"

#include <string>

namespace tessaly {
namespace {

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsLetter(char c) {
  return IsUpper(c) || IsLower(c);
}
char ToUpper(char c) {
  return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
char ToLower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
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
