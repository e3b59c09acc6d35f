#pragma once
// Room screen: everything on the screen, the status bar and boxes included,
// goes through the one output routine into the screen model and to the caller,
// never straight to the terminal.
//
// The one output routine: text placed, coloured (with the colour markup),
// mirrored on the local screen and sent to the caller; and the line feed that
// moves both screens on.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

class Session;

// ShowText's flags, in the routine's own order; write ShowText(s, text, {.fore = 12, .newLine = 1}).
struct ShowOptions {
  int fore = 15;      // 0-15; any other value shows as 15
  int back = 0;       // 0-7; any other value shows as 0
  int blink = 0;      // nonzero: the text blinks
  int beep = 0;       // nonzero: a bell for the caller (never locally)
  int row = 0;        // 0: keep CursorRow
  int column = 0;     // 0: keep CursorColumn
  int newLine = 0;    // nonzero: LineFeed(1) after the text
  int center = 0;     // 1: centred on 80 columns
  int textCase = 0;   // 1 upper, -1 lower
  int markup = 0;     // nonzero: interpret the colour markup
};

// Shows `text`. With textCase 1 or -1 the caller's text is left converted.
void ShowText(Session& s, std::string& text, const ShowOptions& options);
void ShowText(Session& s, std::string_view text, const ShowOptions& options);

// The two escape strings of a colour pair; together one SGR sequence.
struct AnsiColorStrings {
  std::string fore;  // ESC "[1;36;"
  std::string back;  // "44m"
  std::string Both() const { return fore + back; }
};
// With color_mode false (ColorMode 0) every pair is bright white on black.
AnsiColorStrings AnsiColor(int fore, int back, bool color_mode = true);

// The blink treatment of a coloured string that begins with colour `colour`'s sequences.
std::string BlinkTreatment(const std::string& coloured, int colour);

// What the markup makes of a text: the string for the caller and what is visible.
struct MarkedText {
  std::string coloured;
  std::string visible;
};
MarkedText InterpretMarkup(const std::string& text, int fore, int back, bool blink,
                           bool literal_next, bool color_mode);

// Moves `count` lines down on both screens. Past the door's last row the
// caller's screen is scrolled exactly one line, whatever rows it has and
// wherever on it his cursor stands; a caller without ANSI gets one line end
// for each line.
void LineFeed(Session& s, int count);

// One screen drawn two ways. While an OutputOnly lives, ShowText and LineFeed
// reach one side only: the sysop's screen (nothing is sent), or the caller
// (the local screen and the door's cursor, which follows it, stay as they
// were). A caller without cursor positioning gets a laid-out screen as lines
// of text, while the sysop sees it laid out.
class OutputOnly {
 public:
  enum class Side { kSysop, kCaller };
  OutputOnly(Session& s, Side side);
  ~OutputOnly();
  OutputOnly(const OutputOnly&) = delete;
  OutputOnly& operator=(const OutputOnly&) = delete;

 private:
  Session& s_;
  Side side_;
  std::int16_t saved_flag_;
  std::int16_t saved_row_;
  std::int16_t saved_column_;
};

// True for a row count of a caller's screen the door can use: 24 (its own
// 23 rows and the one a line feed scrolls into) up to 255.
bool UsableCallerRows(int rows);

}  // namespace tessaly
