/*
 * Clears the caller's and the local screen, blanks part of a row, and copies the local screen.
 * ClearScreen homes the door's cursor and folds the background. It sends an ANSI clear or a form
 * feed to the caller, then clears the local screen and redraws the status bar. ClearToEol erases
 * to the end of a line on both sides and puts the cursor back.
 */
#include "tessaly/screen/primitives.hpp"

#include "tessaly/screen/display.hpp"
#include "tessaly/screen/status_bar.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {

void ClearScreen(Session& s, int& back) {
  DisplayState& d = s.display;
  d.CursorRow = 1;
  d.CursorColumn = 1;
  // The background is folded in place: 12 becomes 4, and 40 becomes 0.
  if (back >= 32) {
    back = 0;
  } else if (back >= 8) {
    back %= 8;
  }
  const std::string clear = AnsiColor(15, back, s.caller.ColorMode != 0).Both() + d.Esc + "[2J";

  if (d.LocalMode == 0) {
    // A caller without ANSI gets a form feed instead.
    s.comm().Send(s.caller.AnsiMode != 0 ? clear : std::string("\f"));
    d.CallerCursorRow = 1;
  }
  if (s.caller.LocalDisplay != 0) {
    s.screen.MoveCursor(1, 1);
    if (s.caller.AnsiMode != 0) {
      s.screen.ConsoleWrite(clear + d.CrLf);
    } else {
      // Without ANSI, the local 23-row window is cleared directly.
      s.screen.SetWindow(1, 23);
      s.screen.ClearWindow();
    }
    ShowStatusBar(s);
  }
}

void ClearScreen(Session& s, const int& back) {
  // Folds a copy, so the caller's constant is never written back.
  int folded = back;
  ClearScreen(s, folded);
}

void ClearToEol(Session& s, int row, int column, int back) {
  if (row < 1 || row > 23 || column < 1 || column > 80) return;
  DisplayState& d = s.display;
  const std::string blank = AnsiColor(15, back, s.caller.ColorMode != 0).Both() + d.Esc + "[0K";

  if (s.caller.LocalDisplay != 0) {
    s.screen.MoveCursor(row, column);
    s.screen.ConsoleWrite(blank + d.CrLf);
  }
  // Empty texts in black on black move the caller's cursor without showing anything.
  if (d.LocalMode == 0) {
    ShowText(s, std::string_view(), {.fore = 0, .back = 0, .row = row, .column = column});
    s.comm().Send(blank);
  }
  // Puts the caller's cursor back at the door's own cursor position.
  ShowText(s, std::string_view(),
           {.fore = 0, .back = 0, .row = d.CursorRow, .column = d.CursorColumn});
  s.screen.MoveCursor(d.CursorRow, d.CursorColumn);
}

ScreenCopy SaveScreen(const Session& s) {
  return s.screen.Copy();
}

}  // namespace tessaly
