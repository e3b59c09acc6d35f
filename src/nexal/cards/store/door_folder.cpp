/*
 * Moves the door into the folder that holds its files before anything else runs, and refuses to
 * start when none qualifies. The current folder is tried first, then the folder of the
 * configuration file named on the command line. A drop file named there is not followed. Every
 * refusal goes through RefuseToStart, which throws ProgramEnd with the start-failure status, so
 * main takes the exit code and closes the line. After a successful move, the command line keeps
 * only the configuration file's name, because its old path was relative to the previous folder.
 */
#include "nexal/cards/store/door_folder.hpp"

#include <array>

#include "nexal/cards/store/card_file.hpp"
#include "tessaly/door/comm_line.hpp"
#include "tessaly/door/start_door.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

using tessaly::Session;

// Long enough for the sysop to read the refusal on the local screen before the program ends.
constexpr tessaly::Millis kMessageDelay = 3000;
// One of these three files is enough to mark a folder as the door's.
constexpr std::array<const char*, 3> kDoorFiles = {kCardFileName, "1.ans", "1.asc"};

[[noreturn]] void RefuseToStart(Session& s, const std::string& message) {
  s.screen.Beep();
  tessaly::ShowLocalLines(s, {message});
  if (s.start.Command.Has("/FD")) tessaly::TellCallerOnStandardStreams(s, "nexal: " + message);
  tessaly::Delay(s, kMessageDelay);
  throw tessaly::ProgramEnd{tessaly::kExitStartFailure};
}

}  // namespace

bool IsDoorFolder(tessaly::FileSystem& files, const std::string& folder) {
  for (const char* name : kDoorFiles) {
    if (files.Exists(tessaly::JoinPath(folder, name))) return true;
  }
  return false;
}

void EnterDoorFolder(Session& s) {
  tessaly::FileSystem& files = s.platform.files;
  if (IsDoorFolder(files, "")) return;
  const std::string here = files.CurrentFolder();
  const std::string not_here =
      "the current folder " + here + " is not a door folder (no card.dat, 1.ans or 1.asc)";
  const std::string path = tessaly::Trim(s.start.Command.ConfigPath());
  if (tessaly::IsDropFileName(path)) {
    RefuseToStart(s, not_here +
                         "; with a drop file on the command line the door works in the "
                         "folder it is started in");
  }
  const tessaly::PathParts config = tessaly::SplitPath(path);
  // No configuration file (LOCAL, DELETE), or one in the current folder itself.
  if (config.folder.empty()) RefuseToStart(s, not_here);
  if (!IsDoorFolder(files, config.folder)) {
    // A relative folder is joined to the current one, so the message names a full path.
    const std::string there =
        config.folder.front() == '/' ? config.folder : tessaly::JoinPath(here, config.folder);
    RefuseToStart(s, not_here + ", nor is " + there + ", the configuration file's folder");
  }
  files.ChangeFolder(config.folder);
  // For example, "conf/node1.cfg" becomes "node1.cfg" once the door is inside conf.
  s.start.Command = s.start.Command.WithConfigPath(config.name);
}

}  // namespace nexal
