#pragma once
// Ending the program: thrown by EndDoor, DoorError and the fatal start-up
// messages, caught only in main, which restores the terminal, releases the
// port and exits with the code. Deliberately not a std::exception, so that no
// handler for run-time failures can swallow it.

namespace tessaly {

// The program's exit status, for a board's service manager and the sysop's scripts.
// 0: the caller left, time ran out, idle, carrier lost, F8.
inline constexpr int kExitNormal = 0;
// 1: the error trap ended it, or the drop file was not written back.
inline constexpr int kExitFailure = 1;
// 2: a fatal start-up message: configuration, drop file or handed-over line unusable.
inline constexpr int kExitStartFailure = 2;

struct ProgramEnd {
  int exit_code = kExitNormal;
};

}  // namespace tessaly
