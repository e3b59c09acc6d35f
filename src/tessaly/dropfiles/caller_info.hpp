#pragma once
// What the BBS told the door about the caller, the line and the caller's time:
// filled by one drop-file reader at start-up, changed by the sysop's keys and
// the time keeping, written back by the matching writer at the end. Fields the
// door never uses itself are held so the writer can put them back.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessaly {

// Which reader filled the record; EndDoor picks the writer by it.
enum DropFileKind : std::int16_t {
  kNoDropFile = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallInfoBbs = 4,
  kDorInfoDef = 6,
  kSfDoorsDat = 7,
  kUserInfoDat = 8,
  kGtUserBbs = 9,
  kTriBbsSys = 10,
  kDoor32Sys = 11,
};

// How a DOOR32.SYS hands the caller's line over (its line 1).
enum Door32CommType : std::int16_t {
  kDoor32Unknown = -1,  // none of the three: the door cannot know the line
  kDoor32Local = 0,
  kDoor32Serial = 1,  // an inherited open serial descriptor
  kDoor32Socket = 2,  // an inherited socket, with telnet on it
};

struct CallerInfo {
  // Set from the door configuration file before the reader runs.
  std::string DropFilePath;
  std::string BbsName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::string SysopName;

  // Used by the door itself.
  std::string UserName;
  std::string UserFirstName;
  std::int32_t SecurityLevel = 0;
  std::int16_t TimeAllowed = 0;
  std::string LogonTime;
  std::int16_t LogonMinute = 0;
  std::int16_t MinutesUsed = 0;
  std::int16_t TimeLeft = 0;
  std::int16_t TimesOn = 0;
  std::string LastCallDate;
  std::int16_t NodeNumber = 0;
  std::string BaudRate;
  std::int16_t ComPort = 0;
  std::int16_t ColorMode = 0;
  std::int16_t AnsiMode = 0;
  std::int16_t LocalDisplay = 0;
  std::int16_t PrinterOn = 0;
  std::int16_t PageBell = 0;
  std::int16_t CallerAlarm = 0;
  std::string SysopNext;
  std::int16_t DropFileType = kNoDropFile;
  std::int16_t ErrorCorrecting = 0;
  std::int32_t Uploads = 0;
  std::int32_t Downloads = 0;
  std::int16_t Door32Comm = kDoor32Unknown;  // DOOR32.SYS only
  std::int32_t Door32Handle = -1;            // DOOR32.SYS: the inherited descriptor; -1 none

  // Held for the writers.
  std::string UserLastName;
  std::string UserAlias;
  std::string City;
  std::string HomePhone;
  std::string DataPhone;
  std::string Password;
  std::string BirthDate;
  std::int16_t UserRecord = 0;
  std::string ExpirationDate;
  std::string ExpertMode;
  std::string Protocol;
  std::string LastScanDate;
  std::int16_t PageLength = 0;
  std::string Conferences;
  std::string Conference;
  std::int16_t LastConference = 0;
  std::int32_t UploadK = 0;
  std::int32_t DownloadK = 0;
  std::int32_t DownloadKToday = 0;
  std::int32_t DownloadKLimit = 0;
  std::int32_t FilesToday = 0;
  std::int32_t FilesLimit = 0;
  std::int32_t DownloadBytesToday = 0;
  std::int32_t TotalDownloadBytes = 0;
  std::int32_t TotalUploadBytes = 0;
  std::int16_t DeleteFlag = 0;
  std::int32_t MessagesRead = 0;
  std::int32_t MessagesLeft = 0;
  std::int16_t ElapsedTimeOn = 0;
  std::string UserComment;
  std::int16_t DoorsOpened = 0;
  std::int16_t TimeCredits = 0;
  std::int16_t DefaultColor = 0;
  std::string LastCallTime;
  std::string EventTime;
  std::string MainDirectory;
  std::string GenDirectory;
  std::string BbsSysopName;
  std::string BoardName;
  std::string BoardSysopFirst;
  std::string BoardSysopLast;
  std::string ComPortText;
  std::string PortRate;
  std::string BaudLine;
  std::int16_t DataBits = 0;
  std::string GraphicsText;
  std::string AnsiNgText;
  std::string RecordLocking;
  std::string NodeChat;
  std::string LanguageExt;
  std::int16_t TimeLimit = 0;
  std::int32_t DownloadLimit = 0;
  std::string SecondsLeftText;
  std::string LogonText;
  std::string BaudText;             // DOOR.SYS line 2 as the BBS wrote it
  std::string LastCallText;         // CALLINFO.BBS line 18 whole
  std::int32_t CurrentSeconds = 0;  // SFDOORS.DAT line 8
  std::int32_t LogonSeconds = 0;    // SFDOORS.DAT line 15: log-on as seconds since midnight

  // PCBoard: the records as read, held until the end so that the writers put
  // back every byte they do not set, and the files they came from.
  std::string PcbSysRecord;    // PCBOARD.SYS, 128 bytes
  std::string PcbUserRecord;   // the caller's record of the users file, 400 bytes
  std::string UsersSysRecord;  // USERS.SYS, 258 or 285 bytes
  std::int16_t UsersSysVersion = 0;
  std::string PcbDatPath;
  std::string UsersFilePath;

  // The text drop file's lines as read, every one: its writer puts back those
  // after the ones it writes, so no line the BBS wrote is lost.
  std::vector<std::string> DropFileLines;

  // Lines or byte images a format holds without interpreting them, keyed by the
  // format's own names (e.g. a line number), so its writer can put them back.
  std::map<std::string, std::string> PassThrough;
};

}  // namespace tessaly
