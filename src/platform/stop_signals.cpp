#include "platform/stop_signals.hpp"

#include <signal.h>

#include <atomic>

namespace tessaly {
namespace {

std::atomic<int> g_received{0};  // written only by the handler: the first stop signal wins

void OnStopSignal(int signal) {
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

}  // namespace tessaly
