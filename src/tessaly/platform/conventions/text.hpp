#pragma once
// Text conventions shared by every layer: DOS-style case changes (a-z only),
// trimming, and fixed-width fields as stored in records.

#include <string>
#include <string_view>

namespace tessaly {

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
std::string Trim(std::string_view text);       // blanks off both ends
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);  // trailing blanks off

// A text stored in a field of `width` bytes: cut to the width, blank-filled on the right.
std::string FixedField(std::string_view text, std::size_t width);
// Two field texts are the same once trailing blanks are removed (optionally upper-cased).
bool SameField(std::string_view a, std::string_view b, bool ignore_case = false);

}  // namespace tessaly
