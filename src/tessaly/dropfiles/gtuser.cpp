// GTUSER.BBS: one line of blank-separated fields, read only. Positions are
// counted from 1 as the format's rules count them; a field whose end lies
// before its start means the line has too few fields.

#include <algorithm>

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace tessaly {
namespace {

constexpr std::int16_t kIllegalFunctionCall = 5;

[[noreturn]] void TooFewFields() {
  throw DoorFailure(kIllegalFunctionCall, "GTUSER.BBS has too few fields");
}

// The position of the first blank at or after `start`, 0 when there is none.
std::size_t BlankFrom(std::string_view line, std::size_t start) {
  if (start < 1) TooFewFields();
  if (start > line.size()) return 0;
  const std::size_t at = line.find(' ', start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

// The text from position a up to (not including) position b, without outer blanks.
std::string Field(std::string_view line, std::size_t a, std::size_t b) {
  if (a < 1 || b < a) TooFewFields();
  if (a > line.size()) return {};
  return Trim(line.substr(a - 1, b - a));
}

}  // namespace

std::int32_t GtUserLevel(char first) {
  const int code = static_cast<unsigned char>(first);
  if (first >= '0' && first <= '9') return 110 - code;
  if (first >= 'A' && first <= 'Z') return 117 - code;
  if (first >= 'a' && first <= 'z') return 123 - code;
  return 63;
}

void ParseGtUser(std::string_view raw, ReaderContext& ctx, CallerInfo& c) {
  const std::string line = Trim(raw);
  if (line.empty()) TooFewFields();
  c.SecurityLevel = GtUserLevel(line.front());

  std::size_t p[10] = {};
  p[1] = BlankFrom(line, 1);
  for (int k = 2; k <= 6; ++k) p[k] = BlankFrom(line, p[k - 1] + 1);
  p[7] = BlankFrom(line, p[6] + 2);
  p[8] = BlankFrom(line, p[7] + 1);
  p[9] = BlankFrom(line, p[8] + 1);

  c.UserFirstName = Field(line, p[1], p[2]);
  c.UserLastName = Field(line, p[2], p[3]);
  if (const std::size_t semicolon = c.UserLastName.find(';'); semicolon != std::string::npos)
    c.UserLastName[semicolon] = ' ';
  const std::string speed = Field(line, p[4], p[5]);
  if (Field(line, p[5], p[6]) == "ANSI") c.ColorMode = -1;
  c.LastCallDate = Field(line, p[6], p[7]);
  const std::int16_t first_limit = Int16Value(Field(line, p[7], p[8]));
  const std::int16_t second_limit = Int16Value(Field(line, p[8], p[9]));
  c.LogonTime = line.substr(line.size() - std::min<std::size_t>(5, line.size()));
  c.LogonMinute = MinuteOfDay(c.LogonTime);
  c.UserName = c.UserFirstName + " " + c.UserLastName;

  if (const std::size_t comma = speed.find(','); comma != std::string::npos) {
    c.PortRate = TrimLeft(speed.substr(0, comma));
    c.BaudRate = TrimRight(speed.substr(comma + 1));
  } else {
    c.BaudRate = speed;
  }
  if (speed.find("LOCAL") != std::string::npos) {
    c.BaudRate = "LOCAL";
    ctx.LocalMode = 1;
  }

  std::int32_t elapsed = ctx.now.hour * 60 + ctx.now.minute - c.LogonMinute;
  if (elapsed < 0) elapsed += 1440;
  const std::int16_t limit = first_limit > second_limit ? second_limit : first_limit;
  c.TimeAllowed = ToInt16(static_cast<double>(limit) - elapsed);
  c.LocalDisplay = -1;
}

}  // namespace tessaly
