#pragma once
// A card on the screen under its header, with the keys the caller answers:
// the views shared by browsing, the new-cards listing and the letter search.

#include <cstdint>
#include <string>

#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

// The card file an activity holds open, and where it stands in it. Numbers are
// wider than 16 bits so that a file of more than 32767 cards is still paged.
struct CardPosition {
  CardFile& file;
  std::int64_t CardNumber = 1;
  std::int64_t CardCount = 0;
};

// How a view ends: on with the activity, or quit (card.dat is then closed and
// the caller goes back to the main menu).
enum class ViewEnd { kGoOn, kQuit };

// The entry date as coloured text: each of month, day and year with its
// leading blank between back quotes.
std::string EntryDate(double entered_on);

// True when the card's attachment names a file the door may send (see AttachmentFileName).
bool HasAttachment(const CardRecord& card);

// The record view of browsing: clears the screen, shows the card and answers
// P (previous, never below 1), N (next) and D (download); Q quits.
ViewEnd ShowRecordCard(tessaly::Session& s, CardState& cards, CardPosition& at);
// The new-cards view: clears the screen, shows the card and answers P, N,
// D (the attached screen shown, or "No Attachment."); Q quits.
ViewEnd ShowNewCard(tessaly::Session& s, CardState& cards, CardPosition& at);
// The found view of the letter search, on a screen already cleared: N (next),
// D (download); Q quits.
ViewEnd ShowFoundCard(tessaly::Session& s, CardState& cards, CardPosition& at);

}  // namespace nexal
