/*
 * Draws a framed box through ShowText, so each piece is mirrored locally and sent to the caller.
 * FrameOf picks the eight frame characters for the style, and Run builds repeated edges.
 * BoxPainter sends border pieces in the border colours and shadow pieces copied from local screen
 * cells. DrawBox draws the top edge (with any title), then each inner row's sides, fill and
 * shadow, and finally the bottom edge with the shadow under it. The order matters: several pieces
 * pass no row or column and continue from the cursor the previous piece left.
 */
#include "tessaly/screen/boxit.hpp"

#include <array>
#include <string>

#include "tessaly/screen/display.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

struct Frame {
  char top_left, top_right, bottom_left, bottom_right, vertical, horizontal, title_left,
      title_right;
};

Frame FrameOf(int style) {
  switch (style) {
    case 1:
      return {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4', '\xB4', '\xC3'};
    case 2:
      return {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD', '\xB5', '\xC6'};
    case 3:
      return {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4', '\xB4', '\xC3'};
    case 4:
      return {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD', '\xB5', '\xC6'};
    default:
      // Any style other than 1-4 draws a frame of blanks.
      return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

std::string Run(char c, int count) {
  // A zero or negative count gives an empty run.
  return std::string(static_cast<std::size_t>(count > 0 ? count : 0), c);
}

class BoxPainter {
 public:
  BoxPainter(Session& s, const BoxShape& box) : s_(s), box_(box) {}

  void Border(const std::string& text, int row, int column) {
    ShowText(s_, std::string_view(text),
             {.fore = box_.borderFore, .back = box_.borderBack, .row = row, .column = column});
  }

  // Re-shows the local screen's cells (row, first..last) dimmed on the shadow background.
  void Shadow(int row, int first, int last, int at_column) {
    std::string piece;
    for (int column = first; column <= last; ++column) {
      // Columns past 80 and rows past 25 add nothing to the piece.
      if (column >= 81 || row >= 26) continue;
      const Cell cell = s_.screen.At(row, column);
      piece += static_cast<char>(cell.ch);
      // The shadow dims the cell's colour by 8, so 15 becomes 7; a result below 1 (3 gives -5)
      // becomes 8.
      shadow_fore_ = (cell.attr & 15) - 8;
      if (shadow_fore_ < 1) shadow_fore_ = 8;
    }
    ShowText(s_, std::string_view(piece),
             {.fore = shadow_fore_, .back = box_.shadowBack, .row = row, .column = at_column});
  }

 private:
  Session& s_;
  const BoxShape& box_;
  // Kept from piece to piece: an empty piece shows in the last colour computed.
  int shadow_fore_ = 0;
};

}  // namespace

void DrawBox(Session& s, BoxShape& box) {
  const Frame f = FrameOf(box.style);
  // This is the inner width: left 1 and right 10 give 8 columns between the sides.
  const int width = box.right - box.left - 1;
  const bool filled = box.fillFore != 0 || box.fillBack != 0;
  const bool shadowed = box.shadowBack >= 0 && box.shadowBack <= 7;
  // This check empties the caller's own BoxShape title.
  if (static_cast<int>(box.title.size()) > width - 4) box.title.clear();

  BoxPainter paint(s, box);
  if (!box.title.empty()) {
    const std::string title = " " + box.title + " ";
    // With width 20 and " Hi " (4), spare is 16 and each run is 7, so 1+7+1+4+1+7+1 fills all 22
    // columns. With an odd spare the extra dash goes right.
    const int spare = width - static_cast<int>(title.size());
    const int left_run = spare / 2 - 1;
    const int right_run = spare % 2 != 0 ? left_run + 1 : left_run;
    paint.Border(f.top_left + Run(f.horizontal, left_run) + f.title_left, box.top, box.left);
    // The title continues at the column where the left piece left the cursor.
    ShowText(s, std::string_view(title),
             {.fore = box.titleFore,
              .back = box.titleBack,
              .row = box.top,
              .column = s.display.CursorColumn});
    // Row 0 and column 0 keep the cursor, so this piece follows the title.
    paint.Border(f.title_right + Run(f.horizontal, right_run) + f.top_right, 0, 0);
  } else {
    paint.Border(f.top_left + Run(f.horizontal, width) + f.top_right, box.top, box.left);
  }

  const std::string side(1, f.vertical);
  for (int row = box.top + 1; row <= box.bottom - 1; ++row) {
    paint.Border(side, row, box.left);
    if (filled) {
      // The fill has no position, so it follows the left side just drawn.
      ShowText(s, std::string_view(Run(static_cast<char>(box.fillChar), width)),
               {.fore = box.fillFore, .back = box.fillBack});
    }
    paint.Border(side, row, box.right);
    if (shadowed) paint.Shadow(row, box.right + 1, box.right + 2, box.right + 1);
  }

  paint.Border(f.bottom_left + Run(f.horizontal, width) + f.bottom_right, box.bottom, box.left);
  if (shadowed) {
    paint.Shadow(box.bottom, box.right + 1, box.right + 2, box.right + 1);
    // The shadow under the box is offset two columns right, like the side shadow.
    paint.Shadow(box.bottom + 1, box.left + 2, box.right + 2, box.left + 2);
  }
  // Leaves the local screen's attribute in the fill colours.
  if (filled) s.screen.SetAttribute(MakeAttribute(box.fillFore, box.fillBack));
}

}  // namespace tessaly
