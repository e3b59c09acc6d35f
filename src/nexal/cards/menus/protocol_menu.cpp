/*
 * Prints the protocol menu and reads one character with Enter required.
 */
#include "nexal/cards/menus/protocol_menu.hpp"

#include "nexal/cards/menus/messages.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

std::string AskProtocol(tessaly::Session& s) {
  tessaly::LineFeed(s, 2);
  PrintMessage(s, " File Transfer Protocol :", 15);
  tessaly::LineFeed(s, 1);
  PrintMessage(s, " [^X^]modem", 3);
  PrintMessage(s, " [^Y^]modem", 3);
  PrintMessage(s, " [^Z^]modem", 3);
  PrintMessage(s, " [^A^]bort", 3);
  // The reply is not checked against the menu here; ProtocolScriptName later refuses anything
  // other than X, Y or Z.
  tessaly::GetInput(s, {.maxLength = 1,
                        .timeout = 180,
                        .echoFore = 12,
                        .echoBack = 0,
                        .autoReturn = 0,
                        .prompt = "",
                        .promptFore = 8,
                        .promptBack = 7,
                        .echo = 1});
  return tessaly::Upper(s.input.InputResult);
}

}  // namespace nexal
