#pragma once
// The two records of the card files, encoded byte for byte: integers as
// little-endian int16, day numbers as little-endian IEEE-754 doubles, texts as
// CP437 bytes blank-filled to their width.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nexal {

inline constexpr std::size_t kCardRecordLength = 288;
inline constexpr std::size_t kVisitRecordLength = 48;

// Widths of the text fields, in bytes.
inline constexpr std::size_t kNameWidth = 30;
inline constexpr std::size_t kTitleWidth = 30;
inline constexpr std::size_t kStreetWidth = 40;
inline constexpr std::size_t kCityStateZipWidth = 40;
inline constexpr std::size_t kPhoneWidth = 10;
inline constexpr std::size_t kFaxWidth = 10;
inline constexpr std::size_t kCompanyWidth = 30;
inline constexpr std::size_t kSloganWidth = 70;
inline constexpr std::size_t kAttachmentWidth = 12;
inline constexpr std::size_t kVisitorNameWidth = 40;

// The attachment field of a card that has none.
inline constexpr const char* kNoAttachment = "NONE";

// One business card. Texts may hold any length in memory: encoding cuts and
// blank-fills them; decoding gives them at their full stored width.
struct CardRecord {
  std::int16_t BorderColor = 0;
  std::int16_t BackColor = 0;
  std::int16_t ForeColor = 0;
  std::int16_t CardType = 0;
  std::string Name;
  std::string Title;
  std::string Street;
  std::string CityStateZip;
  std::string Phone;
  std::string Fax;
  std::string Company;
  std::string Slogan;
  std::string Attachment;
  double EnteredOn = 0;
  bool operator==(const CardRecord&) const = default;
};

// One caller's last listing of new cards.
struct VisitRecord {
  std::string VisitorName;
  double LastVisit = 0;
  bool operator==(const VisitRecord&) const = default;
};

// Exactly kCardRecordLength bytes.
std::string EncodeCardRecord(const CardRecord& card);
// Bytes missing at the end count as zeros; bytes beyond the record are ignored.
CardRecord DecodeCardRecord(std::string_view bytes);

// Exactly kVisitRecordLength bytes.
std::string EncodeVisitRecord(const VisitRecord& visit);
VisitRecord DecodeVisitRecord(std::string_view bytes);

}  // namespace nexal
