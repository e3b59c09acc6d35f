/*
 * Thin wrappers over the door's ShowText and GetInput with colour markup always on. ReadReply
 * returns whatever GetInput left in s.input.InputResult. DrawBlockBars draws three 80-wide rows of
 * block characters and does nothing for a caller without ANSI.
 */
#include "nexal/cards/menus/messages.hpp"

#include "tessaly/door/input_loop.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using namespace tessaly;

void PrintMessage(Session& s, std::string_view text, int fore, int back, bool new_line) {
  ShowText(s, text, {.fore = fore, .back = back, .newLine = new_line ? 1 : 0, .markup = 1});
}

void PrintMessageAt(Session& s, std::string_view text, int fore, int back, int row, int column,
                    bool new_line) {
  ShowText(s, text,
           {.fore = fore, .back = back, .row = row, .column = column,
            .newLine = new_line ? 1 : 0, .markup = 1});
}

std::string ReadReply(Session& s, int max_length) {
  // Auto-return ends input at max_length characters without Enter.
  GetInput(s, {.maxLength = max_length, .timeout = 180, .echoFore = 14, .echoBack = 1,
               .autoReturn = 1, .promptFore = 0, .promptBack = 0, .echo = 1});
  return s.input.InputResult;
}

void DrawBlockBars(Session& s) {
  if (s.caller.AnsiMode == 0) return;
  PrintMessage(s, std::string(80, '\xdc'), 8);
  PrintMessage(s, std::string(80, '\xdb'), 7);
  PrintMessage(s, std::string(80, '\xdf'), 8);
}

}  // namespace nexal
