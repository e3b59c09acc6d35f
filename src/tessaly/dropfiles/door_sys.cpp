// DOOR.SYS (52 lines) and its companion USERINFO.DAT (19 lines).

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

// Only an exact "Y" is true (-1); "y", "N" or an empty line all give 0.
std::int16_t Flag(const std::string& line) {
  return line == "Y" ? -1 : 0;
}
std::string YesNo(std::int16_t flag) {
  return flag == -1 ? "Y" : "N";
}
// Unlike YesNo, any nonzero flag gives "Y", so a flag of 1 is written as "Y" here but "N" by
// YesNo.
std::string YesNoTrue(std::int16_t flag) {
  return flag != 0 ? "Y" : "N";
}
std::string Num(std::int64_t n) {
  return TrimmedNumber(n);
}

}  // namespace

void ParseDoorSys(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c) {
  const std::vector<std::string> t = LineTable(lines, kDoorSysLines);
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };

  // Any case of "local" becomes "COM0:", whose port number 0 makes TakePort mark the call local;
  // this rewritten text is also what DoorSysLines writes back.
  c.ComPortText = Upper(line(1)) == "LOCAL" ? "COM0:" : line(1);
  c.BaudText = line(2);
  c.BaudRate = line(2);
  // Must follow the BaudRate assignment: for a port outside 1-15, TakePort replaces BaudRate with
  // "LOCAL" and sets ctx.LocalMode to 1.
  TakePort(c.ComPortText, c, ctx);

  c.DataBits = Int16Value(line(3));
  c.NodeNumber = Int16Value(line(4));
  c.PortRate = line(5);
  c.LocalDisplay = Flag(line(6));
  c.PrinterOn = Flag(line(7));
  c.PageBell = Flag(line(8));
  c.CallerAlarm = Flag(line(9));
  c.UserName = line(10);
  c.City = line(11);
  c.HomePhone = line(12);
  c.DataPhone = line(13);
  c.Password = line(14);
  c.SecurityLevel = Int32Value(line(15));
  c.TimesOn = Int16Value(line(16));
  const std::string& last = line(17);
  // Keeps the first two characters, the two at positions 3-4 and the last two: "06/11/94" and
  // "06-11-1994" both become "06-11-94"; an empty line gives "--".
  c.LastCallDate = last.substr(0, 2) + "-" + (last.size() > 3 ? last.substr(3, 2) : "") + "-" +
                   last.substr(last.size() - std::min<std::size_t>(2, last.size()));
  c.SecondsLeftText = line(18);
  c.TimeAllowed = Int16Value(line(19));
  c.GraphicsText = Upper(line(20));
  // Only GR or RIP, in any case, count as colour; "NG" or an empty line leaves ColorMode 0.
  c.ColorMode = c.GraphicsText == "GR" || c.GraphicsText == "RIP" ? -1 : 0;
  c.PageLength = Int16Value(line(21));
  c.ExpertMode = line(22);
  c.Conferences = line(23);
  c.Conference = line(24);
  c.ExpirationDate = line(25);
  c.UserRecord = Int16Value(line(26));
  c.Protocol = line(27);
  c.Uploads = Int32Value(line(28));
  c.Downloads = Int32Value(line(29));
  c.DownloadKToday = Int32Value(line(30));
  c.DownloadKLimit = Int32Value(line(31));
  c.BirthDate = line(32);
  c.MainDirectory = line(33);
  c.GenDirectory = line(34);
  c.BbsSysopName = line(35);
  c.UserAlias = line(36);
  c.EventTime = line(37);
  c.ErrorCorrecting = Flag(line(38));
  c.AnsiNgText = line(39);
  c.RecordLocking = line(40);
  c.DefaultColor = Int16Value(line(41));
  c.TimeCredits = Int16Value(line(42));
  c.LastScanDate = line(43);
  c.LogonTime = line(44);
  c.LogonMinute = MinuteOfDay(c.LogonTime);
  c.LastCallTime = line(45);
  c.FilesLimit = Int32Value(line(46));
  c.FilesToday = Int32Value(line(47));
  c.UploadK = Int32Value(line(48));
  c.DownloadK = Int32Value(line(49));
  c.UserComment = line(50);
  c.DoorsOpened = Int16Value(line(51));
  c.MessagesLeft = Int32Value(line(52));

  if (c.LogonTime.empty()) LogonFromClock(ctx.now, c);
}

std::vector<std::string> DoorSysLines(const CallerInfo& c) {
  std::vector<std::string> lines = {
      c.ComPortText,
      c.BaudText,
      Num(c.DataBits),
      Num(c.NodeNumber),
      c.PortRate,
      YesNo(c.LocalDisplay),
      YesNo(c.PrinterOn),
      YesNo(c.PageBell),
      YesNo(c.CallerAlarm),
      c.UserName,
      c.City,
      c.HomePhone,
      c.DataPhone,
      c.Password,
      Num(c.SecurityLevel),
      Num(c.TimesOn),
      c.LastCallDate,
      c.SecondsLeftText,
      Num(c.TimeLeft),
      c.GraphicsText,
      Num(c.PageLength),
      c.ExpertMode,
      c.Conferences,
      TrimLeft(c.Conference),
      c.ExpirationDate,
      Num(c.UserRecord),
      c.Protocol,
      Num(c.Uploads),
      Num(c.Downloads),
      Num(c.DownloadKToday),
      Num(c.DownloadKLimit),
      c.BirthDate,
  };
  // Stops at 32 lines when there is no main directory; the GEN directory and every later field are
  // then left out as well.
  if (c.MainDirectory.empty()) return lines;
  lines.push_back(c.MainDirectory);
  // 33 lines when the GEN directory is empty; otherwise the 19 remaining fields follow, for 52 in
  // all.
  if (c.GenDirectory.empty()) return lines;
  for (const std::string& line : {
           c.GenDirectory,
           c.BbsSysopName,
           c.UserAlias,
           c.EventTime,
           YesNoTrue(c.ErrorCorrecting),
           c.AnsiNgText,
           c.RecordLocking,
           Num(c.DefaultColor),
           Num(c.TimeCredits),
           c.LastScanDate,
           c.LogonTime,
           c.LastCallTime,
           Num(c.FilesLimit),
           Num(c.FilesToday),
           Num(c.UploadK),
           Num(c.DownloadK),
           c.UserComment,
           Num(c.DoorsOpened),
           Num(c.MessagesLeft),
       }) {
    lines.push_back(line);
  }
  return lines;
}

// Sets fields that ParseDoorSys also sets (name, baud rate, logon time, time allowed, alias, last
// scan date), so its values win only when it runs after ParseDoorSys.
void ParseUserInfo(const std::vector<std::string>& lines, CallerInfo& c) {
  const std::vector<std::string> t = LineTable(lines, kUserInfoLines);
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };
  c.UserName = line(1);
  c.BaudRate = line(2);
  // Lines the door does not use are held under "UserInfoN" keys so that UserInfoLines can write
  // them back in place; a key never held comes back empty.
  Hold(c, "UserInfo3", line(3));
  c.AnsiNgText = line(4);
  c.ErrorCorrecting = Flag(line(5));
  c.LogonText = line(6);
  LogonFromLine(c.LogonText, c);
  Hold(c, "UserInfo7", line(7));
  c.TimeAllowed = Int16Value(line(8));
  Hold(c, "UserInfo9", line(9));
  c.LastConference = Int16Value(line(10));
  // Held as the number Int16Value reads, turned back into text by Num, not as the line stood.
  Hold(c, "UserInfo11", Num(Int16Value(line(11))));
  Hold(c, "UserInfo12", line(12));
  Hold(c, "UserInfo13", Num(Int16Value(line(13))));
  Hold(c, "UserInfo14", line(14));
  c.UserAlias = line(15);
  Hold(c, "UserInfo16", line(16));
  Hold(c, "UserInfo17", Num(Int32Value(line(17))));
  Hold(c, "UserInfo18", Num(Int32Value(line(18))));
  c.LastScanDate = line(19);
}

std::vector<std::string> UserInfoLines(const CallerInfo& c) {
  return {
      c.UserName,
      c.BaudRate,
      Held(c, "UserInfo3"),
      c.AnsiNgText,
      YesNoTrue(c.ErrorCorrecting),
      c.LogonText,
      Held(c, "UserInfo7"),
      Num(c.TimeLeft),
      Held(c, "UserInfo9"),
      Num(c.LastConference),
      Held(c, "UserInfo11"),
      Held(c, "UserInfo12"),
      Held(c, "UserInfo13"),
      Held(c, "UserInfo14"),
      c.UserAlias,
      Held(c, "UserInfo16"),
      Held(c, "UserInfo17"),
      Held(c, "UserInfo18"),
      Trim(c.LastScanDate),
  };
}

}  // namespace tessaly
