#include "tessaly/screen/display.hpp"

#include <algorithm>
#include <array>

#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kReset = "\x1b[0m";
constexpr int kRows = 23;
constexpr int kColumns = 80;
constexpr int kMostCallerRows = 255;
// A colour pair's two strings are always ten characters together.
constexpr std::size_t kColourLength = 10;

// The bright colour a marker character stands for; 0 for any other character.
int MarkerColour(char c) {
  switch (c) {
    case '~':
      return 9;
    case '`':
      return 10;
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    default:
      return 0;
  }
}

bool IsMarker(char c) {
  return MarkerColour(c) != 0;
}
bool IsPrefix(char c) {
  return c == '*' || c == '%';
}

// Removes each prefix together with the opening marker after it, from
// `start` (1-based) up to the length the text had on entry.
void StripMarkupPrefixes(std::string& text, std::size_t start) {
  const std::size_t length_on_entry = text.size();
  for (std::size_t i = start; i <= length_on_entry; ++i) {
    const std::size_t k = i - 1;
    if (k + 2 < text.size() && IsPrefix(text[k]) && IsPrefix(text[k + 1]) &&
        text[k] != text[k + 1] && IsMarker(text[k + 2])) {
      text.erase(k, 3);
    }
    if (k + 1 < text.size() && IsPrefix(text[k]) && IsMarker(text[k + 1])) text.erase(k, 2);
  }
}

void EraseFirst(std::string& text, char c) {
  const std::size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at, 1);
}

// The coloured form of a text before any markup: its colour pair, blinking when asked.
std::string Colour(std::string_view text, int fore, int back, bool blink, bool color_mode) {
  std::string coloured = AnsiColor(fore, back, color_mode).Both();
  coloured += text;
  return blink ? BlinkTreatment(coloured, fore) : coloured;
}

void Show(Session& s, std::string& text, const ShowOptions& o) {
  DisplayState& d = s.display;
  if (o.row != 0) d.CursorRow = static_cast<std::int16_t>(o.row);
  if (o.column != 0) d.CursorColumn = static_cast<std::int16_t>(o.column);
  if (o.textCase == 1) {
    text = Upper(text);
  } else if (o.textCase == -1) {
    text = Lower(text);
  }

  const bool color_mode = s.caller.ColorMode != 0;
  MarkedText marked;
  if (o.markup != 0) {
    marked = InterpretMarkup(text, o.fore, o.back, o.blink != 0, d.LiteralNext != 0, color_mode);
  } else {
    marked = MarkedText{Colour(text, o.fore, o.back, o.blink != 0, color_mode), text};
  }

  d.CursorRow = static_cast<std::int16_t>(std::clamp<int>(d.CursorRow, 1, kRows));
  d.CursorColumn = static_cast<std::int16_t>(std::clamp<int>(d.CursorColumn, 1, kColumns));
  if (o.center == 1 && marked.visible.size() <= kColumns) {
    const int pad = kColumns - static_cast<int>(marked.visible.size());
    d.CursorColumn = static_cast<std::int16_t>(pad > 1 ? pad / 2 : 1);
  }

  std::string output;
  if (s.caller.AnsiMode != 0) {
    output.reserve(marked.coloured.size() + 16);
    output += kEsc;
    output += '[';
    output += TrimmedNumber(d.CursorRow);
    output += ';';
    output += TrimmedNumber(d.CursorColumn);
    output += 'f';
    output += color_mode ? marked.coloured : marked.visible;
    output += kReset;
  } else {
    output = marked.visible;
  }

  if (s.caller.LocalDisplay != 0) {
    s.screen.MoveCursor(d.CursorRow, d.CursorColumn);
    s.screen.ConsoleWrite(output);
  }
  if (d.LocalMode == 0) {
    if (o.beep != 0) output += '\a';
    s.comm().Send(output);
    if (s.caller.AnsiMode != 0) d.CallerCursorRow = d.CursorRow;
  }

  d.CursorColumn = static_cast<std::int16_t>(std::min<std::size_t>(
      static_cast<std::size_t>(d.CursorColumn) + marked.visible.size(), kColumns));
  if (o.newLine != 0) LineFeed(s, 1);
  s.screen.SetAttribute(MakeAttribute(15, 0));
  d.LiteralNext = 0;
}

// The rows of the caller's screen: as the line reports them now (a window
// can change size), else as the terminal answered, else 24.
int CallerRows(Session& s) {
  const int reported = s.comm().CallerRows();
  return UsableCallerRows(reported) ? reported : s.display.CallerRows;
}

// Sends `count` line ends to the caller, whose cursor goes down with them as
// far as his bottom row.
void SendLineEnds(Session& s, int count, int caller_rows) {
  DisplayState& d = s.display;
  for (int n = 0; n < count; ++n) s.comm().Send(d.CrLf);
  d.CallerCursorRow = static_cast<std::int16_t>(std::min(d.CallerCursorRow + count, caller_rows));
}

}  // namespace

AnsiColorStrings AnsiColor(int fore, int back, bool color_mode) {
  static constexpr std::array<std::string_view, 16> kFore = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
      "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  static constexpr std::array<std::string_view, 8> kBack = {"40m", "44m", "42m", "46m",
                                                            "41m", "45m", "43m", "47m"};
  if (!color_mode) return {std::string(kEsc) + "[1;37;", "40m"};
  const std::string_view f =
      (fore >= 0 && fore <= 15) ? kFore[static_cast<std::size_t>(fore)] : kFore[15];
  const std::string_view b =
      (back >= 0 && back <= 7) ? kBack[static_cast<std::size_t>(back)] : kBack[0];
  return {std::string(kEsc) + std::string(f), std::string(b)};
}

std::string BlinkTreatment(const std::string& coloured, int colour) {
  if (colour > 7) {
    // Bold cannot be kept in the same sequence as blink: repeat it, then blink.
    std::string result = coloured.substr(0, kColourLength) + coloured;
    if (result.size() >= 13) result[12] = '5';
    return result;
  }
  std::string result = coloured;
  if (result.size() >= 3) result[2] = '5';
  return result;
}

MarkedText InterpretMarkup(const std::string& text, int fore, int back, bool blink,
                           bool literal_next, bool color_mode) {
  MarkedText out{Colour(text, fore, back, blink, color_mode), text};
  std::string& coloured = out.coloured;
  std::string& visible = out.visible;

  const std::size_t star = visible.find('*');
  const std::size_t percent = visible.find('%');
  if (star != std::string::npos || percent != std::string::npos) {
    const std::size_t start = (star != std::string::npos && percent != std::string::npos)
                                  ? std::min(star, percent) + 1
                                  : 1;
    StripMarkupPrefixes(visible, start);
  }
  if (literal_next) return out;

  // Positions are 1-based: p is the opening marker.
  std::size_t p = 0;
  for (;;) {
    std::size_t i = p + 1;
    std::size_t q = std::string::npos;
    for (; i <= coloured.size(); ++i) {
      if (!IsMarker(coloured[i - 1])) continue;
      const std::size_t partner = coloured.find(coloured[i - 1], i);
      if (partner != std::string::npos) {
        q = partner + 1;
        break;
      }
    }
    if (q == std::string::npos) return out;

    p = i;
    const char marker = coloured[p - 1];
    EraseFirst(visible, marker);
    EraseFirst(visible, marker);

    int c = MarkerColour(marker);
    bool span_blinks = false;
    std::size_t before_length = p - 1;
    const char one_before = p >= 2 ? coloured[p - 2] : '\0';
    const char two_before = p >= 3 ? coloured[p - 3] : '\0';
    if (IsPrefix(one_before) && IsPrefix(two_before) && one_before != two_before) {
      before_length = p - 3;
      span_blinks = true;
      c -= 8;
    } else if (one_before == '*') {
      before_length = p - 2;
      c -= 8;
    } else if (one_before == '%') {
      before_length = p - 2;
      span_blinks = true;
    }

    std::string middle = AnsiColor(c, back, color_mode).Both() + coloured.substr(p, q - p - 1);
    std::string after = AnsiColor(fore, back, color_mode).Both() + coloured.substr(q);
    if (blink) after = BlinkTreatment(after, fore);
    if (span_blinks) middle = BlinkTreatment(middle, c);

    std::string joined = coloured.substr(0, before_length);
    joined.reserve(joined.size() + middle.size() + after.size() + 2 * kReset.size());
    joined += kReset;
    joined += middle;
    joined += kReset;
    joined += after;
    coloured = std::move(joined);
    // Scanning goes on from p + 1, into the span and past it.
  }
}

void ShowText(Session& s, std::string& text, const ShowOptions& options) {
  Show(s, text, options);
}

void ShowText(Session& s, std::string_view text, const ShowOptions& options) {
  std::string copy(text);
  Show(s, copy, options);
}

OutputOnly::OutputOnly(Session& s, Side side)
    : s_(s),
      side_(side),
      saved_flag_(side == Side::kSysop ? s.display.LocalMode : s.caller.LocalDisplay),
      saved_row_(s.display.CursorRow),
      saved_column_(s.display.CursorColumn) {
  if (side_ == Side::kSysop) {
    s_.display.LocalMode = 1;
  } else {
    s_.caller.LocalDisplay = 0;
  }
}

OutputOnly::~OutputOnly() {
  if (side_ == Side::kSysop) {
    s_.display.LocalMode = saved_flag_;
  } else {
    s_.caller.LocalDisplay = saved_flag_;
    s_.display.CursorRow = saved_row_;
    s_.display.CursorColumn = saved_column_;
  }
}

bool UsableCallerRows(int rows) {
  return rows >= kRows + 1 && rows <= kMostCallerRows;
}

void LineFeed(Session& s, int count) {
  if (count < 1) return;
  DisplayState& d = s.display;
  const int caller_rows = d.LocalMode == 0 ? CallerRows(s) : kRows + 1;
  for (int n = 0; n < count; ++n) {
    const int caller_row = d.CallerCursorRow;
    if (d.LocalMode == 0) SendLineEnds(s, 1, caller_rows);
    if (s.caller.LocalDisplay != 0) {
      // Text that reached column 80 has already wrapped the local cursor (the
      // console wraps at once); the new line starts from the end of that row,
      // as on the caller's terminal, instead of skipping a row.
      if (n == 0 && d.CursorColumn >= kScreenColumns)
        s.screen.MoveCursor(std::clamp<int>(d.CursorRow, 1, kRows), kScreenColumns);
      s.screen.WindowNewLine();
    }
    if (++d.CursorRow > kRows) {
      // Past the door's last row the local window moves up once, and so must
      // the caller's screen, or the next text placed on row 23 lands on another
      // line than the sysop's: down to the caller's bottom row and one more,
      // except right after an answer that was Enter alone. A caller already on
      // his bottom row moved up with the one line end; without positioning, each
      // line end is a line of its own and there is nothing to keep in step.
      if (d.LocalMode == 0 && s.caller.AnsiMode != 0 && caller_row < caller_rows) {
        const int more =
            caller_rows - std::max(caller_row, kRows) - (s.input.InputResult == "\r" ? 1 : 0);
        if (more > 0) SendLineEnds(s, more, caller_rows);
      }
      d.CursorRow = kRows;
    }
  }
  d.CursorColumn = 1;
}

}  // namespace tessaly
