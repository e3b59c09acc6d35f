#pragma once
// NEXAL.LOG in the door's folder: what happened, one line per caller's
// session and one per import run, for the sysop to read or grep. A line is
// appended whole, in one write, under the file's lock, so that nodes writing
// at once never interleave. A line that cannot be written (a full disk) is
// lost; the session or the import is not. Failures still go to TESSALY.ERR.
//
//   12-13-2026 14:05:09 SESSION node=1 caller="John Smith" line="/dev/ttyS0 57600"
//     minutes=12 ended="the caller left" entered=1 deleted=0 sent=2 received=1
//   12-13-2026 14:07:00 IMPORT files=3 imported=5 duplicates=1 bad=0
//   12-13-2026 14:08:00 IMPORT failed="cannot list inbound: No such file or directory"
//
// (each on one line). Texts are in double quotes; a double quote inside
// becomes a single one and a control character "?".

#include <cstdint>
#include <string>
#include <string_view>

#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace nexal {

inline constexpr const char* kCallLogName = "NEXAL.LOG";

struct SessionSummary {
  int node = 0;
  std::string caller;
  std::string line;          // the caller's line as the sysop knows it
  std::int64_t minutes = 0;  // whole minutes in the door
  std::string ended;         // how it ended, as the consoles are told
  std::int64_t entered = 0;
  std::int64_t deleted = 0;
  std::int64_t sent = 0;      // attachments downloaded by the caller
  std::int64_t received = 0;  // attachments uploaded
};

struct ImportSummary {
  std::int64_t files = 0;
  std::int64_t imported = 0;
  std::int64_t duplicates = 0;
  std::int64_t bad = 0;
};

// The lines, without their line end.
std::string SessionLogLine(const tessaly::CivilTime& when, const SessionSummary& session);
std::string ImportLogLine(const tessaly::CivilTime& when, const ImportSummary& totals);
std::string ImportFailedLogLine(const tessaly::CivilTime& when, std::string_view failure);

// Appends `line` + CR LF to NEXAL.LOG, created when missing. Never throws: a
// line that cannot be written is dropped.
void AppendToCallLog(tessaly::FileSystem& fs, std::string_view line);

}  // namespace nexal
