#pragma once
// What the card directory keeps for the whole run besides the door session.

#include <cstdint>
#include <string>

#include "nexal/cards/store/card_record.hpp"

namespace nexal {

struct CardState {
  CardRecord Card;           // the one card in hand: read, drawn, entered, appended
  std::string SearchLetter;  // the upper-cased letter chosen at the main menu
  // What the caller did, for the call log.
  std::int64_t CardsEntered = 0;
  std::int64_t CardsDeleted = 0;
  std::int64_t AttachmentsSent = 0;      // downloads whose script ended well
  std::int64_t AttachmentsReceived = 0;  // uploads whose file arrived
};

}  // namespace nexal
