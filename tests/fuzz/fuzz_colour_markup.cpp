// Any text through the colour markup and the output routine: the markup never
// invents visible text, and the routine leaves both cursors on the screen and
// sends the caller one placed, coloured string ending in a reset.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "support/test_door.hpp"
#include "tessaly/screen/display.hpp"

namespace {

using namespace tessaly;
using fuzzing::Check;

// Every byte of `part` is in `whole` at least as often.
bool TakenFrom(const std::string& part, const std::string& whole) {
  std::size_t counts[256] = {};
  for (char c : whole) ++counts[static_cast<std::uint8_t>(c)];
  for (char c : part) {
    if (counts[static_cast<std::uint8_t>(c)]-- == 0) return false;
  }
  return true;
}

bool HasMarkup(const std::string& text) {
  return text.find_first_of("*%~`@^|{}") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const int fore = in.Between(-1, 16);  // one beyond each end of the colours
  const int back = in.Between(-1, 8);
  const std::uint8_t flags = in.Byte();
  const int row = in.Between(-1, 25);
  const int column = in.Between(-1, 82);
  const std::string text = in.Rest();

  const bool blink = flags & 1, literal_next = flags & 2, color_mode = flags & 4;
  const MarkedText marked = InterpretMarkup(text, fore, back, blink, literal_next, color_mode);
  Check(marked.visible.size() <= text.size());
  Check(TakenFrom(marked.visible, text));
  if (!HasMarkup(text)) Check(marked.visible == text);
  Check(marked.coloured.rfind("\x1b[", 0) == 0);

  testing::TestDoor door;
  door.StartRemote();
  Session& s = door.session;
  s.caller.ColorMode = color_mode ? -1 : 0;
  s.caller.AnsiMode = (flags & 8) ? 0 : -1;
  s.display.LiteralNext = literal_next ? 1 : 0;
  std::string shown = text;
  const bool new_line = flags & 16;
  const int text_case = (flags & 32) ? 1 : (flags & 64) ? -1 : 0;
  ShowText(s, shown,
           {.fore = fore,
            .back = back,
            .blink = blink,
            .beep = 0,
            .row = row,
            .column = column,
            .newLine = new_line,
            .center = (flags & 128) ? 1 : 0,
            .textCase = text_case,
            .markup = 1});
  Check(shown.size() == text.size());
  Check(s.display.CursorRow >= 1 && s.display.CursorRow <= 23);
  Check(s.display.CursorColumn >= 1 && s.display.CursorColumn <= 80);
  Check(s.screen.CursorRow() >= 1 && s.screen.CursorRow() <= kScreenRows);
  Check(s.screen.CursorColumn() >= 1 && s.screen.CursorColumn() <= kScreenColumns);
  Check(s.display.LiteralNext == 0);
  std::string sent = door.comm.TakeSent();
  if (new_line) {
    Check(sent.size() >= 2 && sent.substr(sent.size() - 2) == "\r\n");
    while (sent.size() >= 2 && sent.substr(sent.size() - 2) == "\r\n") sent.resize(sent.size() - 2);
  }
  if (s.caller.AnsiMode != 0) {
    Check(sent.rfind("\x1b[", 0) == 0);
    Check(sent.size() >= 4 && sent.substr(sent.size() - 4) == "\x1b[0m");
  } else {
    Check(TakenFrom(sent, shown));
  }
  return 0;
}
