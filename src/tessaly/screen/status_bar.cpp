#include "tessaly/screen/status_bar.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

constexpr std::uint8_t kBar = MakeAttribute(0, 7);
constexpr std::uint8_t kNode = MakeAttribute(14, 4);

// Writes with the screen's own text output at (row, column). The PC scrolls
// the moment the last cell of a full-screen window is written, so that cell
// is put directly and anything beyond the screen is dropped.
void Write(ScreenModel& screen, int row, int column, std::string_view text, std::uint8_t attr) {
  screen.MoveCursor(row, column);
  screen.SetAttribute(attr);
  const std::size_t room =
      static_cast<std::size_t>((kScreenRows - screen.CursorRow()) * kScreenColumns +
                               (kScreenColumns - screen.CursorColumn()) + 1);
  if (text.size() < room) {
    screen.WindowWrite(text);
    return;
  }
  screen.WindowWrite(text.substr(0, room - 1));
  screen.Put(kScreenRows, kScreenColumns, Cell{static_cast<std::uint8_t>(text[room - 1]), attr});
}

// Continues where the last write ended.
void Append(ScreenModel& screen, std::string_view text, std::uint8_t attr) {
  Write(screen, screen.CursorRow(), screen.CursorColumn(), text, attr);
}

// Digits right-aligned in `width` columns, with a comma every three digits
// when asked; a number that does not fit is shown whole after a "%".
std::string Formatted(std::int64_t n, int width, bool commas = false) {
  const std::string plain = std::to_string(n < 0 ? -n : n);
  std::string digits = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (commas && i > 0 && (plain.size() - i) % 3 == 0) digits += ',';
    digits += plain[i];
  }
  if (static_cast<int>(digits.size()) > width) return "%" + digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

std::string TimesOnText(std::int64_t n) {
  if (n > 9999) return Formatted(n, 6, true);
  if (n > 999) return Formatted(n, 5, true);
  if (n > 99) return Formatted(n, 3);
  if (n > 9) return Formatted(n, 2);
  return NumberText(n) + " ";
}

// Four columns from 70 above 999, else three from 71: the digits end at 73 either way.
void Minutes(ScreenModel& screen, int row, std::int64_t minutes) {
  if (minutes > 999) {
    Write(screen, row, 70, Formatted(minutes, 4), kBar);
  } else {
    Write(screen, row, 71, Formatted(minutes, 3), kBar);
  }
}

// Both bars begin like this: rows 24-25 blanked in the bar's colour and the node number.
void OpenBar(Session& s) {
  ScreenModel& screen = s.screen;
  screen.ShowCursor(false);
  screen.SetWindow(1, kScreenRows);
  Write(screen, 24, 1, std::string(2 * kScreenColumns, ' '), kBar);
  std::string node = std::to_string(s.caller.NodeNumber);
  if (s.caller.NodeNumber < 10) node += ' ';
  Write(screen, 24, 1, node, kNode);
}

void CloseBar(Session& s) {
  s.screen.SetWindow(1, 23);
  s.screen.SetAttribute(MakeAttribute(15, 0));
  s.screen.MoveCursor(s.display.CursorRow, s.display.CursorColumn);
  s.screen.ShowCursor(true);
}

bool PcboardStyle(const CallerInfo& c) {
  return c.DropFileType == kPcboardSys || c.DropFileType == kUsersSys;
}

}  // namespace

void ShowStatusBar(Session& s) {
  ComputeTimeLeft(s);
  if (s.caller.LocalDisplay == 0) return;

  ScreenModel& screen = s.screen;
  const CallerInfo& c = s.caller;
  s.display.HelpLineShown = 0;
  OpenBar(s);

  std::string who = "(" + c.BaudRate;
  if (s.display.LocalMode == 0 && c.ErrorCorrecting != 0) who += "E";
  who += ") " + c.UserName;
  Append(screen, who, kBar);

  // One blank between title and version reads as "Nexal Business Cards 1.0".
  const std::string title = s.program.ProgramTitle + " " + s.program.ProgramVersion;
  int column = static_cast<int>(std::floor((79.0 - static_cast<double>(title.size())) / 2.0));
  if (screen.CursorColumn() > column) column = screen.CursorColumn() + 2;
  Write(screen, 24, column, title, kBar);

  Minutes(screen, 24, c.MinutesUsed);
  if (PcboardStyle(c)) Write(screen, 24, 74, c.SysopNext, MakeAttribute(0, 7, true));
  Write(screen, 24, 75, c.LogonTime, kBar);

  Write(screen, 25, 1, s.caller.AnsiMode != 0 ? "G" : "A", kBar);
  Write(screen, 25, 3, "(" + c.LastCallDate + ")  ", kBar);
  // Nothing ever gives the number in Sec() a value of its own.
  Write(screen, 25, 15, "Sec(" + NumberText(0) + ")=" + TrimmedNumber(c.SecurityLevel), kBar);
  Write(screen, 25, 27,
        "Times On=" + TimesOnText(c.TimesOn) + "  Up:Dn=" + TrimmedNumber(c.Uploads) + ":" +
            TrimmedNumber(c.Downloads),
        kBar);
  Write(screen, 25, 60, "HOME=Help", kBar);
  Minutes(screen, 25, c.TimeLeft);
  Write(screen, 25, 75, TimeText(s.platform.clock.Now()).substr(0, 5), kBar);
  CloseBar(s);
}

void ToggleHelpLine(Session& s) {
  if (s.display.HelpLineShown != 0) {
    s.display.HelpLineShown = 0;
    // Draws only with the local display on, but the time is recomputed either way.
    ShowStatusBar(s);
    return;
  }
  s.display.HelpLineShown = 1;
  if (s.caller.LocalDisplay == 0) return;

  ScreenModel& screen = s.screen;
  const CallerInfo& c = s.caller;
  OpenBar(s);
  if (PcboardStyle(c)) {
    Append(screen,
           "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
           "\x1b = Level-",
           kBar);
  } else {
    Append(screen,
           " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
           "\x1b = Subtract Level ",
           kBar);
  }
  Write(screen, 25, 1,
        "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat", kBar);
  Write(screen, 25, 12, c.PrinterOn == -1 ? "Y" : "N", kBar);
  Write(screen, 25, 24, c.PageBell == -1 ? "Y" : "N", kBar);
  Write(screen, 25, 47, c.CallerAlarm == -1 ? "Y" : "N", kBar);
  CloseBar(s);
}

}  // namespace tessaly
