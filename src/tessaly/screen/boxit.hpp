#pragma once
// Framed, optionally filled and titled boxes with a drop shadow.

#include <string>

namespace tessaly {

class Session;

struct BoxShape {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  int style = 1;        // 1 single, 2 double, 3 double sides, 4 double top and bottom; else blanks
  int borderFore = 15;
  int borderBack = 0;
  int fillFore = 0;     // fillFore and fillBack both 0: not filled
  int fillBack = 0;
  int fillChar = 32;
  int shadowBack = -1;  // 0-7: a shadow in that background; anything else: none
  std::string title{};  // emptied when it does not fit
  int titleFore = 15;
  int titleBack = 0;
};

// Draws the box; a title that does not fit is erased in `box.title`.
void DrawBox(Session& s, BoxShape& box);

}  // namespace tessaly
