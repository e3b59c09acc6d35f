#pragma once
// Which attachment names the door will touch. A card's attachment field is
// trusted only when it is a plain file name in the door's own folder: a name
// with a path in it, a hidden or oddly formed name counts as no attachment, so
// no card can make the door send or delete a file elsewhere.

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace nexal {

inline constexpr std::size_t kLongestFileName = 12;  // 8 + "." + 3

// A name of 1 to 12 characters without a path separator ("/" or "\"), a
// leading dot, blanks or control characters.
bool IsPlainFileName(std::string_view name);

// The file an attachment field names (its blanks trimmed), or nothing when the
// card has none: "NONE" in any letter case, or a name that is not plain.
std::optional<std::string> AttachmentFileName(std::string_view field);

// The name of a file uploaded now: hhmmssMM.CCC, MM the month.
std::string NewAttachmentName(const tessaly::CivilTime& now);

}  // namespace nexal
