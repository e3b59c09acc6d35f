#pragma once
// Which attachment names the door will touch. A card's attachment field counts
// only when it holds a name of the form the door gives an upload (hhmmssMM.CCC):
// any other name, a path, the door's own files, a drop file or a screen,
// counts as no attachment, so no damaged or imported card can make the door
// send, show or delete another file.

#include <optional>
#include <string>
#include <string_view>

#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace nexal {

inline constexpr std::size_t kLongestFileName = 12;  // 8 + "." + 3

// A name of 1 to 12 characters without a path separator ("/" or "\"), a
// leading dot, blanks or control characters.
bool IsPlainFileName(std::string_view name);

// Eight digits, ".CCC" in any letter case.
bool IsAttachmentName(std::string_view name);

// The file an attachment field names (its blanks trimmed), or nothing when the
// card has none: "NONE", or anything not of the attachment form.
std::optional<std::string> AttachmentFileName(std::string_view field);

// The name of a file uploaded now: hhmmssMM.CCC, MM the month.
std::string NewAttachmentName(const tessaly::CivilTime& now);

// The name for an upload starting now that no file has yet (in any letter
// case): the clock's, or the first free one a second, two ... later; nothing
// when every time of day is taken. The name is claimed at once by an empty
// file created under it, so that another node uploading in the same second
// takes the next one.
std::optional<std::string> ReserveAttachmentName(tessaly::FileSystem& fs,
                                                 const tessaly::CivilTime& now);

}  // namespace nexal
