#pragma once
// What the card directory keeps for the whole run besides the door session.

#include <string>

#include "cards/card_record.hpp"

namespace nexal {

struct CardState {
  CardRecord Card;           // the one card in hand: read, drawn, entered, appended
  std::string SearchLetter;  // the upper-cased letter chosen at the main menu
};

}  // namespace nexal
