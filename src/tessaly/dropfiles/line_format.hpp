#pragma once
// What the drop-file readers and writers share: the context a reader or writer
// needs beyond CallerInfo, the line table of the text formats, the port rule,
// times of day, and the texts a format holds for its writer only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/dropfiles/caller_info.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

// What a reader needs besides the file, and what it decides besides CallerInfo.
struct ReaderContext {
  CivilTime now{};             // the clock when the reader runs
  std::int16_t LocalMode = 0;  // in: the session's; out: 1 where the file says the call is local
};

// What a writer needs besides CallerInfo.
struct WriterContext {
  CivilTime now{};
  std::int16_t LocalMode = 0;
  std::int16_t TimeAdjust = 0;
};

// No drop file is this long: a reader stops there, so a runaway file costs no memory.
inline constexpr std::size_t kMaxDropFileBytes = 1 << 20;

// The first `count` lines of a text file (CR LF or LF, a Ctrl-Z ends it), fewer
// when the file is shorter. Reads no further than it needs, and never past kMaxDropFileBytes.
std::vector<std::string> ReadLeadingLines(FileSystem& fs, const std::string& path,
                                          std::size_t count);

// Every line of a text file, as ReadLeadingLines reads them.
inline constexpr std::size_t kEveryLine = static_cast<std::size_t>(-1);

// The lines a writer made, followed by the lines read beyond them: a line
// the BBS wrote is never dropped, and one the door has nothing for comes back as read.
std::vector<std::string> KeepLinesAsRead(std::vector<std::string> written,
                                         const std::vector<std::string>& read);

// Lines 1..count as a reader takes them: trimmed of blanks (unless `trim` is
// false), the lines after the end of the file empty. Element 0 is line 1.
std::vector<std::string> LineTable(const std::vector<std::string>& lines, std::size_t count,
                                   bool trim = true);

// The port number of a text such as "COM2:": the number after its first three characters.
std::int16_t PortNumber(std::string_view port_text);
// ComPort from a port text; outside 1-15 the call is local (ComPort 0, BaudRate "LOCAL").
void TakePort(std::string_view port_text, CallerInfo& c, ReaderContext& ctx);

// hh:mm as minutes of the day: the number of the first two characters times 60
// plus the number of the last two.
std::int16_t MinuteOfDay(std::string_view hhmm);
// The clock's hh:mm.
std::string ClockHourMinute(const CivilTime& now);
// LogonTime from the clock and LogonMinute from it.
void LogonFromClock(const CivilTime& now, CallerInfo& c);
// LogonTime from the first five characters of a log-on line, and LogonMinute from it.
void LogonFromLine(std::string_view line, CallerInfo& c);

// "06/11/94" -> "06-11-94".
std::string SlashesToDashes(std::string text);
// The text before the first blank; empty when there is no blank.
std::string BeforeFirstBlank(std::string_view text);

// A line a format carries without using it, kept for its writer under the format's own name.
void Hold(CallerInfo& c, const std::string& name, std::string line);
std::string Held(const CallerInfo& c, const std::string& name);

}  // namespace tessaly
