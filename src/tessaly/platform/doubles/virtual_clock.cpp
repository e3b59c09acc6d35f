/*
 * Now is the wall time at tick zero plus the ticks plus every wall step whose tick has come; the
 * ticks only grow, and Set only moves the base.
 */
#include "tessaly/platform/doubles/virtual_clock.hpp"

namespace tessaly {

VirtualClock::VirtualClock(const CivilTime& start) : wall_at_tick_zero_(MillisFromCivil(start)) {}

Millis VirtualClock::StepsTaken() const {
  Millis total = 0;
  for (const Step& step : steps_)
    if (step.at <= ticks_) total += step.delta;
  return total;
}

CivilTime VirtualClock::Now() const {
  return CivilFromMillis(wall_at_tick_zero_ + ticks_ + StepsTaken());
}

void VirtualClock::Advance(Millis ms) {
  if (ms > 0) ticks_ += ms;
}

void VirtualClock::AdvanceTo(Millis ticks) {
  if (ticks > ticks_) ticks_ = ticks;
}

void VirtualClock::Set(const CivilTime& now) {
  // Subtracting the ticks and the steps already taken makes Now return exactly `now`: with ticks
  // 5000 and a step of -1000 taken, the base becomes now minus 4000.
  wall_at_tick_zero_ = MillisFromCivil(now) - ticks_ - StepsTaken();
}

void VirtualClock::StepWall(Millis delta, Millis at) {
  steps_.push_back(Step{delta, at});
}

}  // namespace tessaly
