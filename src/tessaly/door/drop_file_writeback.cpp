// The drop-file writers: CallerInfo turned into lines or records by the pure
// functions of formats.hpp, and written here.

#include "tessaly/door/drop_file_writeback.hpp"

#include <memory>

#include "tessaly/door/drop_file_reading.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/files/record_file.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

// Writer checkpoints: the reader's number plus 200.
constexpr std::int16_t kCallInfoWrite = 220;
// kDoorSysWrite is the reader's kDoorSysTag (30) plus 200; the other writer checkpoints follow the
// same rule.
constexpr std::int16_t kDoorSysWrite = 230;
constexpr std::int16_t kDorInfoWrite = 240;
constexpr std::int16_t kPcboardSysWrite = 250;
constexpr std::int16_t kPcbUsersFileWrite = 270;
constexpr std::int16_t kTriBbsWrite = 273;
constexpr std::int16_t kUserInfoWrite = 275;
constexpr std::int16_t kUsersSysWrite = 280;
constexpr std::int16_t kSfDoorsWrite = 320;

// Also carries TimeAdjust, which the USERS.SYS and DORINFO images are built with.
WriterContext Context(const Session& s) {
  return WriterContext{.now = s.platform.clock.Now(),
                       .LocalMode = s.display.LocalMode,
                       .TimeAdjust = s.time.TimeAdjust};
}

template <typename Body>
void RunWriter(Session& s, std::int16_t checkpoint, Body&& body) {
  Trapped(s, Module::kDropFiles, [&] {
    // Passed first inside the trap, so a failure before any later Pass reports this writer's
    // checkpoint.
    s.trap.Pass(Module::kDropFiles, checkpoint);
    body();
  });
}

void WriteLines(Session& s, const std::vector<std::string>& lines) {
  // The new lines are merged with the lines kept from the read before being written to the drop
  // file's path.
  WriteTextLines(s.platform.files, s.caller.DropFilePath,
                 KeepLinesAsRead(lines, s.caller.DropFileLines));
}

// One record written in place with one write, and flushed.
void WriteRecord(Session& s, const std::string& path, OpenMode mode, std::size_t length,
                 std::int64_t number, const std::string& record) {
  // The users file is opened with kReadWrite so that its other records stay. PCBOARD.SYS and
  // USERS.SYS use kCreate, and each gets record 1.
  std::unique_ptr<File> file = s.platform.files.Open(path, mode);
  RecordFile(*file, length).Write(number, record);
  file->Flush();
}

// Both PCBoard entries: the users-file record first, then PCBOARD.SYS.
void WritePcboardRecords(Session& s, const std::string& pcboard_sys, std::int16_t type) {
  const CallerInfo& c = s.caller;
  s.trap.Pass(Module::kDropFiles, kPcbUsersFileWrite);
  // Built first: a level that does not fit its byte stops here, before anything is written.
  const std::string user_record = PcbUserRecordImage(c);
  // Written before PCBOARD.SYS, so a failure here leaves PCBOARD.SYS untouched.
  WriteRecord(s, c.UsersFilePath, OpenMode::kReadWrite, kPcbUserLength, c.UserRecord, user_record);
  s.trap.Pass(Module::kDropFiles, kPcboardSysWrite);
  WriteRecord(s, pcboard_sys, OpenMode::kCreate, kPcbSysLength, 1, PcbSysRecordImage(c, type));
}

}  // namespace

void WritePcboardSys(Session& s) {
  RunWriter(s, kPcboardSysWrite,
            [&] { WritePcboardRecords(s, s.caller.DropFilePath, kPcboardSys); });
}

void WriteUsersSys(Session& s) {
  RunWriter(s, kUsersSysWrite, [&] {
    const CallerInfo& c = s.caller;
    // The same companion path the reader derived by replacing the 9-character "USERS.SYS".
    WritePcboardRecords(s, ReplaceTail(c.DropFilePath, 9, "PCBOARD.SYS"), kUsersSys);
    // Passed again after the PCBoard records, so a failure writing USERS.SYS reports 280 rather
    // than 250.
    s.trap.Pass(Module::kDropFiles, kUsersSysWrite);
    // The record length comes from c.UsersSysVersion, so the record is written at that version's
    // length.
    WriteRecord(s, c.DropFilePath, OpenMode::kCreate, UsersSysRecordLength(c.UsersSysVersion), 1,
                UsersSysRecordImage(c, Context(s)));
  });
}

void WriteDoorSys(Session& s) {
  RunWriter(s, kDoorSysWrite, [&] { WriteLines(s, DoorSysLines(s.caller)); });
}

void WriteUserInfo(Session& s) {
  RunWriter(s, kUserInfoWrite, [&] { WriteLines(s, UserInfoLines(s.caller)); });
}

void WriteCallInfo(Session& s) {
  RunWriter(s, kCallInfoWrite, [&] { WriteLines(s, CallInfoLines(s.caller)); });
}

void WriteSfDoors(Session& s) {
  RunWriter(s, kSfDoorsWrite, [&] { WriteLines(s, SfDoorsLines(s.caller)); });
}

void WriteDorInfo(Session& s) {
  RunWriter(s, kDorInfoWrite, [&] { WriteLines(s, DorInfoLines(s.caller, Context(s))); });
}

void WriteTriBbs(Session& s) {
  RunWriter(s, kTriBbsWrite, [&] { WriteLines(s, TriBbsLines(s.caller)); });
}

std::vector<std::string> WrittenBackFiles(const CallerInfo& c) {
  // Lists the files in the order the matching writer writes them. Type 5, GTUSER.BBS and
  // DOOR32.SYS fall to the default and give an empty list.
  switch (c.DropFileType) {
    case kPcboardSys:
      return {c.UsersFilePath, c.DropFilePath};
    case kUsersSys:
      return {c.UsersFilePath, ReplaceTail(c.DropFilePath, 9, "PCBOARD.SYS"), c.DropFilePath};
    case kDoorSys:
    case kCallInfoBbs:
    case kDorInfoDef:
    case kSfDoorsDat:
    case kUserInfoDat:
    case kTriBbsSys:
      return {c.DropFilePath};
    default:
      return {};
  }
}

bool WriteBackDropFile(Session& s) {
  // EndDoor treats false as a failed write-back and exits with kExitFailure.
  switch (s.caller.DropFileType) {
    case kPcboardSys:
      WritePcboardSys(s);
      return true;
    case kUsersSys:
      WriteUsersSys(s);
      return true;
    case kDoorSys:
      WriteDoorSys(s);
      return true;
    case kCallInfoBbs:
      WriteCallInfo(s);
      return true;
    case kDorInfoDef:
      WriteDorInfo(s);
      return true;
    case kSfDoorsDat:
      WriteSfDoors(s);
      return true;
    case kUserInfoDat:
      WriteUserInfo(s);
      return true;
    case kTriBbsSys:
      WriteTriBbs(s);
      return true;
    // Types 5, kGtUserBbs and kDoor32Sys share one branch: true with nothing written.
    case 5:
    case kGtUserBbs:
    // Boards do not read DOOR32.SYS back.
    case kDoor32Sys:
      return true;  // nothing is written back
    default:
      return false;
  }
}

}  // namespace tessaly
