#pragma once
// Cards passed on to other boards: with PHASE1 on the command line each saved
// card is also appended to card.tmp; with PHASE3 it is also written as fourteen
// text lines to the packet hhmmssMM.CMP (cards saved in the same second share
// a packet). card.tmp is written first.

#include <string>
#include <vector>

#include "nexal/cards/store/card_record.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

inline constexpr const char* kExchangeCardFileName = "card.tmp";

// The packet's lines for one card, without their line ends: "+" and a field,
// numbers as " 9", texts at their full width.
std::vector<std::string> ExchangePacketLines(const CardRecord& card);

// Writes the exchange files the command line asks for, for a card just saved.
void WriteExchangeFiles(tessaly::Session& s, const CardRecord& card);

}  // namespace nexal
