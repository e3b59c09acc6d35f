// USERS.SYS: the caller's extended PCBoard record, 258 bytes, or 285 with an
// alias from version 1500 on. Its texts may end in NUL bytes.

#include <algorithm>
#include <array>

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/dropfiles/record_fields.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

// A record for versions below 1500.
constexpr std::size_t kShortLength = 258;
// From 1500 on, 27 bytes follow the short record: an alias flag byte at 258 and a 26-byte alias.
constexpr std::size_t kLongLength = 285;

// NULs count as blanks; blanks off both ends.
std::string Clean(std::string_view record, std::size_t at, std::size_t width) {
  // The record is fitted before this is called, so at + width never runs past its end.
  std::string text = record::Text(record, at, width);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return Trim(text);
}

}  // namespace

// Any version below 1500, negative ones included, gets the short length.
std::size_t UsersSysRecordLength(std::int16_t version) {
  return version < 1500 ? kShortLength : kLongLength;
}

// The version is the first two bytes, read little-endian. Fitting to 2 zero-fills a shorter input,
// so an empty input reads as version 0 and gets the short length.
std::int16_t UsersSysVersionOf(std::string_view bytes) {
  return record::Int16(record::Fitted(bytes, 2), 0);
}

// The input is cut or zero-filled to the version's length so that every offset read is in range.
// The whole record is kept in UsersSysRecord so that the writer changes only its own fields.
void ParseUsersSysRecord(std::string_view bytes, CallerInfo& c) {
  using namespace record;
  c.UsersSysVersion = UsersSysVersionOf(bytes);
  const std::size_t length = UsersSysRecordLength(c.UsersSysVersion);
  const std::string r = Fitted(bytes, length);
  c.UsersSysRecord = r;
  c.UserName = Clean(r, 40, 26);
  c.City = Clean(r, 66, 25);
  c.Password = Clean(r, 91, 13);
  c.DataPhone = Clean(r, 104, 14);
  c.HomePhone = Clean(r, 118, 14);
  // Only a byte of exactly 1 gives "Y".
  c.ExpertMode = Byte(r, 140) == 1 ? "Y" : "N";
  c.Protocol = Clean(r, 141, 1);
  c.SecurityLevel = Int16(r, 145);
  c.TimesOn = Int16(r, 147);
  c.PageLength = Byte(r, 149);
  c.Uploads = Int16(r, 150);
  c.Downloads = Int16(r, 152);
  c.DownloadBytesToday = Int32(r, 154);
  c.UserComment = Clean(r, 158, 31);
  c.ElapsedTimeOn = Int16(r, 220);
  c.LastConference = Int16(r, 226);
  c.TotalDownloadBytes = Int32(r, 228);
  c.TotalUploadBytes = Int32(r, 232);
  c.DeleteFlag = Byte(r, 236);
  c.MessagesRead = Int32(r, 250);
  c.MessagesLeft = Int32(r, 254);
  // A long record has an alias unless the flag byte at 258 is the character '0'.
  if (length == kLongLength) c.UserAlias = Text(r, 258, 1) != "0" ? Clean(r, 259, 26) : "";
}

// The image starts from the record kept by ParseUsersSysRecord, fitted again to its version's
// length. Any field not put here keeps its bytes as read, or zeros if nothing was kept.
std::string UsersSysRecordImage(const CallerInfo& c, const WriterContext& ctx) {
  using namespace record;
  const std::size_t length = UsersSysRecordLength(c.UsersSysVersion);
  std::string r = Fitted(c.UsersSysRecord, length);
  PutByte(r, 39, 1);
  // PutText blank-fills or cuts the text to the 6-byte field.
  PutText(r, 134, 6, ClockHourMinute(ctx.now) + " ");
  PutText(r, 141, 1, c.Protocol);
  PutInt16(r, 145, c.SecurityLevel);
  // The cast keeps only the low 8 bits of PageLength.
  PutByte(r, 149, static_cast<std::uint8_t>(c.PageLength));
  PutInt16(r, 150, c.Uploads);
  PutInt16(r, 152, c.Downloads);
  PutInt32(r, 154, c.DownloadBytesToday);
  if (length == kLongLength) PutText(r, 259, 26, c.UserAlias);
  // Counted wide, then kept to what the 16-bit field holds rather than wrapped round.
  PutInt16(r, 220, std::clamp<std::int32_t>(std::int32_t{ctx.TimeAdjust} + c.ElapsedTimeOn,
                                            INT16_MIN, INT16_MAX));
  // The text is taken as two-digit pieces at offsets 0, 2 and 4: the years after 1900, the month
  // and the day. Pieces past the end of a shorter text are passed as empty.
  const std::string& expires = c.ExpirationDate;
  PutInt16(r, 222,
           DayNumber(1900 + Int16Value(expires.substr(0, 2)),
                     Int16Value(expires.size() > 2 ? expires.substr(2, 2) : ""),
                     Int16Value(expires.size() > 4 ? expires.substr(4, 2) : "")));
  PutInt16(r, 226, c.LastConference);
  PutInt32(r, 228, c.TotalDownloadBytes);
  PutInt32(r, 232, c.TotalUploadBytes);
  PutByte(r, 236, static_cast<std::uint8_t>(c.DeleteFlag));
  PutInt32(r, 250, c.MessagesRead);
  PutInt32(r, 254, c.MessagesLeft);
  return r;
}

// Counts a quarter day per year from 1900, truncated, then adds the day and the days before the
// month, with no leap day within the year. For 1904, month 2, day 10: 4×36525/100 = 1461, +10, +31
// = 1502. A month outside 1–12 adds nothing.
std::int32_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
  static constexpr std::array<std::int32_t, 13> kDaysBefore = {0,   0,   31,  59,  90,  120, 151,
                                                               181, 212, 243, 273, 304, 334};
  std::int64_t d = (static_cast<std::int64_t>(year) * 36525 - 1900LL * 36525) / 100;
  d += day;
  if (month >= 1 && month <= 12) d += kDaysBefore[static_cast<std::size_t>(month)];
  return static_cast<std::int32_t>(d);
}

}  // namespace tessaly
