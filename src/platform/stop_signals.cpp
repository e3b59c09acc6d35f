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
  g_received.compare_exchange_strong(none, value);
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

StopSignal StopRequested() { return static_cast<StopSignal>(g_received.load()); }

}  // namespace tessaly
