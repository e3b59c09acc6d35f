/*
 * Each wait moves the clock straight to the earliest of the deadline and the next scripted event
 * on the handles given, and records the tick it woke at.
 */
#include "tessaly/platform/doubles/virtual_waiter.hpp"

#include <algorithm>

namespace tessaly {

void VirtualWaiter::WaitUntil(Millis deadline, int line_handle, int key_handle) {
  ++waits_;
  Millis next = deadline;
  if (line_handle == FakeComm::kLineHandle)
    if (auto at = comm_.NextEventAt()) next = std::min(next, *at);
  if (key_handle == FakeTerminal::kKeyHandle)
    if (auto at = terminal_.NextEventAt()) next = std::min(next, *at);
  // A deadline already passed leaves the clock as it is, yet still counts as a wait and a wake.
  if (next > clock_.Ticks()) {
    if (next > limit_) throw VirtualTimeExhausted();
    clock_.AdvanceTo(next);
  }
  wakes_.push_back(clock_.Ticks());
}

}  // namespace tessaly
