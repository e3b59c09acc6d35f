#include "door/graphics.hpp"

#include "door/local_wait.hpp"
#include "door/time_keeping.hpp"
#include "session/session.hpp"

namespace tessaly {
namespace {

constexpr Millis kAttemptWait = 2000;
constexpr Millis kAnswerRestWait = 250;

// Reads from the line until `done` says stop or the deadline passes. A lost
// carrier or a stop signal ends the session at once: a hung-up line wakes
// every wait, and must not be read for seconds.
template <typename Done>
bool ReadLineUntil(Session& s, Millis deadline, Done done) {
  Clock& clock = s.platform.clock;
  Comm& comm = s.comm();
  for (;;) {
    CheckStopAndCarrier(s);
    while (comm.CharactersWaiting())
      if (done(comm.ReadChar())) return true;
    if (clock.Ticks() >= deadline) return false;
    RefreshViews(s);
    s.platform.waiter.WaitUntil(deadline, comm.WaitHandle(), -1);
  }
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
    // The rest of the answer (row;columnR) is read and dropped without waiting
    // out the two seconds, so the caller is not kept waiting.
    ReadLineUntil(s, clock.Ticks() + kAnswerRestWait, [](std::uint8_t c) { return c == 'R'; });
    s.comm().DiscardInput();
    return;
  }
}

}  // namespace tessaly
