/*
 * Pure string helpers: ASCII-only case comparison, the choice of which folder entry a DOS name
 * means, and splitting or joining a path at its last slash.
 */
#include "tessaly/platform/files/dos_names.hpp"

namespace tessaly {
namespace {

char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::optional<std::string> MatchDosName(std::string_view wanted,
                                        std::span<const std::string> entries) {
  const std::string* best = nullptr;
  for (const std::string& entry : entries) {
    // An exact spelling wins at once, even after case matches were seen; among case matches the
    // least in byte order is kept, e.g. "Card.dat" before "card.DAT".
    if (entry == wanted) return entry;
    if (EqualsIgnoringCase(entry, wanted) && (best == nullptr || entry < *best)) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

PathParts SplitPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  std::string_view folder = path.substr(0, slash);
  // A slash at the very front leaves an empty folder, which is the root: "/c" gives "/".
  if (folder.empty()) folder = "/";
  return {std::string(folder), std::string(path.substr(slash + 1))};
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // A folder already ending in a slash, such as the root, gets no second one; an empty folder
  // leaves the name relative.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace tessaly
