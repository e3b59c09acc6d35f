// TRIBBS.SYS: 18 lines taken as they stand; the BBS's sysop name replaces the configured one.

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

std::string Num(std::int64_t n) {
  return TrimmedNumber(n);
}

}  // namespace

void ParseTriBbs(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c) {
  const std::vector<std::string> t = LineTable(lines, kTriBbsLines, /*trim=*/false);
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };

  c.UserRecord = Int16Value(line(1));
  c.UserName = line(2);
  // The first name is set only when the name has a blank; a one-word name leaves UserFirstName
  // unchanged.
  if (c.UserName.find(' ') != std::string::npos) c.UserFirstName = BeforeFirstBlank(c.UserName);
  c.Password = line(3);
  c.SecurityLevel = Int32Value(line(4));
  c.ExpertMode = Trim(line(5));
  c.AnsiMode = Trim(line(6)) == "Y" ? -1 : 0;
  c.TimeAllowed = Int16Value(line(7));
  c.HomePhone = line(8);
  c.City = line(9);
  c.BirthDate = line(10);
  c.NodeNumber = Int16Value(line(11));
  c.ComPort = Int16Value(line(12));
  c.BaudRate = line(13) == "0" ? "LOCAL" : line(13);
  // A port rate of 0 takes the caller's speed, so a local caller gets "LOCAL" for both.
  // TriBbsLines maps "LOCAL" back to "0" for each.
  c.PortRate = line(14) == "0" ? c.BaudRate : line(14);
  Hold(c, "TriLine15", line(15));
  c.ErrorCorrecting = Trim(line(16)) == "Y" ? -1 : 0;
  c.BoardName = line(17);
  // The trimmed name is split at its first blank: the first word becomes the first name and the
  // rest the last name. Without a blank, both sysop name parts keep their earlier values.
  c.SysopName = Trim(line(18));
  if (const std::size_t blank = c.SysopName.find(' '); blank != std::string::npos) {
    c.SysopFirstName = c.SysopName.substr(0, blank);
    c.SysopLastName = c.SysopName.substr(blank + 1);
  }

  // Set after the lines because the file has no line for them; the last-call date is a fixed text.
  c.LocalDisplay = -1;
  LogonFromClock(ctx.now, c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
}

std::vector<std::string> TriBbsLines(const CallerInfo& c) {
  return {
      Num(c.UserRecord),
      c.UserName,
      c.Password,
      Num(c.SecurityLevel),
      c.ExpertMode,
      c.AnsiMode == -1 ? "Y" : "N",
      Num(c.TimeLeft),
      c.HomePhone,
      c.City,
      c.BirthDate,
      Num(c.NodeNumber),
      Num(c.ComPort),
      c.BaudRate == "LOCAL" ? "0" : c.BaudRate,
      c.PortRate == "LOCAL" ? "0" : c.PortRate,
      Held(c, "TriLine15"),
      c.ErrorCorrecting != 0 ? "Y" : "N",
      c.BoardName,
      c.SysopName,
  };
}

}  // namespace tessaly
