#pragma once
// Ending the program: thrown by EndDoor, DoorError and the fatal start-up
// messages, caught only in main, which restores the terminal, releases the
// port and exits with the code. Deliberately not a std::exception, so that no
// handler for run-time failures can swallow it.

namespace tessaly {

struct ProgramEnd {
  int exit_code = 0;
};

}  // namespace tessaly
