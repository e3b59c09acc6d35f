/*
 * Replays a saved local screen on both screens by passing its first 23 rows through ShowText,
 * grouping neighbouring cells that share foreground, background and blink into one call so colours
 * are re-sent only where they change; rows 24 and 25 are left alone.
 */
#include "tessaly/door/input_loop.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

struct Colours {
  int fore;
  int back;
  int blink;
  bool operator==(const Colours&) const = default;
};

// The attribute byte splits into the low four bits as foreground, the next three as background and
// the top bit as blink: 0x9E gives fore 14, back 1, blink 1.
Colours ColoursOf(Cell cell) {
  const int attr = cell.attr;
  return Colours{attr & 15, (attr >> 4) & 7, (attr >> 7) & 1};
}

void ShowRun(Session& s, const std::string& run, const Colours& c, int new_line) {
  ShowText(s, run, {.fore = c.fore, .back = c.back, .blink = c.blink, .newLine = new_line});
}

}  // namespace

// Replays rows 1-23 in runs of equal colours; the status rows are the sysop's own.
void RestoreScreen(Session& s, const ScreenCopy& buffer) {
  ClearScreen(s, 0);
  Colours current = ColoursOf(UnpackCell(buffer[0]));
  for (int row = 0; row < 23; ++row) {
    std::string run;
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell cell = UnpackCell(buffer[row * kScreenColumns + column]);
      const char ch = static_cast<char>(cell.ch);
      const Colours colours = ColoursOf(cell);
      if (colours == current) {
        run += ch;
        continue;
      }
      // On a colour change the pending run is flushed and the changed cell is shown alone in its
      // own colours, which become current for the cells after it.
      ShowRun(s, run, current, 0);
      ShowRun(s, std::string(1, ch), colours, 0);
      run.clear();
      current = colours;
    }
    // Every row but the 23rd ends with a new line, so the replay does not step below row 23.
    ShowRun(s, run, current, row < 22 ? 1 : 0);
  }
}

}  // namespace tessaly
