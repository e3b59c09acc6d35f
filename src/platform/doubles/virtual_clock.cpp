/*
 * A test clock whose ticks move only when told; wall time is kept as an offset from tick zero, so
 * Now follows the ticks.
 */
#include "platform/doubles/virtual_clock.hpp"

namespace tessaly {

VirtualClock::VirtualClock(const CivilTime& start) : wall_at_tick_zero_(MillisFromCivil(start)) {}

CivilTime VirtualClock::Now() const {
  return CivilFromMillis(wall_at_tick_zero_ + ticks_);
}

void VirtualClock::Advance(Millis ms) {
  if (ms > 0) ticks_ += ms;
}

void VirtualClock::AdvanceTo(Millis ticks) {
  if (ticks > ticks_) ticks_ = ticks;
}

void VirtualClock::Set(const CivilTime& now) {
  // Moves only the wall offset, leaving the tick count as it was.
  wall_at_tick_zero_ = MillisFromCivil(now) - ticks_;
}

}  // namespace tessaly
