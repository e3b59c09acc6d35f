// PCBoard: PCBOARD.SYS (one 128-byte record), PCBOARD.DAT (which names the
// users file) and the caller's 400-byte record of the users file.

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/dropfiles/record_fields.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

constexpr std::int16_t kIllegalFunctionCall = 5;
constexpr std::int16_t kInputPastEnd = 62;

// Only an exact "-1" is true; "0", " -1" or blanks give 0.
std::int16_t Toggle(std::string_view field) {
  return field == "-1" ? -1 : 0;
}

// MID$-style: characters from position `from` (counted from 1), at most `count`.
std::string Mid(std::string_view text, std::size_t from, std::size_t count) {
  // A start past the end gives an empty text, and substr clips count at the end, so Mid("0611", 3,
  // 5) is "11".
  if (from > text.size()) return {};
  return std::string(text.substr(from - 1, count));
}

}  // namespace

void ParsePcbSysRecord(std::string_view bytes, std::int16_t type, CallerInfo& c) {
  using namespace record;
  // The whole fitted record is kept so that PcbSysRecordImage can rewrite only its own fields and
  // carry every other byte back unchanged; offsets below count from 0.
  const std::string r = Fitted(bytes, kPcbSysLength);
  c.PcbSysRecord = r;
  c.PortRate = Trim(Text(r, 13, 5));
  c.BaudRate = Upper(Trim(Text(r, 18, 5)));

  c.LocalDisplay = Toggle(Text(r, 0, 2));
  c.PrinterOn = Toggle(Text(r, 2, 2));
  c.PageBell = Toggle(Text(r, 4, 2));
  c.CallerAlarm = Toggle(Text(r, 6, 2));
  c.SysopNext = Trim(Text(r, 8, 1));
  c.ErrorCorrecting = Toggle(Text(r, 9, 2));
  const bool colour = Text(r, 11, 1) == "Y";
  c.GraphicsText = colour ? "Y" : "N";
  c.ColorMode = colour ? -1 : 0;
  c.NodeChat = Text(r, 12, 1);
  c.UserRecord = Int16(r, 23);
  c.UserFirstName = Trim(Text(r, 25, 15));
  if (type == kPcboardSys) c.Password = Trim(Text(r, 40, 12));
  c.LogonMinute = Int16(r, 52);
  if (type == kPcboardSys) c.MinutesUsed = Int16(r, 54);
  c.LogonTime = Text(r, 56, 5);
  c.TimeLimit = Int16(r, 61);
  // The record holds the limit in KB: 100 becomes 102400 here, and the image divides by 1024 to
  // write 100 back.
  c.DownloadLimit = static_cast<std::int32_t>(Int16(r, 63)) * 1024;
  c.Conference = Text(r, 65, 1);
  if (type == kPcboardSys) {
    c.LanguageExt = Text(r, 80, 4);
    c.UserName = Trim(Text(r, 84, 25));
  }
  c.TimeAllowed = Int16(r, 109);
  c.NodeNumber = Byte(r, 111);
  c.ComPort = Int16Value(Text(r, 125, 1));
}

// Writes fewer fields than the parser reads: password, user name, logon time and time limit keep
// the bytes the record was read with, and offset 109 gets TimeLeft where TimeAllowed was read.
std::string PcbSysRecordImage(const CallerInfo& c, std::int16_t type) {
  using namespace record;
  std::string r = Fitted(c.PcbSysRecord, kPcbSysLength);
  PutText(r, 0, 2, NumberText(c.LocalDisplay));
  PutText(r, 2, 2, NumberText(c.PrinterOn));
  PutText(r, 4, 2, NumberText(c.PageBell));
  PutText(r, 6, 2, NumberText(c.CallerAlarm));
  PutText(r, 8, 1, c.SysopNext);
  PutText(r, 11, 1, c.GraphicsText);
  PutText(r, 12, 1, c.NodeChat);
  PutInt16(r, 54, c.MinutesUsed);
  PutInt16(r, 63, c.DownloadLimit / 1024);
  if (type == kPcboardSys) PutText(r, 80, 4, Trim(c.LanguageExt));
  PutInt16(r, 109, c.TimeLeft);
  return r;
}

std::string UsersFileFromPcboardDat(const std::vector<std::string>& lines) {
  if (lines.size() < kPcboardDatLines)
    throw DoorFailure(kInputPastEnd, "PCBOARD.DAT has fewer than 119 lines");
  return lines[kUsersFileLine - 1];
}

std::string DateFromYymmdd(std::string_view yymmdd) {
  const std::string t = Trim(yymmdd);
  // A trimmed "940611" gives "06" + "-" + "11" + "-" + "94" = "06-11-94".
  return Mid(t, 3, 2) + "-" + Mid(t, 5, 2) + "-" + Mid(t, 1, 2);
}

std::string YymmddFromDate(std::string_view date) {
  // Takes characters 7-8, 1-2 and 4-5, so "06-11-94" becomes "940611"; an empty date gives an
  // empty text.
  return Mid(date, 7, 2) + Mid(date, 1, 2) + Mid(date, 4, 2);
}

void ParsePcbUserRecord(std::string_view bytes, std::int16_t type, CallerInfo& c) {
  using namespace record;
  const std::string r = Fitted(bytes, kPcbUserLength);
  c.PcbUserRecord = r;
  // The three dates are taken for both types; LastScanDate and ExpirationDate stay in their raw
  // six-character form and are written back that way.
  c.LastCallDate = DateFromYymmdd(Text(r, 87, 6));
  c.LastScanDate = Text(r, 101, 6);
  c.ExpirationDate = Text(r, 185, 6);
  // Every other field is read only from a PCBOARD.SYS caller's record.
  if (type != kPcboardSys) return;
  c.City = Trim(Text(r, 25, 24));
  c.DataPhone = Trim(Text(r, 61, 13));
  c.HomePhone = Trim(Text(r, 74, 13));
  c.ExpertMode = Text(r, 98, 1);
  c.Protocol = Text(r, 99, 1);
  c.SecurityLevel = Byte(r, 107);
  c.TimesOn = Int16(r, 108);
  c.PageLength = Byte(r, 110);
  c.Uploads = Int16(r, 111);
  c.Downloads = Int16(r, 113);
  c.UserComment = Text(r, 123, 30);
}

std::string PcbUserRecordImage(const CallerInfo& c) {
  using namespace record;
  // The users file keeps both in one byte.
  if (c.SecurityLevel < 0 || c.SecurityLevel > 255 || c.PageLength < 0 || c.PageLength > 255)
    throw DoorFailure(kIllegalFunctionCall, "security level or page length does not fit a byte");
  // The range check above runs before anything is built, so the uint8_t casts below are exact: a
  // level of 255 stays 255.
  std::string r = Fitted(c.PcbUserRecord, kPcbUserLength);
  PutText(r, 25, 24, c.City);
  PutText(r, 61, 13, c.DataPhone);
  PutText(r, 74, 13, c.HomePhone);
  PutText(r, 87, 6, YymmddFromDate(c.LastCallDate));
  PutText(r, 98, 1, c.ExpertMode);
  PutText(r, 99, 1, c.Protocol);
  PutText(r, 101, 6, c.LastScanDate);
  PutByte(r, 107, static_cast<std::uint8_t>(c.SecurityLevel));
  PutInt16(r, 108, c.TimesOn);
  PutByte(r, 110, static_cast<std::uint8_t>(c.PageLength));
  PutInt16(r, 111, c.Uploads);
  PutInt16(r, 113, c.Downloads);
  PutText(r, 123, 30, c.UserComment);
  PutText(r, 185, 6, c.ExpirationDate);
  return r;
}

}  // namespace tessaly
