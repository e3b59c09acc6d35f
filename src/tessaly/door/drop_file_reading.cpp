// The drop-file readers: files opened and read here, the formats decoded by the
// pure functions of formats.hpp.

#include "tessaly/door/drop_file_reading.hpp"

#include <algorithm>
#include <exception>
#include <memory>

#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/files/record_file.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

// Codes for DoorFailure and DoorError; ErrorText reads 53, 62 and 63 as "File not found", "Input
// Past End" and "Bad record number".
constexpr std::int16_t kFileNotFound = 53;
constexpr std::int16_t kInputPastEnd = 62;
constexpr std::int16_t kBadRecordNumber = 63;
// How long the local error message stays on screen; WaitForLocalKey lets a key cut it short.
constexpr Millis kMessageWait = 4000;

// A snapshot handed to the format parsers. A parser may change ctx.LocalMode, and RunReader copies
// that change back.
ReaderContext Context(const Session& s) {
  return ReaderContext{.now = s.platform.clock.Now(), .LocalMode = s.display.LocalMode};
}

// Runs a reader body under the drop-files trap, then takes the local mode it decided.
template <typename Body>
void RunReader(Session& s, Body&& body) {
  Trapped(s, Module::kDropFiles, [&] {
    ReaderContext ctx = Context(s);
    body(ctx);
    // Copied back only when the body returns. A reader that throws leaves s.display.LocalMode as
    // it was.
    s.display.LocalMode = ctx.LocalMode;
  });
}

std::vector<std::string> ReadLines(Session& s, const std::string& path, std::size_t count) {
  return ReadLeadingLines(s.platform.files, path, count);
}

// Every line of a text drop file, kept for its writer.
const std::vector<std::string>& ReadDropFileLines(Session& s, const std::string& path) {
  // WriteLines later passes this copy to KeepLinesAsRead, so the write-back can keep lines as they
  // were read.
  s.caller.DropFileLines = ReadLines(s, path, kEveryLine);
  return s.caller.DropFileLines;
}

// Record 1 of a file of `length`-byte records; a shorter file is input past its end.
std::string ReadFirstRecord(Session& s, const std::string& path, std::size_t length) {
  std::unique_ptr<File> file = s.platform.files.Open(path, OpenMode::kRead);
  RecordFile records(*file, length);
  std::string record = records.Read(1);
  // Checked after the read, so a short first record is never parsed. Instead it becomes error 62,
  // which ClassifyFailure takes from the DoorFailure's code.
  if (records.AtEnd()) throw DoorFailure(kInputPastEnd, path + " is shorter than one record");
  return record;
}

// The caller's record of the PCBoard users file, which must be wholly there:
// it is written back in place, and must never grow the file shared by every node.
void ReadPcbUserRecord(Session& s, std::int16_t type) {
  s.trap.Pass(Module::kDropFiles, kPcbUsersFileCheckpoint);
  CallerInfo& c = s.caller;
  std::unique_ptr<File> file = s.platform.files.Open(c.UsersFilePath, OpenMode::kRead);
  RecordFile records(*file, kPcbUserLength);
  // Records are numbered from 1, as ReadFirstRecord's Read(1) shows, so 0 or a negative number
  // fails with 63 before any read.
  if (c.UserRecord < 1) throw DoorFailure(kBadRecordNumber, "users file record number below 1");
  std::string record = records.Read(c.UserRecord);
  if (records.AtEnd()) throw DoorFailure(kBadRecordNumber, "caller's record past the users file");
  ParsePcbUserRecord(record, type, c);
}

// A blank connect speed in PCBOARD.SYS: the program ends at once, silently.
void EndWhenSpeedIsBlank(const CallerInfo& c) {
  // Exit code 0. Because it is checked before PCBOARD.DAT and the users file are opened, neither
  // is touched.
  if (c.BaudRate.empty()) throw ProgramEnd{0};
}

}  // namespace

// std::min stops a count longer than the path from underflowing: the whole path is then replaced
// by `tail`. Worked example: "C:\BBS\USERS.SYS" with count 9 becomes "C:\BBS\" + "PCBOARD.SYS".
std::string ReplaceTail(const std::string& path, std::size_t count, const std::string& tail) {
  return path.substr(0, path.size() - std::min(count, path.size())) + tail;
}

void CheckDropFile(Session& s, const std::string& path, std::int16_t reader_tag) {
  // Passed before the open, so a failure here reports this reader's tag as the line.
  s.trap.Pass(Module::kDropFiles, reader_tag);
  std::string failure;
  try {
    // The returned file is dropped at once; this only tests that the file opens, and the reader
    // opens it again.
    s.platform.files.Open(path, OpenMode::kRead);
    return;
  } catch (const PlatformError& e) {
    // Any failure to open counts as a missing file; the sysop learns the real reason.
    failure = e.Retold("the drop file").what();
  } catch (const std::exception& e) {
    failure = "cannot open the drop file " + path + ": " + e.what();
  }
  ScreenModel& screen = s.screen;
  // Full window cleared in attribute 7 on 0, then the message in attribute 12 at row 19, column
  // 20.
  screen.SetWindow(1, kScreenRows);
  screen.SetAttribute(MakeAttribute(7, 0));
  screen.ClearWindow();
  screen.Beep();
  screen.SetAttribute(MakeAttribute(12, 0));
  screen.MoveCursor(19, 20);
  screen.WindowWrite("Error reading System File!!");
  WaitForLocalKey(s, kMessageWait);
  // DoorError throws ProgramEnd, so CheckDropFile returns only through the successful open above.
  DoorError(s, kFileNotFound, reader_tag, failure);
}

void ReadPcboardSys(Session& s) {
  // The order matters: the PCBOARD.SYS record must be parsed and pass the blank-speed check before
  // PCBOARD.DAT supplies UsersFilePath, which ReadPcbUserRecord needs.
  RunReader(s, [&](ReaderContext&) {
    CallerInfo& c = s.caller;
    c.DropFileType = kPcboardSys;
    CheckDropFile(s, c.DropFilePath, kPcboardSysTag);
    ParsePcbSysRecord(ReadFirstRecord(s, c.DropFilePath, kPcbSysLength), kPcboardSys, c);
    EndWhenSpeedIsBlank(c);
    ReadPcboardDat(s);
    ReadPcbUserRecord(s, kPcboardSys);
  });
}

void ReadUsersSys(Session& s) {
  RunReader(s, [&](ReaderContext&) {
    CallerInfo& c = s.caller;
    s.trap.Pass(Module::kDropFiles, kUsersSysCheckpoint);
    c.DropFileType = kUsersSys;
    // "USERS.SYS" is 9 characters, so PCBOARD.SYS is looked for in the same folder.
    const std::string companion = ReplaceTail(c.DropFilePath, 9, "PCBOARD.SYS");
    std::unique_ptr<File> file = s.platform.files.Open(companion, OpenMode::kRead);
    // Checkpoints 85-112 let an error report show which step of this reader failed.
    s.trap.Pass(Module::kDropFiles, 85);
    // A short PCBOARD.SYS gets its own message and exit code kExitStartFailure, instead of error
    // 62 from ReadFirstRecord.
    if (file->Size() < static_cast<std::int64_t>(kPcbSysLength)) {
      file.reset();
      s.screen.Beep();
      s.screen.WindowWrite("Error reading PCBOARD.SYS");
      TellSysop(s, "Error reading PCBOARD.SYS: " + companion + " is shorter than one record");
      WaitForLocalKey(s, kMessageWait);
      throw ProgramEnd{kExitStartFailure};
    }
    file.reset();
    s.trap.Pass(Module::kDropFiles, 90);
    ParsePcbSysRecord(ReadFirstRecord(s, companion, kPcbSysLength), kUsersSys, c);
    EndWhenSpeedIsBlank(c);
    ReadPcboardDat(s);
    s.trap.Pass(Module::kDropFiles, 100);
    ReadPcbUserRecord(s, kUsersSys);
    s.trap.Pass(Module::kDropFiles, 105);
    // A 258-byte first read gives the version. If that version's length is also 258 the head is
    // reused; otherwise the record is read again at the version's length.
    const std::string head = ReadFirstRecord(s, c.DropFilePath, 258);
    const std::size_t length = UsersSysRecordLength(UsersSysVersionOf(head));
    s.trap.Pass(Module::kDropFiles, 110);
    const std::string record =
        length == head.size() ? head : ReadFirstRecord(s, c.DropFilePath, length);
    s.trap.Pass(Module::kDropFiles, 112);
    ParseUsersSysRecord(record, c);
  });
}

void ReadPcboardDat(Session& s) {
  s.trap.Pass(Module::kDropFiles, kPcboardDatCheckpoint);
  CallerInfo& c = s.caller;
  // An empty $PCBDAT counts as unset.
  c.PcbDatPath = s.platform.environment.Get("PCBDAT").value_or("");
  if (c.PcbDatPath.empty()) {
    // Only PCBOARD.SYS swaps its last 3 characters: "C:\PCB\PCBOARD.SYS" becomes
    // "C:\PCB\PCBOARD.DAT". Any other type, such as USERS.SYS, replaces its 9-character name.
    c.PcbDatPath = c.DropFileType == kPcboardSys ? ReplaceTail(c.DropFilePath, 3, "DAT")
                                                 : ReplaceTail(c.DropFilePath, 9, "PCBOARD.DAT");
  }
  c.UsersFilePath = UsersFileFromPcboardDat(ReadLines(s, c.PcbDatPath, kPcboardDatLines));
}

void ReadDoorSys(Session& s) {
  ReadDoorSys(s, s.caller.DropFilePath);
}

// DropFileType becomes kDoorSys and the lines are kept in DropFileLines, while
// s.caller.DropFilePath is left unchanged.
void ReadDoorSys(Session& s, const std::string& path) {
  RunReader(s, [&](ReaderContext& ctx) {
    s.caller.DropFileType = kDoorSys;
    CheckDropFile(s, path, kDoorSysTag);
    ParseDoorSys(ReadDropFileLines(s, path), ctx, s.caller);
  });
}

void ReadUserInfo(Session& s) {
  // ParseUserInfo is given no context, so the LocalMode that RunReader copies back is the one it
  // started with.
  RunReader(s, [&](ReaderContext&) {
    CallerInfo& c = s.caller;
    c.DropFileType = kUserInfoDat;
    CheckDropFile(s, c.DropFilePath, kUserInfoTag);
    ParseUserInfo(ReadDropFileLines(s, c.DropFilePath), c);
  });
}

void ReadCallInfo(Session& s) {
  RunReader(s, [&](ReaderContext& ctx) {
    CallerInfo& c = s.caller;
    c.DropFileType = kCallInfoBbs;
    CheckDropFile(s, c.DropFilePath, kCallInfoTag);
    ParseCallInfo(ReadDropFileLines(s, c.DropFilePath), ctx, c);
  });
}

void ReadSfDoors(Session& s) {
  RunReader(s, [&](ReaderContext& ctx) {
    CallerInfo& c = s.caller;
    c.DropFileType = kSfDoorsDat;
    CheckDropFile(s, c.DropFilePath, kSfDoorsTag);
    ParseSfDoors(ReadDropFileLines(s, c.DropFilePath), ctx, c);
  });
}

void ReadDorInfo(Session& s) {
  RunReader(s, [&](ReaderContext& ctx) {
    CallerInfo& c = s.caller;
    c.DropFileType = kDorInfoDef;
    CheckDropFile(s, c.DropFilePath, kDorInfoTag);
    ParseDorInfo(ReadDropFileLines(s, c.DropFilePath), c.DropFilePath, ctx, c);
  });
}

void ReadTriBbs(Session& s) {
  RunReader(s, [&](ReaderContext& ctx) {
    CallerInfo& c = s.caller;
    c.DropFileType = kTriBbsSys;
    CheckDropFile(s, c.DropFilePath, kTriBbsTag);
    ParseTriBbs(ReadDropFileLines(s, c.DropFilePath), ctx, c);
  });
}

void ReadDoor32Sys(Session& s) {
  RunReader(s, [&](ReaderContext& ctx) {
    CallerInfo& c = s.caller;
    c.DropFileType = kDoor32Sys;
    CheckDropFile(s, c.DropFilePath, kDoor32SysTag);
    // Only kDoor32SysLines leading lines are read and none are kept in DropFileLines, since
    // nothing is written back for DOOR32.SYS.
    ParseDoor32Sys(ReadLines(s, c.DropFilePath, kDoor32SysLines), ctx, c);
  });
}

void ReadGtUser(Session& s) {
  RunReader(s, [&](ReaderContext& ctx) {
    CallerInfo& c = s.caller;
    c.DropFileType = kGtUserBbs;
    CheckDropFile(s, c.DropFilePath, kGtUserTag);
    // Only the first line is read, and an empty file fails with 62.
    const std::vector<std::string> lines = ReadLines(s, c.DropFilePath, 1);
    if (lines.empty()) throw DoorFailure(kInputPastEnd, "GTUSER.BBS is empty");
    ParseGtUser(lines.front(), ctx, c);
  });
}

}  // namespace tessaly
