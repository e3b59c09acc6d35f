// DORINFOx.DEF: 13 lines; x, the node, is in the file's name.

#include <algorithm>

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {

// Takes the last 12 characters of the path, the length of a name such as "DORINFO3.DEF", and reads
// the character at index 7 (the "3"); a path under 8 characters, or any value below 1, gives node
// 1.
std::int16_t DorInfoNode(std::string_view path) {
  const std::string_view name = path.substr(path.size() - std::min<std::size_t>(12, path.size()));
  const std::int16_t node = name.size() >= 8 ? Int16Value(name.substr(7, 1)) : 0;
  return std::max<std::int16_t>(1, node);
}

void ParseDorInfo(const std::vector<std::string>& lines, std::string_view path, ReaderContext& ctx,
                  CallerInfo& c) {
  const std::vector<std::string> t = LineTable(lines, kDorInfoLines);
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };

  c.BoardName = line(1);
  c.BoardSysopFirst = line(2);
  c.BoardSysopLast = line(3);
  c.ComPortText = line(4);
  c.BaudLine = line(5);
  // Only a line with a blank, such as "2400 BAUD", sets BaudRate (to "2400"); otherwise BaudRate
  // keeps what it held before.
  if (c.BaudLine.find(' ') != std::string::npos) c.BaudRate = BeforeFirstBlank(c.BaudLine);

  c.ComPort = PortNumber(line(4));
  // The remote case sets LocalMode to 0 explicitly, unlike TakePort, which leaves it as it came
  // in.
  if (c.ComPort >= 1 && c.ComPort <= 15) {
    ctx.LocalMode = 0;
  } else {
    ctx.LocalMode = 1;
    c.ComPort = 0;
    c.BaudRate = "LOCAL";
  }

  c.RecordLocking = line(6);
  c.UserFirstName = line(7);
  c.UserLastName = line(8);
  c.UserName = c.UserFirstName + " " + c.UserLastName;
  c.City = line(9);
  c.GraphicsText = line(10);
  // Only "0" is monochrome; any other text, including an empty line, gives colour (-1).
  c.ColorMode = line(10) == "0" ? 0 : -1;
  c.SecurityLevel = Int32Value(line(11));
  c.TimeAllowed = Int16Value(line(12));
  Hold(c, "DorInfo13", line(13));

  c.NodeNumber = DorInfoNode(path);
  c.LocalDisplay = -1;
  c.PortRate = c.BaudRate;
  LogonFromClock(ctx.now, c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
}

std::vector<std::string> DorInfoLines(const CallerInfo& c, const WriterContext& ctx) {
  std::vector<std::string> lines = {
      Trim(c.BoardName),
      c.BoardSysopFirst,
      c.BoardSysopLast,
      ctx.LocalMode == 1 ? "COM0" : c.ComPortText,
      c.BaudLine,
      c.RecordLocking,
      c.UserFirstName,
      c.UserLastName,
      c.City,
      c.GraphicsText,
      NumberText(c.SecurityLevel),
      NumberText(c.TimeLeft),
  };
  if (const std::string last = Held(c, "DorInfo13"); !last.empty()) lines.push_back(last);
  return lines;
}

}  // namespace tessaly
