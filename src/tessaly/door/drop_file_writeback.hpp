#pragma once
// The drop-file writers, run at the end of the session under the drop-files
// trap. Text files are rewritten whole through a temporary file renamed over
// them; PCBoard records are written in place, one write per record.

#include <string>
#include <vector>

#include "tessaly/dropfiles/caller_info.hpp"

namespace tessaly {

class Session;

void WritePcboardSys(Session& s);  // the users-file record, then PCBOARD.SYS
void WriteUsersSys(Session& s);    // the users-file record, PCBOARD.SYS beside it, then USERS.SYS
void WriteDoorSys(Session& s);
void WriteUserInfo(Session& s);  // USERINFO.DAT only: DOOR.SYS stays as the BBS wrote it
void WriteCallInfo(Session& s);
void WriteSfDoors(Session& s);
void WriteDorInfo(Session& s);
void WriteTriBbs(Session& s);

// The files the write-back for c.DropFileType writes: the drop file, and for
// PCBoard the users file and PCBOARD.SYS; none for GTUSER.BBS and DOOR32.SYS.
std::vector<std::string> WrittenBackFiles(const CallerInfo& c);

// Runs the writer for s.caller.DropFileType (nothing for 5 and GTUSER.BBS).
// Returns false when DropFileType is none of 1-10: no drop file was read.
bool WriteBackDropFile(Session& s);

}  // namespace tessaly
