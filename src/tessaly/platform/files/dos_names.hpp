#pragma once
// The pure part of finding DOS names on a file system that keeps letter case:
// which entry of a folder a name means, and splitting paths into folder and name.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaly {

// Equal when only ASCII letter case differs (DOS folded nothing else).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The entry of a folder that `wanted` means: the entry spelled exactly so,
// else of those equal ignoring case the first in byte order, so that every
// node picks the same one.
std::optional<std::string> MatchDosName(std::string_view wanted,
                                        std::span<const std::string> entries);

struct PathParts {
  std::string folder;  // "" for the current folder, "/" for the root
  std::string name;
};
// "a/b/c" -> {"a/b", "c"}; "/c" -> {"/", "c"}; "c" -> {"", "c"}.
PathParts SplitPath(std::string_view path);
// The inverse of SplitPath: JoinPath("", "c") == "c", JoinPath("/", "c") == "/c".
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace tessaly
