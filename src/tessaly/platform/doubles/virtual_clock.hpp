#pragma once
// A clock for tests: time moves only when the test (or a Sleep) moves it, so
// a five-minute idle limit is tested in no time at all.

#include <vector>

#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class VirtualClock final : public Clock {
 public:
  static constexpr CivilTime kDefaultStart{1996, 12, 10, 10, 5, 0, 0};

  explicit VirtualClock(const CivilTime& start = kDefaultStart);

  CivilTime Now() const override;
  Millis Ticks() const override { return ticks_; }
  // Sleeping passes the time at once.
  void Sleep(Millis ms) override { Advance(ms); }

  void Advance(Millis ms);
  // Moves the tick count forward to `ticks` (never back).
  void AdvanceTo(Millis ticks);
  // Jumps the wall clock (a new day, a sysop setting the clock); ticks stay monotonic.
  void Set(const CivilTime& now);
  // Steps the wall clock by `delta` (back when negative) once the ticks reach
  // `at`, as NTP or a daylight-saving change would; the ticks go on unchanged.
  void StepWall(Millis delta, Millis at);

 private:
  Millis wall_at_tick_zero_;  // local time, as milliseconds, when ticks_ was 0
  Millis ticks_ = 0;
  Millis StepsTaken() const;  // the wall steps whose moment has come
  struct Step {
    Millis delta;
    Millis at;
  };
  std::vector<Step> steps_;
};

}  // namespace tessaly
