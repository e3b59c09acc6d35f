#pragma once
// The caller's terminal as the door's bytes leave it: an ANSI-BBS screen of
// 80 columns and any number of rows, text only, that scrolls at its bottom.

#include <string>
#include <string_view>
#include <vector>

#include "tessaly/platform/local_screen/ansi_parser.hpp"

namespace tessaly::testing {

class CallerScreen {
 public:
  explicit CallerScreen(int rows);

  void Feed(std::string_view bytes);

  // Row `row` (1-based), trailing blanks removed.
  std::string Row(int row) const;
  int CursorRow() const { return row_; }

 private:
  void Print(char c);
  void LineDown();
  void Csi(const AnsiAction& action);

  int rows_;
  std::vector<std::string> lines_;
  int row_ = 1;
  int column_ = 1;
  AnsiParser parser_;
};

}  // namespace tessaly::testing
