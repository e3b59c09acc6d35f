#include "tessaly/platform/processes/stop_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tessaly {
namespace {

std::atomic<int> g_received{0};  // written only by the handler: the first stop signal wins
// A pipe the handler writes one byte into: a signal that lands between the
// door's last look and the start of a long wait would otherwise sleep until
// the wait's deadline.
int g_wake[2] = {-1, -1};

void OnStopSignal(int signal) {
  if (g_wake[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t ignored = write(g_wake[1], "!", 1);
    errno = saved;
  }
  const int value = signal == SIGHUP ? static_cast<int>(StopSignal::kHangUp)
                                     : static_cast<int>(StopSignal::kTerminate);
  int none = 0;
  if (g_received.compare_exchange_strong(none, value) || signal != SIGTERM) return;
  // SIGTERM once more while the door is still ending: the sender insists, and
  // the process ends at once, by the signal's own default action.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTERM, &standard, nullptr);
  raise(SIGTERM);
}

}  // namespace

void InstallStopSignals() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns to look
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

StopSignal StopRequested() {
  return static_cast<StopSignal>(g_received.load());
}

int StopSignalWakeHandle() { return g_wake[0]; }

void ClearStopSignalWake() {
  if (g_wake[0] < 0) return;
  char bytes[16];
  while (read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace tessaly
