#include "door/display_files.hpp"

#include <memory>
#include <vector>

#include "door/input_loop.hpp"
#include "door/local_wait.hpp"
#include "door/time_keeping.hpp"
#include "platform/text.hpp"
#include "screen/display.hpp"
#include "screen/primitives.hpp"
#include "session/session.hpp"

namespace tessaly {
namespace {

constexpr std::size_t kPieceSize = 256;
// A long screen redraws the sysop's views (his terminal, the consoles) this
// often as it goes, not only once it has all gone out.
constexpr Millis kViewsRefreshedEvery = 100;

std::unique_ptr<File> OpenDisplayFile(Session& s, const std::string& name) {
  if (name.empty() || !s.platform.files.Exists(name)) return nullptr;
  try {
    return s.platform.files.Open(name, OpenMode::kRead);
  } catch (const std::exception&) {
    return nullptr;  // unreadable counts as missing: the caller is told, the screen goes on
  }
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
  std::unique_ptr<File> file = OpenDisplayFile(s, name);
  if (!file) {
    LineFeed(s, 1);
    ShowText(s, "File not found!", {.fore = 12, .beep = 1, .newLine = 1, .center = 1});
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
