#pragma once
// Stop signals on cue for tests.

#include "platform/stop_signals.hpp"

namespace tessaly {

class FakeStopSignals final : public StopSignals {
 public:
  void Raise(StopSignal signal) { signal_ = signal; }
  StopSignal Requested() const override { return signal_; }

 private:
  StopSignal signal_ = StopSignal::kNone;
};

}  // namespace tessaly
