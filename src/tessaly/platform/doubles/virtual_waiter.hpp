#pragma once
// Room platform/doubles: the test doubles (library tessaly_doubles), for tests,
// benchmarks and fuzz targets only. They may use every platform room; no room
// of the program uses them.
//
// The event wait on virtual time: jumps the clock to the next scripted byte or
// key, or to the deadline, at once. A wait that would run past the test's
// limit throws instead of hanging the test.

#include <vector>

#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/fake_terminal.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/platform/time/event_wait.hpp"

namespace tessaly {

// Ends the door under test like a program end (exit code 125), so that no
// error trap can take a stalled script for a failure of the door.
struct VirtualTimeExhausted : ProgramEnd {
  VirtualTimeExhausted() : ProgramEnd{kExitCode} {}
  static constexpr int kExitCode = 125;
};

class VirtualWaiter final : public EventWaiter {
 public:
  VirtualWaiter(VirtualClock& clock, FakeComm& comm, FakeTerminal& terminal)
      : clock_(clock), comm_(comm), terminal_(terminal) {}

  // Waits never go past this tick (default: two days of virtual time).
  void set_limit(Millis limit) { limit_ = limit; }
  int waits() const { return waits_; }
  // The tick each wait ended at, in order.
  const std::vector<Millis>& wakes() const { return wakes_; }

  void WaitUntil(Millis deadline, int line_handle, int key_handle) override;

 private:
  VirtualClock& clock_;
  FakeComm& comm_;
  FakeTerminal& terminal_;
  Millis limit_ = 2 * 24 * 3600 * 1000LL;
  int waits_ = 0;
  std::vector<Millis> wakes_;
};

}  // namespace tessaly
