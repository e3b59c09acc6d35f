// Any bytes through the console must leave a sane screen: the cursor on it,
// the window inside it. The first byte splits the input so that sequences are
// also cut across writes and window output is mixed in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessaly/platform/local_screen/screen_model.hpp"

namespace {

void Check(const tessaly::ScreenModel& screen) {
  using tessaly::kScreenColumns;
  using tessaly::kScreenRows;
  if (screen.CursorRow() < 1 || screen.CursorRow() > kScreenRows || screen.CursorColumn() < 1 ||
      screen.CursorColumn() > kScreenColumns || screen.WindowTop() < 1 ||
      screen.WindowTop() > screen.WindowBottom() || screen.WindowBottom() > kScreenRows) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaly::ScreenModel screen;
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64;
  const bool window = (data[0] & 0x80) != 0;
  if (window) screen.SetWindow(1, 23);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::string_view piece = bytes.substr(at, step);
    screen.ConsoleWrite(piece);
    Check(screen);
    if (window && (piece.front() & 1)) {
      screen.WindowWrite(piece.substr(0, 3));
      screen.WindowNewLine();
      Check(screen);
    }
  }
  return 0;
}
