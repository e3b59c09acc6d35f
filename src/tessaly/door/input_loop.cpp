#include "tessaly/door/input_loop.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tessaly/door/error_trap.hpp"
#include "tessaly/door/sysop_keys.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/terminal/key_codes.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/status_bar.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

constexpr std::size_t kMaxSegments = 20;
// DEL from the caller: what PuTTY and many other clients send for Backspace.
constexpr char kCallerDelete = 0x7F;
// How long after the key that filled a reply an Enter is still taken as habit:
// digits and Enter typed in one motion, or bunched together by the line. An
// Enter for the next screen comes later, once the caller has seen it.
constexpr Millis kHabitualEnterWindow = 400;

int CodeOf(const std::string& key) {
  return key.empty() ? 0 : static_cast<std::uint8_t>(key[0]);
}

// The monotonic reading that times a habitual Enter.
Millis InputTicks(const Session& s) {
  return s.platform.clock.Ticks();
}

// One GetInput call's own state: rows of the answer moved up by word wrap.
struct WrappedAnswer {
  std::vector<std::string> segments;
  std::string committed;  // rows beyond the twentieth: kept, no longer editable
  std::size_t total = 0;  // length of committed text and segments
  int start_column = 1;

  void Recount() {
    total = committed.size();
    for (const std::string& segment : segments) total += segment.size();
  }
  void Add(std::string segment) {
    if (segments.size() == kMaxSegments) {
      committed += segments.front();
      segments.erase(segments.begin());
    }
    segments.push_back(std::move(segment));
    Recount();
  }
  std::string Join(const std::string& line) const {
    std::string answer = committed;
    for (const std::string& segment : segments) answer += segment;
    return answer + line;
  }
};

void Backspace(Session& s, WrappedAnswer& answer) {
  std::string& line = s.input.InputResult;
  DisplayState& d = s.display;
  if (!line.empty()) {
    if (s.caller.LocalDisplay) {
      // The cell before the local cursor, on the row above when in column 1.
      int row = s.screen.CursorRow();
      int column = s.screen.CursorColumn() - 1;
      if (column < 1) column = kScreenColumns, row = row > 1 ? row - 1 : 1;
      s.screen.Put(row, column, Cell{' ', s.screen.Attribute()});
      d.CursorRow = static_cast<std::int16_t>(row);
      d.CursorColumn = static_cast<std::int16_t>(column);
    } else {
      // Without the mirror the door's own cursor still steps back, so word
      // wrap keeps measuring the caller's row right.
      if (--d.CursorColumn < 1) d.CursorColumn = kScreenColumns, d.CursorRow -= d.CursorRow > 1;
    }
    if (!d.LocalMode) s.comm().Send("\b" + d.Blank + "\b");
    line.pop_back();
    s.screen.MoveCursor(d.CursorRow, d.CursorColumn);
    s.screen.ShowCursor(true);
    return;
  }
  if (answer.segments.empty()) return;
  line = std::move(answer.segments.back());
  answer.segments.pop_back();
  const bool was_first = answer.segments.empty() && answer.committed.empty();
  d.CursorColumn = static_cast<std::int16_t>(line.size() + (was_first ? answer.start_column : 1));
  d.CursorRow = static_cast<std::int16_t>(d.CursorRow - 1);
  ShowText(s, std::string_view{}, {.fore = 15, .row = d.CursorRow, .column = d.CursorColumn});
  answer.Recount();
}

// Moves the last partial word to the next row once the echo reaches column 80.
void WordWrap(Session& s, const InputRequest& request, WrappedAnswer& answer) {
  DisplayState& d = s.display;
  std::string& line = s.input.InputResult;
  if (d.CursorColumn < kScreenColumns) return;
  const std::size_t space = line.rfind(' ');
  if (space == std::string::npos) return;
  std::string fragment = line.substr(space + 1);
  answer.Add(line.substr(0, space + 1));
  d.CursorColumn = static_cast<std::int16_t>(d.CursorColumn - fragment.size());
  d.LiteralNext = 1;
  ShowText(s, std::string(fragment.size(), ' '),
           {.fore = request.echoFore, .back = request.echoBack, .row = d.CursorRow,
            .column = d.CursorColumn, .newLine = 1});
  d.LiteralNext = 1;
  ShowText(s, fragment,
           {.fore = request.echoFore, .back = request.echoBack, .row = d.CursorRow,
            .column = d.CursorColumn});
  line = std::move(fragment);
}

// kFilled: complete because the answer reached its maximum length.
enum class Edit { kNone, kComplete, kFilled };

// Takes one pass's keys into the answer.
Edit EditAnswer(Session& s, const InputRequest& request, WrappedAnswer& answer,
                const std::string& remote, const std::string& local) {
  if (remote == "\b" || remote == std::string(1, kCallerDelete) || local == "\b") {
    Backspace(s, answer);
    return Edit::kNone;
  }
  if (remote == "\r" || local == "\r") return Edit::kComplete;
  if (CodeOf(remote) < 32 && CodeOf(local) < 32) return Edit::kNone;
  const bool remote_high = CodeOf(remote) >= 128 && !s.comm().DecodesCallersCharacters();
  if (remote_high || CodeOf(local) >= 128) return Edit::kNone;

  std::string& line = s.input.InputResult;
  s.input.LastActivity = SessionSeconds(s);
  s.display.LiteralNext = 1;
  const bool limited = request.maxLength > 0;
  const auto length = [&] { return line.size() + answer.total; };
  if (limited && length() >= static_cast<std::size_t>(request.maxLength) && request.autoReturn == 0) {
    ShowText(s, std::string_view{}, {.fore = 15, .beep = 1});
    return Edit::kNone;
  }
  // The sysop's key wins over the caller's; an extended key is no character.
  const std::string ch = CodeOf(local) >= 32 ? local : remote;
  if (request.echo == 1) ShowText(s, ch, {.fore = request.echoFore, .back = request.echoBack});
  s.display.LiteralNext = 0;
  line += ch;
  WordWrap(s, request, answer);
  if (limited && length() >= static_cast<std::size_t>(request.maxLength) && request.autoReturn == 1)
    return Edit::kFilled;
  return Edit::kNone;
}

// When the next pass is due for a caller and sysop who send nothing: the
// status bar's half minute, the answer's time-out or what CheckTime watches,
// and every second when the carrier shows only when looked for. Never before
// `next_second`, the second after the one the pass began in.
Millis NextPassDue(Session& s, const InputRequest& request, std::int64_t started,
                   Millis next_second) {
  std::int64_t ahead = 30 - SecondsToday(s) % 30;
  if (request.timeout != 0)
    ahead = std::min<std::int64_t>(
        ahead, std::abs(std::int64_t{request.timeout}) + 1 - SecondsSince(s, started));
  ahead = std::min<std::int64_t>(ahead, SecondsUntilTimeCheckDue(s));
  if (!s.display.LocalMode && s.comm().CarrierOnlyByLooking()) ahead = 0;
  if (ahead <= 0) return next_second;
  return std::max(next_second, TicksAfterSeconds(s, ahead));
}

// Sleeps until the caller sends, the sysop types, or `deadline` (at once when
// the pass itself took that long, e.g. a re-open of the port).
void WaitForNextEvent(Session& s, Millis deadline) {
  RefreshViews(s);
  if (s.platform.clock.Ticks() >= deadline) return;
  // A NUL from the caller reads as nothing received; what came after it is
  // already taken in, and the descriptor would not wake us for it.
  if (!s.display.LocalMode && s.comm().CharactersWaiting()) return;
  const int line = s.display.LocalMode ? -1 : s.comm().WaitHandle();
  s.platform.waiter.WaitUntil(deadline, line, s.platform.terminal.WaitHandle());
}

}  // namespace

bool IsHabitualEnter(Session& s, const std::string& key) {
  if (key.empty() || !s.input.FilledAt) return false;
  const bool soon = InputTicks(s) - *s.input.FilledAt <= kHabitualEnterWindow;
  s.input.FilledAt.reset();
  return soon && key == "\r";
}

void KeyCode(Session& s, const std::string& key) {
  s.input.LastKeyCode = static_cast<std::int16_t>(KeyCodeOf(key));
}

void FlushInput(Session& s, int mode) {
  if (mode != 2) {
    s.comm().DiscardInput();
    s.input.TypeAhead.clear();
  }
  if (mode != 1)
    while (!s.platform.terminal.ReadKey().empty()) {
    }
}

std::uint8_t NextCallerByte(Session& s) {
  std::string& ahead = s.input.TypeAhead;
  if (ahead.empty()) return s.comm().ReadChar();
  const auto c = static_cast<std::uint8_t>(ahead.front());
  ahead.erase(0, 1);
  return c;
}

void GetInput(Session& s, const InputRequest& request) {
  Trapped(s, Module::kGetInput, [&] {
    s.trap.Pass(Module::kGetInput, 1140);
    s.screen.ShowCursor(true);
    s.input.InputResult.clear();
    s.input.LastActivity = SessionSeconds(s);
    const std::int64_t started = s.input.LastActivity;
    WrappedAnswer answer;
    answer.start_column = s.display.CursorColumn;
    ShowText(s, request.prompt,
             {.fore = request.promptFore, .back = request.promptBack, .row = request.promptRow,
              .column = request.promptColumn, .markup = 1});
    std::int32_t refreshed_slot = -1;  // the half minute the bar was last redrawn in

    for (;;) {
      s.trap.Pass(Module::kGetInput, 1150);
      const Millis next_second = TicksAfterSeconds(s, 1);
      CheckTime(s);
      const std::int32_t now = SecondsToday(s);
      if (now % 30 == 0 && now / 30 != refreshed_slot) {
        ShowStatusBar(s);
        refreshed_slot = now / 30;
      }
      std::string remote;
      CheckStopSignals(s);
      if (!s.display.LocalMode) {
        if (s.comm().CarrierLost()) CarrierLost(s);
        if (const std::uint8_t c = NextCallerByte(s); c != 0) remote.assign(1, static_cast<char>(c));
        if (s.start.FossilMode == 1 && remote == "*") remote.clear();
      }
      std::string local = s.platform.terminal.ReadKey();
      if (IsHabitualEnter(s, remote)) remote.clear();
      if (IsHabitualEnter(s, local)) local.clear();

      s.trap.Pass(Module::kGetInput, 1160);
      const Edit edit = EditAnswer(s, request, answer, remote, local);
      if (edit == Edit::kFilled) s.input.FilledAt = InputTicks(s);
      if (edit != Edit::kNone) break;

      if (!local.empty()) {
        s.trap.Pass(Module::kGetInput, 1170);
        s.input.LastActivity = SessionSeconds(s);
        KeyCode(s, local);
        if (ApplySysopKey(s, s.input.LastKeyCode) == SysopKeyResult::kEndAnswer) return;
      }

      if (request.timeout != 0 && SecondsSince(s, started) > std::abs(request.timeout)) {
        s.input.InputResult = "-1";
        return;
      }
      if (remote.empty() && local.empty())
        WaitForNextEvent(s, NextPassDue(s, request, started, next_second));
    }

    s.trap.Pass(Module::kGetInput, 1190);
    if (s.input.KeepLine == 1) {
      s.input.KeepLine = 0;
    } else {
      LineFeed(s, 1);
    }
    if (!answer.segments.empty() || !answer.committed.empty())
      s.input.InputResult = answer.Join(s.input.InputResult);
  });
}

}  // namespace tessaly
