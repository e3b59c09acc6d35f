#pragma once
// The drop-file readers: each reads the file named by s.caller.DropFilePath
// under the drop-files trap, sets DropFileType and fills s.caller. A reader
// returns with the record filled or ends the program.

#include <cstdint>
#include <string>

namespace tessaly {

class Session;

// The checkpoint each reader passes first, reported with error 53 when its file is missing.
enum ReaderTag : std::int16_t {
  kCallInfoTag = 20,
  kDoorSysTag = 30,
  kDorInfoTag = 40,
  kGtUserTag = 45,
  kPcboardSysTag = 50,
  kPcboardDatCheckpoint = 60,
  kPcbUsersFileCheckpoint = 70,
  kTriBbsTag = 73,
  kUserInfoTag = 75,
  kUsersSysCheckpoint = 80,  // 80 to 112 inside the USERS.SYS reader
  kSfDoorsTag = 120,
  kDoor32SysTag = 125,
};

// Returns when `path` can be opened for reading. Otherwise "Error reading
// System File!!" on the local screen, a 4-second wait a key cuts short, and
// DoorError 53 with the reader's tag.
void CheckDropFile(Session& s, const std::string& path, std::int16_t reader_tag);

void ReadPcboardSys(Session& s);
void ReadUsersSys(Session& s);
// PCBOARD.DAT (from $PCBDAT, else beside the drop file): the users file's path.
void ReadPcboardDat(Session& s);
void ReadDoorSys(Session& s);
// DOOR.SYS from another path (the one beside USERINFO.DAT).
void ReadDoorSys(Session& s, const std::string& path);
void ReadUserInfo(Session& s);
void ReadCallInfo(Session& s);
void ReadSfDoors(Session& s);
void ReadDorInfo(Session& s);
void ReadTriBbs(Session& s);
void ReadDoor32Sys(Session& s);
// Takes ComPort and NodeNumber as StartDoor set them from the configuration.
void ReadGtUser(Session& s);

// `path` with its last `count` characters replaced by `tail` (a companion file in the same folder).
std::string ReplaceTail(const std::string& path, std::size_t count, const std::string& tail);

}  // namespace tessaly
