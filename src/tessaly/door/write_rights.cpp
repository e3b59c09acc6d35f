/*
 * Before a session starts, RefuseUnlessWritable asks the file system about every path the door
 * will write. Each refusal becomes one line from WriteRefusalLine. When there are any, a chown
 * hint is added and the start ends through EndStart.
 */
#include "tessaly/door/write_rights.hpp"

#include <cstring>
#include <vector>

#include "tessaly/door/drop_file_writeback.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/door/start_door.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
// There are three cases: the folder itself, a file that exists and is refused (refusal.path is the
// file), or a file whose creation is blocked by the folder that refusal.path names. In the last
// case the owner reported is the folder's. The owner part is left out when it is empty.
std::string WriteRefusalLine(const std::string& file, bool is_folder, const WriteRefusal& refusal,
                             const std::string& user) {
  std::string line;
  std::string whose = "it";
  if (is_folder) {
    line = "cannot write in the folder " + file;
  } else if (refusal.path == file) {
    line = "cannot write " + file;
  } else {
    line = "cannot create " + file;
    whose = "the folder " + refusal.path;
  }
  line += ": ";
  line += std::strerror(refusal.errnum);
  line += " (";
  if (!refusal.owner.empty()) line += whose + " belongs to " + refusal.owner + "; ";
  return line + "the door runs as " + user + ")";
}

void RefuseUnlessWritable(Session& s, const std::string& folder) {
  FileSystem& files = s.platform.files;
  const std::string user = files.UserName();
  std::vector<std::string> lines;
  // A refusal with errnum 0 means writable and adds nothing; lines carry full paths.
  auto check = [&](const std::string& path, bool is_folder) {
    const WriteRefusal refusal = files.WriteRefusalOf(path);
    if (refusal.errnum == 0) return;
    lines.push_back(WriteRefusalLine(files.FullPath(path), is_folder, refusal, user));
  };
  // An empty folder means the current one, checked as ".".
  check(folder.empty() ? "." : folder, true);
  for (const std::string& name : s.program.WrittenFiles) check(JoinPath(folder, name), false);
  check(JoinPath(folder, kErrorLogName), false);
  for (const std::string& path : WrittenBackFiles(s.caller)) check(path, false);
  // All paths are checked before deciding, so the sysop sees every refusal at once.
  if (lines.empty()) return;

  lines.push_back("The door's files must belong to the user it runs as: chown -R " + user + " " +
                  files.FullPath(folder.empty() ? "." : folder));
  EndStart(s, lines);
}

}  // namespace tessaly
