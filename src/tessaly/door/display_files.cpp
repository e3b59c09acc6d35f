#include "tessaly/door/display_files.hpp"

#include <memory>
#include <vector>

#include "tessaly/door/input_loop.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

constexpr std::size_t kPieceSize = 256;
// A long screen redraws the sysop's views (his terminal, the consoles) this
// often as it goes, not only once it has all gone out.
constexpr Millis kViewsRefreshedEvery = 100;

// Null when the file cannot be read, with `failure` naming it and the reason.
std::unique_ptr<File> OpenDisplayFile(Session& s, const std::string& name, std::string& failure) {
  if (name.empty()) {
    failure = "no display file was named";
    return nullptr;
  }
  try {
    return s.platform.files.Open(name, OpenMode::kRead);
  } catch (const PlatformError& e) {
    // Named in full: a door started in the wrong folder shows here first.
    failure =
        PlatformError(e.errnum(), "open the display file", s.platform.files.FullPath(name)).what();
  } catch (const std::exception& e) {
    failure = "cannot open the display file " + name + ": " + e.what();
  }
  return nullptr;  // unreadable counts as missing: the caller is told, the screen goes on
}

// The sysop's screen names what the caller's "File not found!" means, on the
// row the caller's line went to (rows 1-23), without moving the cursor.
void NameMissingFile(Session& s, const std::string& failure) {
  ScreenModel& screen = s.screen;
  const int row = screen.CursorRow() - 1;
  if (!s.caller.LocalDisplay || row < 1) return;
  const int column = screen.CursorColumn();
  const std::uint8_t attribute = screen.Attribute();
  const std::string line = failure.substr(0, kScreenColumns - 1);
  screen.MoveCursor(row, 1);
  screen.SetAttribute(MakeAttribute(12, 0));
  screen.WindowWrite(line + std::string(kScreenColumns - 1 - line.size(), ' '));
  screen.SetAttribute(attribute);
  screen.MoveCursor(row + 1, column);
  TellSysop(s, failure);
}

// Keys typed ahead kept for the next prompt: more than a caller types ahead
// on purpose, and no more than that held in memory.
constexpr std::size_t kMostTypedAhead = 256;

bool CallerStops(std::uint8_t c) {
  return c == 'Q' || c == 'q' || c == 'X' || c == 'x' || c == ' ';
}

}  // namespace

void ShowFile(Session& s, std::string& name) {
  name = Trim(name);
  std::string failure;
  std::unique_ptr<File> file = OpenDisplayFile(s, name, failure);
  if (!file) {
    LineFeed(s, 1);
    ShowText(s, "File not found!", {.fore = 12, .beep = 1, .newLine = 1, .center = 1});
    NameMissingFile(s, failure);
    Delay(s, 2000);
    return;
  }
  s.screen.SetWindow(1, kScreenRows);
  const std::int64_t size = file->Size();
  std::vector<std::uint8_t> piece(kPieceSize);
  Millis drawn = s.platform.clock.Ticks();
  for (std::int64_t position = 0; position < size;) {
    if (s.platform.clock.Ticks() - drawn >= kViewsRefreshedEvery) {
      s.platform.terminal.Draw(s.screen);
      drawn = s.platform.clock.Ticks();
    }
    CheckStopAndCarrier(s);
    if (!s.display.LocalMode) {
      const std::uint8_t c = s.comm().ReadChar();
      if (c != 0 && IsHabitualEnter(s, std::string(1, static_cast<char>(c)))) continue;
      if (CallerStops(c)) break;
      // A caller who knows the menus answers ahead: his keys wait for the next prompt.
      if (c != 0 && s.input.TypeAhead.size() < kMostTypedAhead) {
        s.input.TypeAhead.push_back(static_cast<char>(c));
      }
    }
    if (!s.platform.terminal.ReadKey().empty()) break;
    const std::size_t got = file->ReadAt(position, piece);
    if (got == 0) break;
    position += static_cast<std::int64_t>(got);
    const std::string_view bytes(reinterpret_cast<const char*>(piece.data()), got);
    if (s.caller.LocalDisplay) s.screen.ConsoleWrite(bytes);
    if (!s.display.LocalMode) s.comm().Send(bytes);
  }
  s.screen.SetWindow(1, 23);
}

void PressEnter(Session& s) {
  DisplayState& d = s.display;
  if (d.CursorRow == 23) LineFeed(s, 1);
  const bool ansi = s.caller.AnsiMode == -1;
  const std::int16_t row = d.CursorRow;
  const std::int16_t column = d.CursorColumn;
  if (ansi) {
    ClearToEol(s, 23, 1, 0);
    ShowText(s, " Press (%}ENTER}) to Continue ",
             {.fore = 12, .row = 23, .column = 1, .center = 1, .markup = 1});
  } else {
    if (d.CursorRow < 23) LineFeed(s, 1);
    ShowText(s, std::string(27, ' ') + " Press (ENTER) to Continue ", {.fore = 15});
  }
  s.input.KeepLine = 1;
  GetInput(s, {.maxLength = 80, .timeout = 0, .autoReturn = 0, .promptFore = 11, .echo = 0});
  if (ansi) {
    ClearToEol(s, 23, 1, 0);
    d.CursorRow = row;
    d.CursorColumn = column;
  }
}

}  // namespace tessaly
