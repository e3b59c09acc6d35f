/*
 * Lists the transfer protocols with their hot keys, reads a one-key choice and returns it
 * upper-cased.
 */
#include "cards/protocol_menu.hpp"

#include "cards/messages.hpp"
#include "door/input_loop.hpp"
#include "platform/text.hpp"
#include "screen/display.hpp"
#include "session/session.hpp"

namespace nexal {

std::string AskProtocol(tessaly::Session& s) {
  tessaly::LineFeed(s, 2);
  PrintMessage(s, " File Transfer Protocol :", 15);
  tessaly::LineFeed(s, 1);
  PrintMessage(s, " [^X^]modem", 3);
  PrintMessage(s, " [^Y^]modem", 3);
  PrintMessage(s, " [^Z^]modem", 3);
  PrintMessage(s, " [^A^]bort", 3);
  // Takes a single key with a 180 time-out. Whatever GetInput leaves in InputResult, a time-out
  // included, is returned as is, and the transfer code runs a script only for X, Y or Z.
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
