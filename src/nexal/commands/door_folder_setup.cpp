/*
 * Builds a door folder for SETUP. Screens and protocol scripts are copied from the installed
 * samples, and an empty card file, two configurations and a test DOOR.SYS are generated. Every
 * file goes through MakeFile, which keeps a file already there under any case of its name, and
 * each result is recorded as a Made entry. The list is printed only after all files are written,
 * followed by numbered next steps. The samples must be found before the folder is created. Any
 * exception while making files is printed on err and turned into the start-failure status.
 */
#include "nexal/commands/door_folder_setup.hpp"

#include <exception>
#include <ostream>
#include <string_view>
#include <vector>

#include "nexal/cards/menus/protocol_scripts.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/door_folder.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/files/new_files.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/platform/processes/program_end.hpp"

namespace nexal {
namespace {

using tessaly::JoinPath;
using tessaly::NewFile;
using tessaly::SplitPath;

// The first entry, 1.ans, is also the file whose presence lets SampleFolder recognise a sample
// folder.
constexpr const char* kScreens[] = {"1.ans", "1.asc", "2.ans", "2.asc"};
// Data files are read-write for the owner and read-only for others; scripts add execute for
// everyone so the door can run them.
constexpr mode_t kDataMode = 0644;
constexpr mode_t kScriptMode = 0755;

// kept_as holds the name as found on disk, which can differ in case from name, e.g. name "1.ans",
// kept_as "1.ANS".
struct Made {
  std::string name;
  std::string kept_as;  // empty when made now
};

// Six names: download then upload, each for X, Y and Z. The optional from ProtocolScriptName is
// dereferenced, so each of these pairs must have a name.
std::vector<std::string> ScriptNames() {
  std::vector<std::string> names;
  for (Transfer direction : {Transfer::kDownload, Transfer::kUpload}) {
    for (const char* protocol : {"X", "Y", "Z"})
      names.push_back(*ProtocolScriptName(protocol, direction));
  }
  return names;
}

// A path as a shell (and most boards' door menus) takes it as one word.
std::string ShellWord(const std::string& text) {
  constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_/.,:+-=@%";
  // Text made only of these characters passes unquoted. Empty text is quoted as '' so it still
  // counts as one word.
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string::npos) return text;
  std::string quoted = "'";
  // Each single quote becomes '\'', which closes the quote, adds an escaped quote and reopens it:
  // it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Made unless the folder already has the name in any case: the door would take that one.
Made MakeFile(tessaly::FileSystem& files, const std::string& folder, const std::string& name,
              std::string_view bytes, mode_t mode) {
  // A file found under any case of the name is left alone and reported with its on-disk name.
  if (const auto there = files.Find(JoinPath(folder, name))) return {name, SplitPath(*there).name};
  // If creation still finds the name taken, the file is reported as kept under the asked name.
  if (tessaly::CreateNewFile(folder, name, bytes, mode) == NewFile::kAlreadyThere)
    return {name, name};
  return {name, ""};
}

void TellNextSteps(std::ostream& out, const std::string& folder, const std::string& program) {
  // The same full path is shown in steps 2 and 3, so the sysop edits exactly the file the board
  // will name.
  const std::string config = JoinPath(folder, kExampleConfigName);
  out << "Next:\n"
      << "  1. The door runs as the board's user and writes in this folder: run\n"
      << "     SETUP as that user, or give it the folder (here to the user bbs):\n"
      << "       chown -R bbs: " << ShellWord(folder) << "\n"
      << "  2. Edit " << config << ":\n"
      << "     line 1 is the drop file your board writes for node 1, lines 2-4 the\n"
      << "     BBS's name and the sysop's first and last name. Until then it names\n"
      << "     " << kSampleDropFileName << " here, a test caller's: 60 minutes, ANSI, node 1.\n"
      << "  3. In the board's door menu, run in the folder " << folder << ":\n"
      << "       " << ShellWord(program) << " " << ShellWord(config) << "\n"
      << "     adding /FD if the board hands the caller's line over on standard\n"
      << "     input and output (man nexal shows every way).\n"
      << "  4. Try it now as the sysop:\n"
      << "       cd " << ShellWord(folder) << " && " << ShellWord(program) << " LOCAL\n";
}

}  // namespace

std::string ExampleConfiguration(const std::string& drop_file_path) {
  return drop_file_path + "\n" +
         "The Example BBS\n"
         "Pat\n"
         "Sysop\n"
         "\n"
         "# The door reads the four lines above by their number and nothing after\n"
         "# them, so these notes may say anything. Keep those four lines first.\n"
         "#\n"
         "# Line 1: the drop file the board writes for node 1, with its path:\n"
         "#   DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, USERS.SYS, CALLINFO.BBS,\n"
         "#   DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS or TRIBBS.SYS.\n"
         "#   %PCBDRIVE%, %PCBDIR%, %PCBNODE% and %WCNODEID% in it are taken from\n"
         "#   the environment.\n"
         "# Line 2: the BBS's name, said to the caller when he leaves.\n"
         "# Line 3: the sysop's first name.\n"
         "# Line 4: the sysop's last name.\n"
         "# For GTUSER.BBS the door also reads line 5, the serial port, and line 6,\n"
         "# the node number: put them in place of the blank line and the first note.\n"
         "#\n"
         "# One file per node: copy this one to node2.cfg and change line 1.\n";
}

std::string SharedConfiguration(const std::string& drop_file_path) {
  return drop_file_path + "\n" +
         "The Example BBS\n"
         "Pat\n"
         "Sysop\n"
         "\n"
         "# When the board names its drop file on the door's command line in place\n"
         "# of a configuration file (nexal /bbs/node1/DOOR32.SYS), the door takes\n"
         "# the BBS's name and the sysop's name from lines 2-4 of this file, for\n"
         "# every node. Line 1 is read only when this file is named itself.\n"
         "# Line 2: the BBS's name, said to the caller when he leaves.\n"
         "# Line 3: the sysop's first name.\n"
         "# Line 4: the sysop's last name.\n";
}

// The folder ends with a slash on the path lines. Each line, the last included, ends with CR LF.
std::string SampleDoorSys(const std::string& folder) {
  const std::string path = folder + "/";
  const std::string lines[] = {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y",    // port, speed, node, flags
      "Test Caller", "Anytown", "000 000-0000", "000 000-0000", "PASSWORD",
      "100", "1", "01/01/26", "3600", "60", "GR", "24",          // level ... minutes left, ANSI
      "N", "1", "1", "01/01/99", "1", "Z", "0", "0", "0", "9999", "01/01/70",
      path, path, "Pat Sysop", "Test Caller", "00:00", "Y", "N", "Y", "7", "0",
      "01/01/26",
      "",  // log-on time: none, so the door takes the clock's
      "00:00", "9999", "0", "0", "0", "A test caller from nexal SETUP", "0", "0"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::optional<std::string> SampleFolder(tessaly::FileSystem& files,
                                        const std::string& program_path) {
  // Two folder steps climb from the program past its bin folder. For example, /usr/bin/nexal gives
  // /usr/bin, then /usr; /usr/share/nexal is tried before /usr/assets.
  const std::string above = SplitPath(SplitPath(program_path).folder).folder;
  for (const char* under : {"share/nexal", "assets"}) {
    const std::string folder = JoinPath(above, under);
    if (files.Exists(JoinPath(folder, kScreens[0]))) return folder;
  }
  return std::nullopt;
}

int SetUpDoorFolder(const std::string& folder, std::ostream& out, std::ostream& err) {
  tessaly::PosixFileSystem files;
  const std::string program = tessaly::ProgramPath();
  const std::optional<std::string> samples = SampleFolder(files, program);
  // Checked before MakeFolders, so a missing install leaves no folder behind.
  if (!samples) {
    err << "nexal: the sample files are not in share/nexal beside " << program << "\n";
    return tessaly::kExitStartFailure;
  }
  try {
    tessaly::MakeFolders(folder);
    // The absolute path is used in every file made below and in every message, so the
    // configurations name the drop file independently of where the door starts.
    const std::string where = tessaly::AbsolutePath(folder);
    // Line 1 of the configuration names a file in this folder: one line.
    if (where.find_first_of("\r\n") != std::string::npos) {
      err << "nexal: a folder whose name holds a line break cannot be named in a configuration\n";
      return tessaly::kExitStartFailure;
    }
    // Results are kept in the order made, and that is the order of the report.
    std::vector<Made> done;
    for (const char* screen : kScreens) {
      done.push_back(MakeFile(files, where, screen,
                              tessaly::ReadWholeFile(files, JoinPath(*samples, screen)),
                              kDataMode));
    }
    for (const std::string& script : ScriptNames()) {
      done.push_back(MakeFile(files, where, script,
                              tessaly::ReadWholeFile(files, JoinPath(*samples, script)),
                              kScriptMode));
    }
    // The card file starts empty. Its presence alone marks the folder as a door folder.
    done.push_back(MakeFile(files, where, kCardFileName, "", kDataMode));
    const std::string drop_file = JoinPath(where, kSampleDropFileName);
    done.push_back(MakeFile(files, where, kExampleConfigName, ExampleConfiguration(drop_file),
                            kDataMode));
    done.push_back(MakeFile(files, where, kSharedConfigName, SharedConfiguration(drop_file),
                            kDataMode));
    done.push_back(MakeFile(files, where, kSampleDropFileName, SampleDoorSys(where), kDataMode));

    out << "Door folder " << where << ":\n";
    // Empty kept_as means made now; the same name means already there; any other value shows the
    // case it was found in.
    for (const Made& file : done) {
      if (file.kept_as.empty()) {
        out << "  made " << file.name << "\n";
      } else if (file.kept_as == file.name) {
        out << "  kept " << file.name << ": already there, left as it was\n";
      } else {
        out << "  kept " << file.name << ": already there as " << file.kept_as
            << ", left as it was\n";
      }
    }
    TellNextSteps(out, where, program);
  } catch (const std::exception& e) {
    err << "nexal: " << e.what() << "\n";
    return tessaly::kExitStartFailure;
  }
  return tessaly::kExitNormal;
}

}  // namespace nexal
