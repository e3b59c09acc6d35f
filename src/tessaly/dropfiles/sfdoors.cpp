// SFDOORS.DAT: 33 lines, yes/no as TRUE and FALSE, speed 0 for a local caller,
// the log-on time in seconds since midnight.

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

std::string Num(std::int64_t n) {
  return TrimmedNumber(n);
}
std::string Name(std::size_t line) {
  return "SfLine" + std::to_string(line);
}

}  // namespace

void ParseSfDoors(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c) {
  c.LocalDisplay = -1;
  const std::string today = DateText(ctx.now);
  // Keeps the first six characters of DateText's text and its last two, dropping whatever lies
  // between them.
  c.LastCallDate = today.substr(0, 6) + today.substr(today.size() - 2);
  LogonFromClock(ctx.now, c);
  c.TimesOn = 1;

  const std::vector<std::string> t = LineTable(lines, kSfDoorsLines);
  // line(n) is the format's 1-based line number n, so the numbers below match the file's layout.
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };
  c.UserRecord = Int16Value(line(1));
  c.UserName = line(2);
  c.Password = line(3);
  c.UserFirstName = line(4);
  // A speed of 0 marks a local caller as "LOCAL". SfDoorsLines turns "LOCAL" back into "0".
  c.BaudRate = NumericValue(line(5)) == 0 ? "LOCAL" : line(5);
  c.ComPort = Int16Value(line(6));
  c.TimeAllowed = Int16Value(line(7));
  c.CurrentSeconds = Int32Value(line(8));
  Hold(c, Name(9), line(9));
  Hold(c, Name(10), line(10));
  // Only "TRUE", in any case, turns ANSI and colour on. Any other text leaves both as they were,
  // and the line itself is written back from its held copy.
  if (Upper(line(10)) == "TRUE") {
    c.AnsiMode = -1;
    c.ColorMode = -1;
  }
  c.SecurityLevel = Int32Value(line(11));
  c.Uploads = Int32Value(line(12));
  c.Downloads = Int32Value(line(13));
  c.TimeLimit = Int16Value(line(14));
  c.LogonSeconds = Int32Value(line(15));
  // Whole hours, then the minutes left over: 37800 seconds gives Num(10) + ":" + Num(30).
  c.LogonTime = Num(c.LogonSeconds / 3600) + ":" + Num(c.LogonSeconds % 3600 / 60);
  Hold(c, Name(16), Num(Int32Value(line(16))));
  for (std::size_t n = 17; n <= 20; ++n) Hold(c, Name(n), line(n));
  c.ErrorCorrecting = Upper(line(21)) == "TRUE" ? -1 : 0;
  Hold(c, Name(22), line(22));
  Hold(c, Name(23), line(23));
  c.NodeNumber = Int16Value(line(24));
  Hold(c, Name(25), Num(Int32Value(line(25))));
  c.FilesToday = Int32Value(line(26));
  c.DownloadKLimit = Int32Value(line(27));
  c.DownloadKToday = Int32Value(line(28));
  c.UploadK = Int32Value(line(29));
  c.DownloadK = Int32Value(line(30));
  c.HomePhone = line(31);
  c.City = line(32);
  if (!line(33).empty()) Hold(c, Name(33), line(33));
}

std::vector<std::string> SfDoorsLines(const CallerInfo& c) {
  std::vector<std::string> lines = {
      Num(c.UserRecord),
      c.UserName,
      c.Password,
      c.UserFirstName,
      c.BaudRate == "LOCAL" ? "0" : c.BaudRate,
      Num(c.ComPort),
      Num(c.TimeLeft),
      Num(c.CurrentSeconds),
      Held(c, Name(9)),
      Held(c, Name(10)),
      Num(c.SecurityLevel),
      Num(c.Uploads),
      Num(c.Downloads),
      Num(c.TimeLimit),
      Num(c.LogonSeconds),
      Held(c, Name(16)),
      Held(c, Name(17)),
      Held(c, Name(18)),
      Held(c, Name(19)),
      Held(c, Name(20)),
      c.ErrorCorrecting != 0 ? "TRUE" : "FALSE",
      Held(c, Name(22)),
      Held(c, Name(23)),
      Num(c.NodeNumber),
      Held(c, Name(25)),
      Num(c.FilesToday),
      Num(c.DownloadKLimit),
      Num(c.DownloadKToday),
      Num(c.UploadK),
      Num(c.DownloadK),
      c.HomePhone,
      c.City,
  };
  if (const std::string last = Held(c, Name(33)); !last.empty()) lines.push_back(last);
  return lines;
}

}  // namespace tessaly
