#pragma once
// Sending a card's attached file to the caller through one of the sysop's
// protocol scripts.

#include <cstdint>

#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

// Offers the attachment of card number `card_number` (the card in hand) for
// download and runs the chosen protocol's script on it. Only a card whose
// attachment is a plain file name in the door's folder has one: for any other
// card nothing is shown and nothing runs.
void DownloadAttachment(tessaly::Session& s, CardState& cards, std::int64_t card_number);

}  // namespace nexal
