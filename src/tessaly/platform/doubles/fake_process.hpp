#pragma once
// A process runner for tests: records what the door would run and answers
// with a scripted exit code; nothing is started.

#include <functional>
#include <utility>
#include <vector>

#include "tessaly/platform/processes/process.hpp"

namespace tessaly {

class FakeProcessRunner final : public ProcessRunner {
 public:
  int Run(const ProgramRun& run) override;
  int RunShell() override;

  // Every program run, in order (also those that failed to start).
  const std::vector<ProgramRun>& Runs() const { return runs_; }
  int ShellStarts() const { return shell_starts_; }

  void SetExitCode(int code) { exit_code_ = code; }
  void SetShellExitCode(int code) { shell_exit_code_ = code; }
  // Runs then fail to start with this errno (0: they start).
  void SetStartFailure(int errnum) { start_failure_ = errnum; }
  // Called during each run, e.g. to create the file a transfer script would receive.
  void OnRun(std::function<void(const ProgramRun&)> callback) { on_run_ = std::move(callback); }
  // Called while the shell "runs", e.g. to check the terminal was handed over.
  void OnShell(std::function<void()> callback) { on_shell_ = std::move(callback); }

 private:
  std::vector<ProgramRun> runs_;
  int shell_starts_ = 0;
  int exit_code_ = 0;
  int shell_exit_code_ = 0;
  int start_failure_ = 0;
  std::function<void(const ProgramRun&)> on_run_;
  std::function<void()> on_shell_;
};

}  // namespace tessaly
