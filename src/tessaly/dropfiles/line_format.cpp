#include "tessaly/dropfiles/line_format.hpp"

#include <algorithm>
#include <memory>

#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace tessaly {

std::vector<std::string> ReadLeadingLines(FileSystem& fs, const std::string& path,
                                          std::size_t count) {
  std::unique_ptr<File> file = fs.Open(path, OpenMode::kRead);
  std::string bytes;
  std::size_t line_ends = 0;
  constexpr std::size_t kChunk = 4096;
  // Stops once enough newlines have been seen or the 1 MiB cap is reached; each pass reads at most
  // 4096 bytes past what it already has, and the cap also shortens the last chunk.
  while (line_ends < count && bytes.size() < kMaxDropFileBytes) {
    const std::size_t have = bytes.size();
    bytes.resize(have + std::min(kChunk, kMaxDropFileBytes - have));
    std::span<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(bytes.data()) + have,
                                bytes.size() - have);
    const std::size_t n = file->ReadAt(static_cast<std::int64_t>(have), out);
    bytes.resize(have + n);
    const auto fresh = std::string_view(bytes).substr(have);
    line_ends += static_cast<std::size_t>(std::count(fresh.begin(), fresh.end(), '\n'));
    // A short read means end of file, and a Ctrl-Z in the chunk ends reading early; a 300-byte
    // file asked for 11 lines is read in one pass, since 300 < 4096.
    if (fresh.find('\x1A') != std::string_view::npos || n < out.size()) break;
  }
  std::vector<std::string> lines = SplitTextLines(bytes);
  if (lines.size() > count) lines.resize(count);
  return lines;
}

std::vector<std::string> KeepLinesAsRead(std::vector<std::string> written,
                                         const std::vector<std::string>& read) {
  for (std::size_t i = written.size(); i < read.size(); ++i) written.push_back(read[i]);
  return written;
}

std::vector<std::string> LineTable(const std::vector<std::string>& lines, std::size_t count,
                                   bool trim) {
  std::vector<std::string> table(count);
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
    table[i] = trim ? Trim(lines[i]) : lines[i];
  }
  return table;
}

std::int16_t PortNumber(std::string_view port_text) {
  return port_text.size() > 3 ? Int16Value(port_text.substr(3)) : 0;
}

void TakePort(std::string_view port_text, CallerInfo& c, ReaderContext& ctx) {
  c.ComPort = PortNumber(port_text);
  // In the remote case ctx.LocalMode is left as the caller passed it in.
  if (c.ComPort < 1 || c.ComPort > 15) {
    c.ComPort = 0;
    ctx.LocalMode = 1;
    c.BaudRate = "LOCAL";
  }
}

// For "14:35" this gives 14 x 60 + 35 = 875.
std::int16_t MinuteOfDay(std::string_view hhmm) {
  const std::string_view hours = hhmm.substr(0, 2);
  const std::string_view minutes = hhmm.substr(hhmm.size() - std::min<std::size_t>(2, hhmm.size()));
  return static_cast<std::int16_t>(Int16Value(hours) * 60 + Int16Value(minutes));
}

std::string ClockHourMinute(const CivilTime& now) {
  return TimeText(now).substr(0, 5);
}

void LogonFromClock(const CivilTime& now, CallerInfo& c) {
  c.LogonTime = ClockHourMinute(now);
  c.LogonMinute = MinuteOfDay(c.LogonTime);
}

void LogonFromLine(std::string_view line, CallerInfo& c) {
  c.LogonTime = Trim(line.substr(0, 5));
  c.LogonMinute = MinuteOfDay(c.LogonTime);
}

std::string SlashesToDashes(std::string text) {
  std::replace(text.begin(), text.end(), '/', '-');
  return text;
}

std::string BeforeFirstBlank(std::string_view text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string() : std::string(text.substr(0, blank));
}

// A second Hold under the same name replaces the first.
void Hold(CallerInfo& c, const std::string& name, std::string line) {
  c.PassThrough[name] = std::move(line);
}

std::string Held(const CallerInfo& c, const std::string& name) {
  const auto it = c.PassThrough.find(name);
  return it == c.PassThrough.end() ? std::string() : it->second;
}

}  // namespace tessaly
