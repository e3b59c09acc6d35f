#pragma once
// What a card from another board must be before it goes into card.dat: the
// numbers a caller's entry could give, a day a real date can have, texts
// without control bytes. A card that is none of these is damage or mischief.

#include <string>
#include <string_view>

#include "nexal/cards/store/card_record.hpp"

namespace nexal {

// What is wrong with the card, in a few words ("layout 9 is not 1-6"); empty when nothing.
std::string CardProblem(const CardRecord& card);

// What is wrong with one text of a card, named as a sysop reads it: longer than
// its width, or holding a control byte. Empty when nothing.
std::string TextProblem(std::string_view what, std::string_view text, std::size_t width);

}  // namespace nexal
