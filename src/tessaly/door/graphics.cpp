#include "tessaly/door/graphics.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "tessaly/door/time_keeping.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

constexpr Millis kAttemptWait = 2000;
constexpr Millis kAnswerRestWait = 250;
// A terminal that answered once answers again; the wait only covers a slow line.
constexpr Millis kRowsAnswerWait = 1000;
// Bytes read between two looks at the clock, the stop signals and the
// carrier: a flood of plain bytes must not hold the door here.
constexpr int kMostBytesPerLook = 4096;
// Longer than any cursor report ("ESC[row;columnR"): the rest is not one.
constexpr std::size_t kLongestReport = 64;

// Reads from the line until `done` says stop or the deadline passes. A lost
// carrier or a stop signal ends the session at once: a hung-up line wakes
// every wait, and must not be read for seconds.
template <typename Done>
bool ReadLineUntil(Session& s, Millis deadline, Done done) {
  Clock& clock = s.platform.clock;
  Comm& comm = s.comm();
  for (;;) {
    CheckStopAndCarrier(s);
    for (int n = 0; n < kMostBytesPerLook && comm.CharactersWaiting(); ++n)
      if (done(comm.ReadChar())) return true;
    if (clock.Ticks() >= deadline) return false;
    RefreshViews(s);
    s.platform.waiter.WaitUntil(deadline, comm.WaitHandle(), -1);
  }
}

struct CursorPosition {
  int row = 0;
  int column = 0;
};

// "row;columnR" as a terminal reports its cursor (what follows the ESC [).
std::optional<CursorPosition> ParsePosition(std::string_view report) {
  CursorPosition at;
  int* field = &at.row;
  for (const char c : report) {
    if (c >= '0' && c <= '9' && *field < 10000) {
      *field = *field * 10 + (c - '0');
    } else if (c == ';' && field == &at.row) {
      field = &at.column;
    } else if (c == 'R' && field == &at.column && at.row > 0 && at.column > 0) {
      return at;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Reads one cursor report up to its R, or what came before the deadline.
std::string ReadReport(Session& s, Millis wait) {
  std::string report;
  ReadLineUntil(s, s.platform.clock.Ticks() + wait, [&report](std::uint8_t c) {
    report += static_cast<char>(c);
    return c == 'R' || report.size() >= kLongestReport;
  });
  return report;
}

// Sends the cursor to the bottom, asks where it is, and puts it back where
// the first report found it: the row it lands on is the caller's last row.
void AskCallerRows(Session& s, CursorPosition back) {
  const std::string& esc = s.display.Esc;
  s.comm().Send(esc + "[255B" + esc + "[6n");
  const std::string report = ReadReport(s, kRowsAnswerWait);
  s.comm().Send(esc + "[" + std::to_string(back.row) + ";" + std::to_string(back.column) + "H");
  const std::size_t start = report.rfind('[');
  if (start == std::string::npos) return;
  if (const auto bottom = ParsePosition(std::string_view(report).substr(start + 1)))
    if (UsableCallerRows(bottom->row))
      s.display.CallerRows = static_cast<std::int16_t>(bottom->row);
}

}  // namespace

void DetectGraphics(Session& s) {
  if (s.display.LocalMode == 1) {
    s.caller.AnsiMode = -1;
    return;
  }
  Clock& clock = s.platform.clock;
  for (int attempt = 0; attempt < 2; ++attempt) {
    s.comm().DiscardInput();
    s.comm().Send(s.display.Esc + "[6n");
    const bool answered = ReadLineUntil(s, clock.Ticks() + kAttemptWait,
                                        [](std::uint8_t c) { return c == '['; });
    if (!answered) continue;
    s.caller.AnsiMode = -1;
    // The rest of the answer (row;columnR) is read without waiting out the
    // two seconds, so the caller is not kept waiting.
    const auto first = ParsePosition(ReadReport(s, kAnswerRestWait));
    // A line that reported the window's size already needs no asking.
    if (first && !UsableCallerRows(s.comm().CallerRows())) AskCallerRows(s, *first);
    s.comm().DiscardInput();
    return;
  }
}

}  // namespace tessaly
