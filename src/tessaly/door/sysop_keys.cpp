/*
 * ApplySysopKey turns a key code from the local keyboard into a sysop action. The arrows change
 * the caller's minutes and security level, and then the status bar is redrawn. The function keys
 * flip the printer, page bell and caller alarm flags (redrawing the help line), toggle the local
 * screen, log the caller off, or run a shell or a chat. The shell and the chat first capture the
 * screen, cursor and half-typed answer in an Interrupted, take the screen over, and finally call
 * Resume to wait for Enter and put everything back. During a chat s.input.ChatActive is 1, which
 * makes Escape end the chat's line and makes a second F10 do nothing.
 */
#include "tessaly/door/sysop_keys.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "tessaly/door/display_files.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/door/end_door.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/dropfiles/level_range.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/screen/status_bar.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

// Key codes as ApplySysopKey receives them; Escape is the plain character code.
constexpr std::int32_t kUp = 18432, kDown = 20480, kLeft = 19200, kRight = 19712, kHome = 18176,
                       kF3 = 15616, kF4 = 15872, kF5 = 16128, kF7 = 16640, kF8 = 16896,
                       kF9 = 17152, kF10 = 17408, kAltX = 11520, kAltN = 12544, kEscape = 27;

// Flags use -1 for on and 0 for off. Any value other than -1, including a stray 1, becomes -1.
void Toggle(std::int16_t& flag) { flag = flag == -1 ? 0 : -1; }

// Alt-X and Alt-N only act when the record came from PCBOARD.SYS or USERS.SYS.
bool PcboardFamily(const Session& s) {
  return s.caller.DropFileType == kPcboardSys || s.caller.DropFileType == kUsersSys;
}

// Marks the help line as hidden so that ToggleHelpLine draws it afresh, showing the flag just
// changed.
void ShowHelpLineAgain(Session& s) {
  s.display.HelpLineShown = 0;
  ToggleHelpLine(s);
}

// Gives the caller `minutes` more (fewer when negative), never past the most a
// drop file can hand back, and never wrapping TimeAdjust round.
void GiveMinutes(Session& s, int minutes) {
  // Time left is recomputed first so the cap uses the current figure. A gain is cut so the
  // unclamped minutes left reach kMostMinutesLeft at most: 3 minutes below it, +5 gives +3, and a
  // caller already past it gets 0. Losses are never capped here.
  ComputeTimeLeft(s);
  if (minutes > 0)
    minutes = std::min(minutes, std::max(0, kMostMinutesLeft - MinutesLeftUnclamped(s)));
  using Limits = std::numeric_limits<std::int16_t>;
  // TimeAdjust counts minutes taken away, so a gain subtracts. The sum is clamped in int before
  // narrowing, so -5 at the int16 minimum stays at the minimum instead of wrapping.
  s.time.TimeAdjust = static_cast<std::int16_t>(
      std::clamp(s.time.TimeAdjust - minutes, int{Limits::min()}, int{Limits::max()}));
}

// Moves the level by one within what the drop file can store; a level read
// from outside that range only moves back towards it.
void StepLevel(Session& s, int step) {
  // Each step is refused only at the range's end in its own direction, so a level below lowest can
  // still rise and one above highest can still fall, but neither moves further out.
  const LevelRange range = StorableLevels(s.caller.DropFileType);
  std::int32_t& level = s.caller.SecurityLevel;
  if (step < 0 && level > range.lowest) --level;
  if (step > 0 && level < range.highest) ++level;
}

// The first five characters of the clock text, used for the chat's start and end lines.
std::string ClockMinutes(const Session& s) { return TimeText(s.platform.clock.Now()).substr(0, 5); }

// What an interruption must put back: the screen, the cursor and the half-typed answer.
struct Interrupted {
  ScreenCopy screen;
  std::int16_t row;
  std::int16_t column;
  std::string line;

  // Everything is captured at construction, so the object must be built before anything draws over
  // the screen or changes the answer.
  explicit Interrupted(Session& s)
      : screen(SaveScreen(s)),
        row(s.display.CursorRow),
        column(s.display.CursorColumn),
        line(s.input.InputResult) {}

  // Waits for Enter before restoring, so the last message stays readable. The empty ShowText at
  // the saved row and column puts the cursor back in bright white, and the half-typed answer is
  // restored last so input resumes where it stopped.
  void Resume(Session& s) const {
    PressEnter(s);
    RestoreScreen(s, screen);
    s.display.CursorRow = row;
    s.display.CursorColumn = column;
    ShowText(s, std::string_view{}, {.fore = 15, .row = row, .column = column});
    s.input.InputResult = line;
  }
};

// LocalDisplay 0 means the local screen is off. Turning it on blanks rows 24 and 25, confines
// output to rows 1 to 23 and draws the status bar. Turning it off hides the cursor and clears the
// full screen.
void ToggleLocalDisplay(Session& s) {
  ScreenModel& screen = s.screen;
  if (s.caller.LocalDisplay == 0) {
    s.caller.LocalDisplay = -1;
    screen.SetWindow(1, kScreenRows);
    for (int row = 24; row <= 25; ++row)
      for (int column = 1; column <= kScreenColumns; ++column)
        screen.Put(row, column, Cell{' ', MakeAttribute(0, 7)});
    screen.SetAttribute(MakeAttribute(7, 0));
    screen.SetWindow(1, 23);
    screen.MoveCursor(1, 1);
    screen.ShowCursor(true);
    ShowStatusBar(s);
  } else {
    s.caller.LocalDisplay = 0;
    screen.SetWindow(1, kScreenRows);
    screen.SetAttribute(MakeAttribute(7, 0));
    screen.MoveCursor(1, 1);
    screen.ShowCursor(false);
    screen.ClearWindow();
  }
}

void DosShell(Session& s) {
  const Interrupted before(s);
  LineFeed(s, 1);
  ShowText(s, "Sysop has exited to DOS ...", {.fore = 12, .newLine = 1});
  LineFeed(s, 1);
  // The screen is cleared and drawn to the terminal before RunSysopShell, since the shell holds
  // the console until it ends.
  s.screen.SetWindow(1, kScreenRows);
  s.screen.ClearWindow();
  s.platform.terminal.Draw(s.screen);
  RunSysopShell(s);
  s.screen.ClearWindow();
  // The shell's time must not count as the caller being idle at the next CheckTime, so
  // LastActivity restarts here.
  s.input.LastActivity = SessionSeconds(s);
  ClearScreen(s, 0);
  LineFeed(s, 2);
  ShowText(s, "I'm back. Thanks for waiting!", {.fore = 11, .newLine = 1, .center = 1});
  before.Resume(s);
}

void SysopChat(Session& s) {
  // LocalDisplay is forced on so the chat shows locally even with the screen off; the saved value
  // is put back once the chat is over.
  const std::int16_t local_display = s.caller.LocalDisplay;
  s.caller.LocalDisplay = -1;
  const Interrupted before(s);
  ClearScreen(s, 0);
  ShowText(s, "Sysop CHAT active at " + ClockMinutes(s),
           {.fore = 15, .row = s.display.CursorRow, .column = s.display.CursorColumn, .newLine = 1});
  // Minute of the day at the start. MinutesSince turns it into the chat's length, which
  // GiveMinutes gives back with the same cap as the Up key.
  const int started = MinuteToday(s);
  s.input.ChatActive = 1;
  s.display.CursorRow = 3;
  s.display.CursorColumn = 1;
  // Each GetInput reads one echoed line with auto-return. The loop only ends once Escape, handled
  // in ApplySysopKey, has set InputResult to the Esc marker.
  for (;;) {
    s.screen.MoveCursor(s.display.CursorRow, s.display.CursorColumn);
    if (s.input.InputResult == s.display.Esc) break;
    GetInput(s, {.maxLength = 0, .timeout = 0, .echoFore = 10, .echoBack = 0, .autoReturn = 1,
                 .promptFore = 11, .echo = 1});
  }
  s.input.InputResult.clear();
  LineFeed(s, 2);
  ShowText(s, "Sysop CHAT ended at " + ClockMinutes(s),
           {.fore = 15, .row = s.display.CursorRow, .column = s.display.CursorColumn, .newLine = 1});
  // A chat running past midnight still gives back its own length.
  GiveMinutes(s, MinutesSince(s, started));
  ShowStatusBar(s);
  s.input.ChatActive = 0;
  s.caller.LocalDisplay = local_display;
  // With the local screen off, the chat's text is wiped before the caller's screen is resumed.
  if (local_display == 0) {
    s.screen.SetAttribute(MakeAttribute(7, 0));
    s.screen.SetWindow(1, kScreenRows);
    s.screen.ClearWindow();
  }
  before.Resume(s);
}

}  // namespace

SysopKeyResult ApplySysopKey(Session& s, std::int32_t key_code) {
  // Unknown codes fall to default and give kContinue. Only Escape during a chat returns
  // kEndAnswer.
  switch (key_code) {
    case kUp:
      GiveMinutes(s, 5);
      ShowStatusBar(s);
      break;
    case kDown:
      GiveMinutes(s, -5);
      ShowStatusBar(s);
      break;
    case kLeft:
      StepLevel(s, -1);
      ShowStatusBar(s);
      break;
    case kRight:
      StepLevel(s, +1);
      ShowStatusBar(s);
      break;
    case kHome:
      ToggleHelpLine(s);
      break;
    case kF3:
      Toggle(s.caller.PrinterOn);
      ShowHelpLineAgain(s);
      break;
    case kF4:
      Toggle(s.caller.PageBell);
      ShowHelpLineAgain(s);
      break;
    case kF5:
      DosShell(s);
      break;
    case kF7:
      Toggle(s.caller.CallerAlarm);
      ShowHelpLineAgain(s);
      break;
    case kF8:
      // The session-end reason is told before EndDoor ends the session.
      s.TellEnding(console::SessionEnd::kSysopLogOff);
      EndDoor(s, "Y");
    case kF9:
      ToggleLocalDisplay(s);
      break;
    case kF10:
      // A second F10 during a chat is ignored, so chats never nest.
      if (s.input.ChatActive != 1) SysopChat(s);
      break;
    case kAltX:
    case kAltN:
      if (PcboardFamily(s)) {
        const std::string mark = key_code == kAltX ? "X" : "N";
        // The same key again clears the mark to a blank, and the other key replaces it: "X", then
        // Alt-N gives "N", then Alt-N again gives " ".
        s.caller.SysopNext = s.caller.SysopNext == mark ? " " : mark;
        if (s.caller.LocalDisplay) ShowStatusBar(s);
      }
      break;
    case kEscape:
      if (s.input.ChatActive == 1) {
        // Setting the Esc marker here is what breaks SysopChat's input loop.
        s.input.InputResult = s.display.Esc;
        return SysopKeyResult::kEndAnswer;
      }
      break;
    default:
      break;
  }
  return SysopKeyResult::kContinue;
}

}  // namespace tessaly
