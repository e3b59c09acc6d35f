#pragma once
// Stop signals on cue for tests.

#include "tessaly/platform/processes/stop_signals.hpp"

namespace tessaly {

class FakeStopSignals final : public StopSignals {
 public:
  void Raise(StopSignal signal) { signal_ = signal; }
  // The signal arrives once the door has looked `checks` more times: in the
  // middle of a loop that looks once a round, where virtual time stands still.
  void RaiseAfter(StopSignal signal, int checks) {
    pending_ = signal;
    checks_left_ = checks;
  }
  StopSignal Requested() const override {
    if (pending_ != StopSignal::kNone && --checks_left_ <= 0) signal_ = pending_;
    return signal_;
  }

 private:
  mutable StopSignal signal_ = StopSignal::kNone;
  StopSignal pending_ = StopSignal::kNone;
  mutable int checks_left_ = 0;
};

}  // namespace tessaly
