#pragma once
// Browsing the cards: from a record number, or only the new ones.

#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

void BrowseCards(tessaly::Session& s, CardState& cards);
void ListNewCards(tessaly::Session& s, CardState& cards);

}  // namespace nexal
