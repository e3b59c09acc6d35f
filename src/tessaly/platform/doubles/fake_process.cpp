/*
 * Records each program run before deciding its outcome, so a run that fails to start still shows
 * in Runs(); shell runs are only counted.
 */
#include "tessaly/platform/doubles/fake_process.hpp"

#include "tessaly/platform/conventions/platform_error.hpp"

namespace tessaly {

int FakeProcessRunner::Run(const ProgramRun& run) {
  runs_.push_back(run);
  // A set start failure throws before the OnRun callback is called.
  if (start_failure_ != 0) throw PlatformError(start_failure_, "run", run.program);
  if (on_run_) on_run_(run);
  return exit_code_;
}

int FakeProcessRunner::RunShell() {
  ++shell_starts_;
  if (on_shell_) on_shell_();
  return shell_exit_code_;
}

}  // namespace tessaly
