/*
 * Turns a case's text into a name gtest accepts: ASCII letters and digits stay, every other byte
 * becomes '_', and "Empty" stands in for an empty text.
 */
#include "support/case_names.hpp"

namespace tessaly::testing {

std::string CaseName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    name += kept ? c : '_';
  }
  return name;
}

}  // namespace tessaly::testing
