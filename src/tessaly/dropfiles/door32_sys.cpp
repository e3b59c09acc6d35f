// DOOR32.SYS: eleven lines, the caller's line handed over as a descriptor.

#include <algorithm>

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

constexpr const char* kAssumedSpeed = "115200";

// At most nine digits, so any text accepted here (999999999 at most) fits the 32-bit Int32Value
// without overflow; an empty text is rejected.
bool IsDigits(std::string_view text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::int16_t CommTypeOf(const std::string& line) {
  if (line == "0") return kDoor32Local;
  if (line == "1") return kDoor32Serial;
  if (line == "2") return kDoor32Socket;
  return kDoor32Unknown;
}

}  // namespace

void ParseDoor32Sys(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c) {
  const std::vector<std::string> t = LineTable(lines, kDoor32SysLines);
  // Line n of the file is t[n - 1]; LineTable pads the table to 11 trimmed entries, so every n
  // from 1 to 11 is valid even when the file is short.
  auto line = [&](std::size_t n) -> const std::string& { return t[n - 1]; };

  c.Door32Comm = CommTypeOf(line(1));
  c.Door32Handle = IsDigits(line(2)) ? Int32Value(line(2)) : -1;
  if (c.Door32Comm == kDoor32Local) {
    ctx.LocalMode = 1;
    c.ComPort = 0;
    c.BaudRate = "LOCAL";
  } else {
    ctx.LocalMode = 0;
    c.ComPort = 1;
    // A speed of "0" passes IsDigits but fails the test for a value above 0, so it becomes
    // kAssumedSpeed, as an empty or non-numeric line does.
    c.BaudRate = IsDigits(line(3)) && Int32Value(line(3)) > 0 ? line(3) : kAssumedSpeed;
  }
  c.PortRate = c.BaudRate;
  c.BoardName = line(4);
  c.UserRecord = Int16Value(line(5));
  c.UserAlias = line(7);
  c.UserName = line(6).empty() ? c.UserAlias : line(6);
  c.SecurityLevel = Int32Value(line(8));
  c.TimeAllowed = std::max<std::int16_t>(0, Int16Value(line(9)));
  c.GraphicsText = line(10);
  c.ColorMode = line(10) == "0" || line(10).empty() ? 0 : -1;
  // A node of 0 or below is read as node 1.
  c.NodeNumber = std::max<std::int16_t>(1, Int16Value(line(11)));

  c.LocalDisplay = -1;
  LogonFromClock(ctx.now, c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
}

}  // namespace tessaly
