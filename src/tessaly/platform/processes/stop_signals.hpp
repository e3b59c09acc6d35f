#pragma once
// Signals that end the door in order: SIGHUP (the line or the sysop's
// terminal hung up) counts as carrier loss, SIGTERM (the BBS or the system
// shutting down) ends the session with the drop file written back; a SIGTERM
// after an earlier stop signal ends the process at once. SIGPIPE is
// ignored, so a write to a closed line fails instead of killing the door.

namespace tessaly {

enum class StopSignal { kNone, kHangUp, kTerminate };

// Installs the handlers; call once at start.
void InstallStopSignals();
// The first stop signal received since start (kHangUp wins over a later kTerminate).
StopSignal StopRequested();
// A handle that becomes readable when a stop signal arrives, so a wait that
// began just after the door last looked still wakes; -1 before installing.
int StopSignalWakeHandle();
// Empties that handle once the wait has woken.
void ClearStopSignalWake();

// What the door asks; a test double answers as told.
class StopSignals {
 public:
  virtual ~StopSignals() = default;
  virtual StopSignal Requested() const = 0;
};

class ProcessStopSignals final : public StopSignals {
 public:
  StopSignal Requested() const override { return StopRequested(); }
};

}  // namespace tessaly
