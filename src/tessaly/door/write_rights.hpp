#pragma once
// Before a caller is let in, the door makes sure it can write what it must
// write: its own files, the error log, its folder (consoles' sockets, new
// files) and the drop file it writes back. A door folder that belongs to
// another user would otherwise end the session at its first write, with the
// caller left standing in it and the drop file not written back.

#include <string>

#include "tessaly/platform/files/files.hpp"

namespace tessaly {

class Session;

// The sysop's line for one refusal: "cannot write /srv/cards/card.dat:
// Permission denied (it belongs to root; the door runs as bbs)". `file` is the
// full path of the file, or of the folder for the folder itself.
std::string WriteRefusalLine(const std::string& file, bool is_folder, const WriteRefusal& refusal,
                             const std::string& user);

// Checks the door's folder `folder` ("" for the current one): the folder, the
// program's files in it (s.program.WrittenFiles), TESSALY.ERR, and the files
// the write-back writes. When any cannot be written, ends the program with a
// fatal start-up message naming each, its owner and the user the door runs as.
void RefuseUnlessWritable(Session& s, const std::string& folder = {});

}  // namespace tessaly
