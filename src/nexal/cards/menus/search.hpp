#pragma once
// Searching the cards by first letter (cards.SearchLetter) or by a word.

#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

void LetterSearch(tessaly::Session& s, CardState& cards);
void WordSearch(tessaly::Session& s, CardState& cards);

}  // namespace nexal
