#include "cards/nexal2.hpp"

#include "door/local_wait.hpp"
#include "door/program_end.hpp"

namespace nexal {

using namespace tessaly;

void RunDoor(Session& s) {
  s.program = ProgramInfo{kProgramTitle, NEXAL_VERSION, kProgramAuthor};
  Trapped(s, Module::kMain, [&] {
    // Until the card directory is in place, a local session shows who we are
    // and hands back at the first key.
    s.screen.ConsoleWrite("\x1b[0;37;40m\x1b[2J");
    s.screen.ConsoleWrite("\x1b[10;30H\x1b[1;37;44m " + s.program.ProgramTitle + " " +
                          s.program.ProgramVersion + " \x1b[0m");
    s.screen.ConsoleWrite("\x1b[12;27H\x1b[1;36;40mPress any key to return to DOS\x1b[0m");
    WaitForLocalKey(s, 24LL * 3600 * 1000);
    s.screen.SetWindow(1, kScreenRows);
    s.screen.MoveCursor(23, 1);
    s.screen.WindowNewLine();
    s.screen.WindowWrite("Returning you to DOS");
    s.screen.WindowNewLine();
    RefreshViews(s);
  });
  throw ProgramEnd{0};
}

}  // namespace nexal
