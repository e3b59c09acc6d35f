#include <poll.h>

#include <cerrno>
#include <climits>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"
#include "tessaly/platform/time/event_wait.hpp"

namespace tessaly {

void PollWaiter::WaitUntil(Millis deadline, int line_handle, int key_handle) {
  pollfd watched[3];
  nfds_t count = 0;
  const int stop_handle = StopSignalWakeHandle();
  for (int handle : {line_handle, key_handle, stop_handle}) {
    if (handle < 0) continue;
    watched[count++] = pollfd{handle, POLLIN, 0};
  }
  for (;;) {
    Millis left = deadline - clock_.Ticks();
    if (left < 0) left = 0;
    if (left > INT_MAX) left = INT_MAX;
    // Readable, hung up or failed: each is something for the loop to look at.
    const int ready = poll(watched, count, static_cast<int>(left));
    if (ready >= 0) {
      if (stop_handle >= 0 && (watched[count - 1].revents & POLLIN)) ClearStopSignalWake();
      return;
    }
    if (errno != EINTR) ThrowErrno("poll");
    // A hang-up or termination signal must be seen at once; any other signal
    // (a resized terminal, a child ending) is not an event: wait out the rest.
    if (StopRequested() != StopSignal::kNone) return;
  }
}

}  // namespace tessaly
