#pragma once
// The one blocking wait of the door: until a byte from the line, a key, or a deadline.

#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class EventWaiter {
 public:
  virtual ~EventWaiter() = default;
  // Returns when the line's or the keyboard's descriptor is readable (or hung
  // up), or when Clock::Ticks() reaches `deadline`. A descriptor of -1 is not watched.
  virtual void WaitUntil(Millis deadline, int line_handle, int key_handle) = 0;
};

class PollWaiter final : public EventWaiter {
 public:
  explicit PollWaiter(Clock& clock) : clock_(clock) {}
  void WaitUntil(Millis deadline, int line_handle, int key_handle) override;

 private:
  Clock& clock_;
};

}  // namespace tessaly
