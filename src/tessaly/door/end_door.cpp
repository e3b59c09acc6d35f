/*
 * Ends a session and draws the fatal banner used at start-up and at the end. EndDoor runs its
 * steps under the end-door trap in a fixed order: the farewell, the drop-file write-back, a
 * refresh of the views, and closing the caller's line. It then throws ProgramEnd with the exit
 * code, so it never returns. A write-back that finds no known drop-file type switches the exit
 * code to kExitFailure.
 */
#include "tessaly/door/end_door.hpp"

#include <algorithm>
#include <string>

#include "tessaly/door/drop_file_writeback.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/banner.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

// Blanks that centre a line of `length` characters on a screen without ANSI.
std::string CentringBlanks(std::size_t length) {
  // Worked example: length 30 gives (80 - 30) / 2 = 25 blanks. The cap at 78 keeps at least one
  // blank, so a 100-character line still gets (80 - 78) / 2 = 1.
  const std::size_t n = std::min<std::size_t>(length, 78);
  return std::string((80 - n) / 2, ' ');
}

void SayGoodbye(Session& s) {
  const bool ansi = s.caller.AnsiMode == -1;
  const std::string& title = s.program.ProgramTitle;
  const std::string bbs = Trim(s.caller.BbsName);
  LineFeed(s, 1);
  // The caret marks are markup and are not drawn. The visible text is therefore the 20 characters
  // of "Thank you for using " plus the title, which is the length the non-ANSI branch centres on.
  const std::string thanks = "Thank you for using ^" + title + "^";
  if (ansi) {
    ShowText(s, thanks, {.fore = 14, .newLine = 1, .center = 1, .markup = 1});
  } else {
    ShowText(s, CentringBlanks(20 + title.size()) + thanks,
             {.fore = 14, .newLine = 1, .markup = 1});
  }
  LineFeed(s, 1);
  const std::string reloads = "Please wait while |" + bbs + "| reloads.";
  if (ansi) {
    ShowText(s, reloads, {.fore = 11, .center = 1, .markup = 1});
  } else {
    ShowText(s, CentringBlanks(27 + bbs.size()) + reloads, {.fore = 11, .markup = 1});
  }
  ShowText(s, s.display.Blank, {.fore = 15, .newLine = 1});
}

}  // namespace

// Draws only on the local ScreenModel. The window is returned to rows 1-23 afterwards so that
// later door output keeps the bottom row free.
void ShowFatalBanner(Session& s, std::string_view line) {
  ScreenModel& screen = s.screen;
  screen.Beep();
  screen.SetWindow(1, kScreenRows);
  screen.SetAttribute(MakeAttribute(7, 0));
  screen.ClearWindow();
  DrawErrorBanner(screen);
  screen.MoveCursor(20, 20);
  screen.SetAttribute(MakeAttribute(15, 0));
  screen.WindowWrite(line);
  screen.SetAttribute(MakeAttribute(7, 0));
  screen.SetWindow(1, 23);
  TellSysop(s, line);
}

void EndDoor(Session& s, std::string_view mode) {
  int exit_code = kExitNormal;
  // An end nothing else gave a reason for: the caller left.
  s.TellEnding(console::SessionEnd::kCallerLeft);
  Trapped(s, Module::kEndDoor, [&] {
    s.trap.Pass(Module::kEndDoor, 1095);
    // In a LOCAL run there is neither a goodbye nor a write-back: only the local screen is told.
    if (s.start.Command.Has("LOCAL")) {
      ScreenModel& screen = s.screen;
      screen.WindowNewLine();
      screen.WindowWrite("Returning you to DOS");
      screen.WindowNewLine();
    } else {
      if (Upper(mode) == "Y") {
        s.trap.Pass(Module::kEndDoor, 1100);
        SayGoodbye(s);
      }
      s.trap.Pass(Module::kEndDoor, 1110);
      // False means DropFileType is none of the known types. Types with nothing to write still
      // return true, so this branch only means no drop file was read.
      if (!WriteBackDropFile(s)) {
        ShowFatalBanner(s, "Error writing System File!!");
        Delay(s, 4000);
        exit_code = kExitFailure;  // the board must not take the caller's record as updated
      }
    }
    s.trap.Pass(Module::kEndDoor, 1130);
    RefreshViews(s);
    // The caller's line is closed only when one was opened, that is, outside local mode.
    if (!s.display.LocalMode) s.comm().Close();
    s.trap.Pass(Module::kEndDoor, 1135);
  });
  // Thrown after the trap has finished. A failure inside the trap is reported by the trap;
  // otherwise this carries kExitNormal, or kExitFailure when the write-back was refused.
  throw ProgramEnd{exit_code};
}

}  // namespace tessaly
