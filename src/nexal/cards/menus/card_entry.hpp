#pragma once
// A caller enters a card of his own.

#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

void EnterCard(tessaly::Session& s, CardState& cards);

}  // namespace nexal
