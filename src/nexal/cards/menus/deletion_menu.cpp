#include "nexal/cards/menus/deletion_menu.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nexal/cards/store/card_deletion.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

using tessaly::Session;

// As long as a line typed at the DOS prompt could be.
constexpr std::size_t kLongestLine = 255;
// How long one wait for a key lasts before it looks again; keys wake it at once.
constexpr tessaly::Millis kKeyWait = 60 * 60 * 1000;

void SetColour(Session& s, int fore) {
  s.screen.SetAttribute(tessaly::MakeAttribute(fore, 0));
}

void WriteLine(Session& s, std::string_view text) {
  s.screen.WindowWrite(text);
  s.screen.WindowNewLine();
}

// Takes back the last character shown, across a wrapped row too.
void EraseLastCharacter(Session& s) {
  tessaly::ScreenModel& screen = s.screen;
  int row = screen.CursorRow();
  int column = screen.CursorColumn() - 1;
  if (column < 1) {
    if (row <= screen.WindowTop()) return;
    --row;
    column = tessaly::kScreenColumns;
  }
  screen.Put(row, column, tessaly::Cell{' ', screen.Attribute()});
  screen.MoveCursor(row, column);
}

// The utility has no caller and no drop file: a stop signal, or the sysop's
// terminal gone, simply ends it.
void EndWhenStopped(Session& s) {
  const tessaly::StopSignals* signals = s.platform.signals;
  const bool stopped = signals != nullptr && signals->Requested() != tessaly::StopSignal::kNone;
  if (stopped || s.platform.terminal.Gone()) throw tessaly::ProgramEnd{0};
}

// A line from the local keyboard after `prompt`, echoed, with backspace, ended
// by Enter. Without a keyboard there is nothing to read: an empty line.
std::string ReadLocalLine(Session& s, std::string_view prompt) {
  s.screen.WindowWrite(prompt);
  std::string line;
  tessaly::SysopTerminal& terminal = s.platform.terminal;
  if (terminal.WaitHandle() < 0) {
    s.screen.WindowNewLine();
    return line;
  }
  for (;;) {
    tessaly::RefreshViews(s);
    const std::string key = terminal.ReadKey();
    EndWhenStopped(s);
    if (key.empty()) {
      s.platform.waiter.WaitUntil(s.platform.clock.Ticks() + kKeyWait, -1, terminal.WaitHandle());
      continue;
    }
    if (key == "\r") break;
    if (key == "\b") {
      if (!line.empty()) {
        line.pop_back();
        EraseLastCharacter(s);
      }
      continue;
    }
    // Extended keys (NUL and a scan code) and control characters type nothing.
    const auto ch = static_cast<unsigned char>(key[0]);
    if (key.size() != 1 || ch < ' ' || ch == 0x7F || line.size() >= kLongestLine) continue;
    line += key;
    s.screen.WindowWrite(key);
  }
  s.screen.WindowNewLine();
  return line;
}

void DeleteCard(Session& s) {
  s.screen.ClearWindow();
  SetColour(s, 9);
  const std::int64_t n = DeletionRecordNumber(ReadLocalLine(s, "Number of Record to Delete: "));
  const DeletionResult result = DeleteCardRecord(s.platform.files, n, [&] { EndWhenStopped(s); });
  if (result.outcome == DeletionOutcome::kNoCards) return;
  // The plain number form of the local screen: sign place, digits, a blank.
  WriteLine(s, "Deleting record number " + tessaly::NumberText(n) + " ");
  WriteLine(s, "Done");
  // On the PC the report stood on the screen until the menu was drawn again;
  // here the sysop's view is drawn only when brought up to date.
  tessaly::RefreshViews(s);
}

}  // namespace

void DeletionMenu(Session& s) {
  for (;;) {
    s.screen.ClearWindow();
    SetColour(s, 3);
    WriteLine(s, "[1] Delete Business Card Record");
    WriteLine(s, "[2] Quit");
    WriteLine(s, "");
    if (ReadLocalLine(s, "? ") != "1") return;
    DeleteCard(s);
  }
}

}  // namespace nexal
