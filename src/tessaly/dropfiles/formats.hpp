#pragma once
// Room dropfiles: CallerInfo and the drop-file formats as pure functions, over
// the platform alone. The door reads the files and writes them back.
//
// The drop-file formats as pure functions: the lines or bytes of a file in,
// CallerInfo fields out, and CallerInfo back to the lines or bytes to write.
// The door's drop-file reading and write-back, which touch the files, are thin
// wrappers over these.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/dropfiles/caller_info.hpp"
#include "tessaly/dropfiles/line_format.hpp"

namespace tessaly {

// Lines each text format is read up to.
inline constexpr std::size_t kDoorSysLines = 52;
inline constexpr std::size_t kUserInfoLines = 19;
inline constexpr std::size_t kCallInfoLines = 36;
inline constexpr std::size_t kSfDoorsLines = 33;
inline constexpr std::size_t kDorInfoLines = 13;
inline constexpr std::size_t kTriBbsLines = 18;
inline constexpr std::size_t kDoor32SysLines = 11;

// DOOR.SYS. The lines as read from the file (not yet trimmed or padded).
void ParseDoorSys(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c);
// 32, 33 or 52 lines: the file ends early when the main or GEN directory is empty.
std::vector<std::string> DoorSysLines(const CallerInfo& c);

// USERINFO.DAT: its values replace those DOOR.SYS gave.
void ParseUserInfo(const std::vector<std::string>& lines, CallerInfo& c);
std::vector<std::string> UserInfoLines(const CallerInfo& c);

// CALLINFO.BBS and its one-digit speed codes ("0" 2400 ... "5" LOCAL).
std::string SpeedOfCode(const std::string& line);
std::string CodeOfSpeed(const std::string& baud_rate);
void ParseCallInfo(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c);
std::vector<std::string> CallInfoLines(const CallerInfo& c);

// SFDOORS.DAT.
void ParseSfDoors(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c);
std::vector<std::string> SfDoorsLines(const CallerInfo& c);

// DORINFOx.DEF: the node is the x of the file name at the end of `path`.
std::int16_t DorInfoNode(std::string_view path);
void ParseDorInfo(const std::vector<std::string>& lines, std::string_view path, ReaderContext& ctx,
                  CallerInfo& c);
std::vector<std::string> DorInfoLines(const CallerInfo& c, const WriterContext& ctx);

// TRIBBS.SYS: lines are taken as they stand, not trimmed, except where a field says so.
void ParseTriBbs(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c);
std::vector<std::string> TriBbsLines(const CallerInfo& c);

// GTUSER.BBS: one line of blank-separated fields; read only, never written back.
// A line with too few fields throws DoorFailure (code 5); ComPort and NodeNumber
// come from the door's configuration, not from here.
std::int32_t GtUserLevel(char first);
void ParseGtUser(std::string_view line, ReaderContext& ctx, CallerInfo& c);

// DOOR32.SYS: read only, never written back (boards do not read it back).
// Line 1 is taken only as "0", "1" or "2"; anything else leaves Door32Comm
// unknown for the door to refuse. A handle that is not a plain number is -1.
// A remote caller whose speed is missing or not above 0 counts as 115200; an
// empty real name takes the alias; a node below 1 (or no line 11) is node 1.
void ParseDoor32Sys(const std::vector<std::string>& lines, ReaderContext& ctx, CallerInfo& c);

// PCBoard. `type` is kPcboardSys or kUsersSys: some fields are read by one only.
inline constexpr std::size_t kPcbSysLength = 128;
inline constexpr std::size_t kPcbUserLength = 400;
inline constexpr std::size_t kPcboardDatLines = 119;
inline constexpr std::size_t kUsersFileLine = 29;

// Keeps the record (fitted to 128 bytes) in c.PcbSysRecord and takes its fields.
void ParsePcbSysRecord(std::string_view record, std::int16_t type, CallerInfo& c);
// The held record with the fields a writer puts back.
std::string PcbSysRecordImage(const CallerInfo& c, std::int16_t type);

// The users file's path, line 29 of PCBOARD.DAT as it stands. Fewer than 119
// lines throws DoorFailure (62, input past end).
std::string UsersFileFromPcboardDat(const std::vector<std::string>& lines);

// "940611" -> "06-11-94" and back.
std::string DateFromYymmdd(std::string_view yymmdd);
std::string YymmddFromDate(std::string_view date);

// Keeps the caller's users-file record (fitted to 400 bytes) in c.PcbUserRecord and takes its
// fields.
void ParsePcbUserRecord(std::string_view record, std::int16_t type, CallerInfo& c);
// The held record with every written field put in. A security level or page
// length outside 0-255 does not fit its byte: DoorFailure (5).
std::string PcbUserRecordImage(const CallerInfo& c);

// USERS.SYS: 258 bytes below version 1500, else 285.
std::size_t UsersSysRecordLength(std::int16_t version);
std::int16_t UsersSysVersionOf(std::string_view bytes);
// Keeps the record in c.UsersSysRecord (fitted to the length its version asks) and takes its
// fields.
void ParseUsersSysRecord(std::string_view record, CallerInfo& c);
std::string UsersSysRecordImage(const CallerInfo& c, const WriterContext& ctx);

// Days since 1900 as PCBoard counts them: the whole part of (year - 1900) x 365.25,
// plus the day, plus the days before the month; no leap-day correction.
std::int32_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace tessaly
