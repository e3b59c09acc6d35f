#include "cards/attachment_name.hpp"

#include "cards/card_record.hpp"
#include "platform/text.hpp"

namespace nexal {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kLongestFileName || name.front() == '.') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Blanks would split a DOS command line; control bytes (NUL above all) are no name.
    if (c == '/' || c == '\\' || byte <= ' ' || byte == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> AttachmentFileName(std::string_view field) {
  std::string name = tessaly::Trim(field);
  if (tessaly::Upper(name) == kNoAttachment || !IsPlainFileName(name)) return std::nullopt;
  return name;
}

std::string NewAttachmentName(const tessaly::CivilTime& now) {
  return tessaly::ClockFileName(now, ".CCC");
}

}  // namespace nexal
