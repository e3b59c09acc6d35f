// The DOS console driver's side of the screen model: applies the parser's
// actions to the whole 80x25 screen, as ANSI.SYS did.

#include <algorithm>
#include <array>

#include "tessaly/platform/local_screen/ansi_parser.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"

namespace tessaly {

class ConsoleInterpreter {
 public:
  explicit ConsoleInterpreter(ScreenModel& screen) : screen_(screen) {}

  void Apply(const AnsiAction& action) {
    switch (action.kind) {
      case AnsiAction::Kind::kPrint:
        screen_.PutChar(action.byte, 1, kScreenRows);
        break;
      case AnsiAction::Kind::kControl:
        Control(action.byte);
        break;
      case AnsiAction::Kind::kCsi:
        // Private sequences (ESC[?7h, ESC[=3h ...) set modes the console does not have.
        if (action.marker == 0) Csi(action);
        break;
    }
  }

 private:
  void Control(std::uint8_t byte) {
    switch (byte) {
      case 0x07:
        screen_.Beep();
        break;
      case 0x08:
        screen_.SetCursor(screen_.cursor_row_, std::max(1, screen_.cursor_column_ - 1));
        break;
      case 0x09:
        // DOS writes blanks up to the next multiple of eight columns.
        do {
          screen_.PutChar(' ', 1, kScreenRows);
        } while ((screen_.cursor_column_ - 1) % 8 != 0);
        break;
      case 0x0A:
        screen_.LineDown(1, kScreenRows);
        break;
      case 0x0D:
        screen_.SetCursor(screen_.cursor_row_, 1);
        break;
      default:
        break;
    }
  }

  void Csi(const AnsiAction& action) {
    const int row = screen_.cursor_row_;
    const int column = screen_.cursor_column_;
    switch (action.byte) {
      case 'A':
        screen_.MoveCursor(row - action.Param(0, 1), column);
        break;
      case 'B':
        screen_.MoveCursor(row + action.Param(0, 1), column);
        break;
      case 'C':
        screen_.MoveCursor(row, column + action.Param(0, 1));
        break;
      case 'D':
        screen_.MoveCursor(row, column - action.Param(0, 1));
        break;
      case 'H':
      case 'f':
        screen_.MoveCursor(action.Param(0, 1), action.Param(1, 1));
        break;
      case 'J':
        // ANSI.SYS clears the whole screen whatever the parameter says.
        for (int r = 1; r <= kScreenRows; ++r) screen_.BlankRow(r, 1);
        screen_.SetCursor(1, 1);
        break;
      case 'K':
        screen_.BlankRow(row, column);
        break;
      case 's':
        screen_.saved_row_ = row;
        screen_.saved_column_ = column;
        break;
      case 'u':
        screen_.MoveCursor(screen_.saved_row_, screen_.saved_column_);
        break;
      case 'm':
        SelectGraphicRendition(action);
        break;
      default:  // n (status report), h/l (modes) and the rest: nothing to show
        break;
    }
  }

  void SelectGraphicRendition(const AnsiAction& action) {
    // ANSI colour order (black red green yellow blue magenta cyan white) to PC colours.
    static constexpr std::array<std::uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};
    std::uint8_t attr = screen_.attribute_;
    if (action.param_count == 0) attr = 0x07;
    for (int i = 0; i < action.param_count; ++i) {
      const int p = std::max(0, action.params[static_cast<std::size_t>(i)]);
      if (p == 0) {
        attr = 0x07;
      } else if (p == 1) {
        attr |= 0x08;
      } else if (p == 5) {
        attr |= 0x80;
      } else if (p == 7) {
        // Reverse swaps the two colours; intensity and blink stay where they are.
        attr =
            static_cast<std::uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
      } else if (p == 8) {
        attr = static_cast<std::uint8_t>((attr & 0xF0) | ((attr >> 4) & 0x07));
      } else if (p == 22) {
        attr &= 0xF7;
      } else if (p == 25) {
        attr &= 0x7F;
      } else if (p >= 30 && p <= 37) {
        attr =
            static_cast<std::uint8_t>((attr & 0xF8) | kPcColour[static_cast<std::size_t>(p - 30)]);
      } else if (p >= 40 && p <= 47) {
        attr = static_cast<std::uint8_t>((attr & 0x8F) |
                                         (kPcColour[static_cast<std::size_t>(p - 40)] << 4));
      }
    }
    screen_.attribute_ = attr;
  }

  ScreenModel& screen_;
};

void ScreenModel::ConsoleWrite(std::string_view bytes) {
  ConsoleInterpreter interpreter(*this);
  for (char c : bytes) {
    if (auto action = parser_.Feed(static_cast<std::uint8_t>(c))) interpreter.Apply(*action);
  }
}

}  // namespace tessaly
