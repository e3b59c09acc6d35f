// nexal: the business-card door. Builds the real platform, runs the door, and
// is the one place the program ends: the terminal restored, the port released.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "nexal/cards/menus/main_menu.hpp"
#include "nexal/commands/import_command.hpp"
#include "nexal/commands/standalone_commands.hpp"
#include "nexal/commands/watch_command.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/line/comm.hpp"
#include "tessaly/platform/line/line_backends.hpp"
#include "tessaly/platform/line/telnet_line.hpp"
#include "tessaly/platform/line/utf8_line.hpp"
#include "tessaly/platform/processes/command_line.hpp"
#include "tessaly/platform/processes/environment.hpp"
#include "tessaly/platform/processes/process.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"
#include "tessaly/platform/terminal/sysop_terminal.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/platform/time/event_wait.hpp"

int main(int argc, char** argv) {
  using namespace tessaly;
  if (const auto status = nexal::RunStandaloneCommand(argc, argv)) return *status;
  // A batch job for the sysop or cron: no session, and signals end it at once.
  if (nexal::IsImportCommand(argc, argv)) return nexal::RunImportCommand(argc, argv);
  // Before the terminal library starts: our handlers, not its own, end the door.
  InstallStopSignals();
  SystemEnvironment environment(argc, argv);
  if (nexal::IsWatchCommand(environment.Arguments()))
    return nexal::RunWatchCommand(environment.Arguments());
  const CommandLine command(environment.Arguments());
  // With /FD the standard streams are the caller's line, not the sysop's terminal.
  const bool streams_are_the_line = command.Has("/FD");
  // A plain TCP port bridged to the door (socat): the door speaks telnet itself.
  const bool telnet_keyword = command.Has("/TELNET");
  // The caller's terminal speaks UTF-8, not the PC's character set.
  const bool utf8_keyword = command.Has("/UTF8");

  SystemClock clock;
  PosixFileSystem files;
  PosixProcessRunner processes;
  PollWaiter waiter(clock);
  ProcessStopSignals signals;
  NoComm no_line;
  std::unique_ptr<Comm> line;
  int exit_code = 0;
  try {
    auto terminal = OpenSysopTerminal(streams_are_the_line, clock);
    Platform platform{clock, files, processes, environment, *terminal, waiter, &no_line};
    platform.signals = &signals;
    platform.select_line = [&](bool fossil, int port) {
      if (fossil) {
        // Without /FD the standard streams become the line only to tell a caller
        // why the door cannot start: the sysop's view keeps off them too.
        if (!streams_are_the_line) {
          terminal->KeepOffLine(kStandardInputPath);
          terminal->KeepOffLine(kStandardOutputPath);
        }
        line = MakeStdioComm();
      } else {
        // The sysop may have started the door on the very terminal that is the caller's line.
        terminal->KeepOffLine(SerialDevicePath(environment, port));
        line = MakeSerialComm(environment);
      }
      if (telnet_keyword) line = MakeTelnetLine(std::move(line), TelnetStart::kNegotiate);
      // Inside telnet: the door's text is what telnet carries.
      if (utf8_keyword) line = MakeUtf8Line(std::move(line));
      return line.get();
    };
    platform.select_handed_line = [&](int comm_type, int handle, std::string& problem) -> Comm* {
      const HandedKind kind = comm_type == 1 ? HandedKind::kSerial : HandedKind::kSocket;
      problem = HandedLineProblem(handle, kind);
      if (!problem.empty()) return nullptr;
      line = MakeHandedLine(handle);
      // A board's socket always speaks telnet, already negotiated by the board.
      if (kind == HandedKind::kSocket)
        line = MakeTelnetLine(std::move(line), TelnetStart::kAnswerOnly);
      if (utf8_keyword) line = MakeUtf8Line(std::move(line));
      return line.get();
    };
    Session session(platform);
    session.start.Command = command;
    try {
      nexal::RunDoor(session);
    } catch (const ProgramEnd& end) {
      exit_code = end.exit_code;
    }
    // The error trap ends without closing the port: release it here.
    session.comm().Close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nexal: %s\n", e.what());
    return kExitFailure;
  }
  return exit_code;
}
