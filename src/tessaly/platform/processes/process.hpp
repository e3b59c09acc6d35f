#pragma once
// Room platform/processes: outside programs, the environment, the command line,
// the stop signals and the program's end. A program gets an argument vector,
// never a shell string built from data. Ending the program throws ProgramEnd,
// which main alone catches: nothing calls exit deep inside.
//
// Running outside programs: a protocol script with an argument vector (never a
// shell string), and the sysop's interactive shell.

#include <string>
#include <vector>

namespace tessaly {

struct ProgramRun {
  std::string program;            // path of the program or script
  std::vector<std::string> args;  // arguments after the program name
  int stdin_fd = -1;              // -1: inherit the door's
  int stdout_fd = -1;
  std::string working_directory;  // empty: the door's
  // A line whose hang-up (or lost carrier) stops the program; -1: none.
  int watch_line = -1;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // What Run gives when it stopped the program itself: a stop signal came,
  // or the watched line hung up.
  static constexpr int kInterrupted = -1;

  // Runs the program in a process group of its own and waits for it; returns
  // its exit status (or 128 + signal). A stop signal (SIGTERM, SIGHUP) or a
  // hang-up of `watch_line` ends the program and its whole group at once and
  // gives kInterrupted. A program that cannot be started gives a PlatformError.
  virtual int Run(const ProgramRun& run) = 0;
  // The sysop's shell ($SHELL, else /bin/sh), interactive, on the sysop's terminal.
  virtual int RunShell() = 0;
};

class PosixProcessRunner final : public ProcessRunner {
 public:
  int Run(const ProgramRun& run) override;
  int RunShell() override;
};

}  // namespace tessaly
