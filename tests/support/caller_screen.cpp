/*
 * Emulates the caller's 80-column text screen for tests. Feed passes each byte through the
 * AnsiParser and hands printable bytes to Print. It turns carriage return, line feed and backspace
 * into cursor moves, and sends unmarked CSI sequences to Csi. Print, LineDown and Csi share the
 * 1-based cursor (row_, column_) and the lines_ buffer, whose lines always stay exactly 80
 * characters long. LineDown scrolls by dropping the top line once the cursor is on the last row,
 * and Row reads a line back with trailing blanks removed.
 */
#include "support/caller_screen.hpp"

#include <algorithm>
#include <optional>

namespace tessaly::testing {
namespace {

constexpr int kColumns = 80;

}  // namespace

CallerScreen::CallerScreen(int rows) : rows_(rows), lines_(rows, std::string(kColumns, ' ')) {}

void CallerScreen::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    // The parser gives no action while a sequence is still incomplete, so most bytes of an escape
    // sequence fall through here.
    const std::optional<AnsiAction> action = parser_.Feed(static_cast<std::uint8_t>(byte));
    if (!action) continue;
    switch (action->kind) {
      case AnsiAction::Kind::kPrint:
        Print(static_cast<char>(action->byte));
        break;
      case AnsiAction::Kind::kControl:
        if (action->byte == '\r') column_ = 1;
        if (action->byte == '\n') LineDown();
        // Backspace stops at column 1; it never moves back onto the previous row.
        if (action->byte == '\b') column_ = std::max(1, column_ - 1);
        break;
      case AnsiAction::Kind::kCsi:
        // Sequences that carry a nonzero marker are ignored.
        if (action->marker == 0) Csi(*action);
        break;
    }
  }
}

std::string CallerScreen::Row(int row) const {
  const std::string& line = lines_.at(static_cast<std::size_t>(row - 1));
  // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // "".
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

void CallerScreen::Print(char c) {
  // The wrap waits for the next character. After column 80 is written, column_ is 81, so a full
  // 80-character line followed by CR LF does not leave an extra blank row.
  if (column_ > kColumns) {
    column_ = 1;
    LineDown();
  }
  lines_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
  ++column_;
}

void CallerScreen::LineDown() {
  // On the last row nothing moves down: the top line is dropped and a blank one is appended, and
  // row_ stays at rows_.
  if (row_ < rows_) {
    ++row_;
    return;
  }
  lines_.erase(lines_.begin());
  lines_.emplace_back(kColumns, ' ');
}

void CallerScreen::Csi(const AnsiAction& action) {
  switch (action.byte) {
    case 'H':
    case 'f':
      // Missing parameters default to 1 and values are clamped, so ESC[99;200H on a 25-row screen
      // lands at row 25, column 80.
      row_ = std::clamp(action.Param(0, 1), 1, rows_);
      column_ = std::clamp(action.Param(1, 1), 1, kColumns);
      break;
    case 'J':  // ESC[2J clears and, on a BBS terminal, homes
      // Only mode 2 clears; ESC[J and ESC[1J leave the text unchanged.
      if (action.Param(0, 0) == 2) {
        for (std::string& line : lines_) line.assign(kColumns, ' ');
        row_ = column_ = 1;
      }
      break;
    case 'K':
      // Blanks from the cursor to the end of the line without changing the line's length: at
      // column 75, six characters (75 to 80) become blanks.
      lines_[static_cast<std::size_t>(row_ - 1)].replace(
          static_cast<std::size_t>(column_ - 1), static_cast<std::size_t>(kColumns - column_ + 1),
          static_cast<std::size_t>(kColumns - column_ + 1), ' ');
      break;
    default:
      break;  // colours and the rest change no text
  }
}

}  // namespace tessaly::testing
