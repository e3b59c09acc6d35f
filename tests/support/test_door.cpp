/*
 * Wires the fake platform pieces into one Session that shares a single virtual clock. It sets up a
 * remote or local start, reads the local screen back, and runs door code until it throws
 * ProgramEnd.
 */
#include "support/test_door.hpp"

#include "tessaly/platform/conventions/text.hpp"

namespace tessaly::testing {

// The members are declared in dependency order. The clock exists before terminal, comm and waiter
// are built from it, and session comes last because its Platform refers to all the others.
TestDoor::TestDoor(CivilTime start, bool sysop_sees_screen)
    : clock(start),
      terminal(clock, sysop_sees_screen),
      comm(clock),
      waiter(clock, comm, terminal),
      session(
          Platform{clock, files, processes, environment, terminal, waiter, &comm, {}, &signals}) {
  session.program.CommandName = "nexal";
}

void TestDoor::StartRemote() {
  session.display.LocalMode = 0;
  session.caller.AnsiMode = -1;
  session.caller.ColorMode = -1;
  session.caller.LocalDisplay = -1;
  session.caller.BaudRate = "38400";
  comm.Open(PortSettings{.port = 1});
}

void TestDoor::StartLocal() {
  session.display.LocalMode = 1;
  session.caller.AnsiMode = -1;
  session.caller.ColorMode = -1;
  session.caller.LocalDisplay = -1;
  session.caller.BaudRate = "LOCAL";
}

std::string TestDoor::ScreenRow(int row) const { return TrimRight(session.screen.RowText(row)); }

// Ending the program is signalled by throwing ProgramEnd; catching it here lets a test read the
// exit code.
std::optional<int> TestDoor::RunUntilEnd(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  return std::nullopt;
}

}  // namespace tessaly::testing
