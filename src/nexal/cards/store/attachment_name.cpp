#include "nexal/cards/store/attachment_name.hpp"

#include <cerrno>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/dos_names.hpp"

namespace nexal {
namespace {

constexpr std::string_view kAttachmentExtension = ".CCC";
constexpr std::size_t kAttachmentDigits = 8;

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kLongestFileName || name.front() == '.') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Blanks would split a DOS command line; control bytes (NUL above all) are no name.
    if (c == '/' || c == '\\' || byte <= ' ' || byte == 0x7F) return false;
  }
  return true;
}

bool IsAttachmentName(std::string_view name) {
  if (name.size() != kAttachmentDigits + kAttachmentExtension.size()) return false;
  for (std::size_t i = 0; i < kAttachmentDigits; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return tessaly::EqualsIgnoringCase(name.substr(kAttachmentDigits), kAttachmentExtension);
}

std::optional<std::string> AttachmentFileName(std::string_view field) {
  std::string name = tessaly::Trim(field);
  if (!IsAttachmentName(name)) return std::nullopt;
  return name;
}

std::string NewAttachmentName(const tessaly::CivilTime& now) {
  return tessaly::ClockFileName(now, std::string(kAttachmentExtension));
}

std::optional<std::string> ReserveAttachmentName(tessaly::FileSystem& fs,
                                                 const tessaly::CivilTime& now) {
  // A day of seconds tries every time of day once.
  constexpr int kSecondsPerDay = 86'400;
  tessaly::Millis at = tessaly::MillisFromCivil(now);
  for (int step = 0; step < kSecondsPerDay; ++step, at += 1000) {
    std::string name = NewAttachmentName(tessaly::CivilFromMillis(at));
    if (fs.Exists(name)) continue;
    try {
      fs.Open(name, tessaly::OpenMode::kCreateNew);
      return name;
    } catch (const tessaly::PlatformError& e) {
      // Another node claimed it since the look: the next second then.
      if (e.errnum() != EEXIST) throw;
    }
  }
  return std::nullopt;
}

}  // namespace nexal
