// CALLINFO.BBS: 36 lines, the connect speed as a one-digit code.

#include <algorithm>
#include <array>
#include <utility>

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

// In the order the writer tests them: "2400" first, "LOCAL" last.
constexpr std::array<std::pair<const char*, const char*>, 6> kSpeedCodes = {{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

// Numbers are written back trimmed through TrimmedNumber.
std::string Num(std::int64_t n) {
  return TrimmedNumber(n);
}

// Lines 10 to 36 the door carries without using them.
std::string Name(std::size_t line) {
  return "CallInfo" + std::to_string(line);
}

}  // namespace

// A code not in the table, including a speed written out in full, comes back unchanged: "5" gives
// "LOCAL", and "14400" stays "14400".
std::string SpeedOfCode(const std::string& line) {
  for (const auto& [code, speed] : kSpeedCodes)
    if (line == code) return speed;
  return line;
}

// The reverse lookup: "2400" gives "0", and a speed outside the table is written as it stands, so
// it survives a read and write.
std::string CodeOfSpeed(const std::string& baud_rate) {
  for (const auto& [code, speed] : kSpeedCodes)
    if (baud_rate == speed) return code;
  return baud_rate;
}

void ParseCallInfo(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c) {
  const std::vector<std::string> t = LineTable(lines, kCallInfoLines);
  // Lines are numbered from 1 as the format counts them.
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };

  c.UserName = line(1);
  c.BaudRate = SpeedOfCode(line(2));
  // A LOCAL speed code switches the reader to local mode.
  if (c.BaudRate == "LOCAL") ctx.LocalMode = 1;
  c.City = line(3);
  c.SecurityLevel = Int32Value(line(4));
  c.TimeAllowed = Int16Value(line(5));
  c.GraphicsText = line(6);
  // Only the exact text "COLOR" turns colour on.
  c.ColorMode = c.GraphicsText == "COLOR" ? -1 : 0;
  c.Password = line(7);
  c.UserRecord = Int16Value(line(8));
  c.MinutesUsed = Int16Value(line(9));
  Hold(c, Name(10), line(10));
  c.LogonText = line(11);
  LogonFromLine(c.LogonText, c);
  c.Conferences = line(12);
  c.FilesToday = Int32Value(line(13));
  c.DownloadKLimit = Int32Value(line(14));
  c.DownloadKToday = Int32Value(line(15));
  Hold(c, Name(16), Num(Int32Value(line(16))));
  c.HomePhone = line(17);
  c.LastCallText = line(18);
  c.LastCallDate = SlashesToDashes(c.LastCallText.substr(0, 8));
  c.ExpertMode = line(19);
  c.Protocol = line(20);
  c.LastScanDate = line(21);
  c.TimesOn = Int16Value(line(22));
  c.PageLength = Int16Value(line(23));
  Hold(c, Name(24), line(24));
  c.Uploads = Int32Value(line(25));
  c.Downloads = Int32Value(line(26));
  Hold(c, Name(27), line(27));
  Hold(c, Name(28), line(28));
  if (Upper(line(28)) == "LOCAL") {
    c.BaudRate = "LOCAL";
    ctx.LocalMode = 1;
  }
  c.ComPortText = line(29);
  TakePort(c.ComPortText, c, ctx);
  c.BirthDate = line(30);

  c.NodeNumber = 1;
  if (!line(31).empty()) c.PortRate = line(31);
  // Optional trailing lines are held only when they are non-empty.
  for (std::size_t n : {32, 33, 34, 36})
    if (!line(n).empty()) Hold(c, Name(n), line(n));
  if (line(33).find("MNP") != std::string::npos) c.ErrorCorrecting = -1;
  if (!line(35).empty()) c.NodeNumber = std::max<std::int16_t>(1, Int16Value(line(35)));

  // This format always turns the local screen on.
  c.LocalDisplay = -1;
}

std::vector<std::string> CallInfoLines(const CallerInfo& c) {
  return {
      c.UserName,
      CodeOfSpeed(c.BaudRate),
      c.City,
      Num(c.SecurityLevel),
      Num(c.TimeLeft),
      c.GraphicsText,
      c.Password,
      Num(c.UserRecord),
      Num(c.MinutesUsed),
      Held(c, Name(10)),
      c.LogonText,
      c.Conferences,
      Num(c.FilesToday),
      Num(c.DownloadKLimit),
      Num(c.DownloadKToday),
      Held(c, Name(16)),
      c.HomePhone,
      c.LastCallText,
      c.ExpertMode,
      c.Protocol,
      c.LastScanDate,
      Num(c.TimesOn),
      Num(c.PageLength),
      Held(c, Name(24)),
      Num(c.Uploads),
      Num(c.Downloads),
      Held(c, Name(27)),
      Held(c, Name(28)),
      c.ComPortText,
      c.BirthDate,
      c.PortRate,
      Held(c, Name(32)),
      Held(c, Name(33)),
      Held(c, Name(34)),
      Num(c.NodeNumber),
      Held(c, Name(36)),
  };
}

}  // namespace tessaly
