#include "nexal/cards/menus/browse.hpp"

#include <cstdint>
#include <string>

#include "nexal/cards/menus/card_views.hpp"
#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/day_numbers.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using tessaly::Session;

namespace {

// Every way out of a listing that ran to its end.
void EndOfRecords(Session& s, CardFile& file) {
  file.Close();
  tessaly::ClearScreen(s, 0);
  PrintMessage(s, "End of Records.", 12);
  tessaly::PressEnter(s);
}

}  // namespace

void BrowseCards(Session& s, CardState& cards) {
  tessaly::ClearScreen(s, 0);
  CardFile file(s.platform.files);
  CardPosition at{file, 1, file.Count()};
  if (at.CardCount < 1) {
    PrintMessage(s, "No Records.", 12);
    file.Close();
    tessaly::PressEnter(s);
    return;
  }

  tessaly::ClearScreen(s, 0);
  PrintMessage(s,
               "Data Records Range from 1 to " + tessaly::NumberText(at.CardCount) +
                   ". Enter Record Number to Start: ",
               13, 0, false);
  // "2.5" is card 2 and "3.5" card 4 (a half goes to the even number); no number is 0.
  at.CardNumber = tessaly::Int32Value(ReadReply(s, 9));
  if (at.CardNumber < 1 || at.CardNumber > at.CardCount) {
    PrintMessage(s, "NO SUCH RECORD!", 12);
    file.Close();
    tessaly::PressEnter(s);
    return;
  }

  for (;;) {
    cards.Card = file.Read(at.CardNumber);
    if (ShowRecordCard(s, cards, at) == ViewEnd::kQuit) return;
    if (at.CardNumber > at.CardCount) {
      EndOfRecords(s, file);
      return;
    }
  }
}

void ListNewCards(Session& s, CardState& cards) {
  tessaly::ClearScreen(s, 0);
  double previous = RecordVisit(s, s.caller.UserName);
  // A damaged last visit counts as none: every card is new.
  if (!IsPlausibleDay(previous)) previous = 0;
  CardFile file(s.platform.files);
  CardPosition at{file, 1, file.Count()};
  if (at.CardCount < 1) {
    PrintMessage(s, "No Cards. Enter a Business Card.", 12);
    file.Close();
    tessaly::PressEnter(s);
    return;
  }

  // Cards entered on the day of the previous listing count as new again.
  // A card with a damaged date counts as old, so that the listing always moves on.
  while (!file.AtEnd()) {
    tessaly::CheckStopAndCarrier(s);
    cards.Card = file.Read(at.CardNumber);
    const bool is_new = IsPlausibleDay(cards.Card.EnteredOn) && cards.Card.EnteredOn >= previous;
    if (is_new) {
      if (ShowNewCard(s, cards, at) == ViewEnd::kQuit) return;
    } else {
      ++at.CardNumber;
    }
    if (at.CardNumber > at.CardCount) break;
    tessaly::ClearScreen(s, 0);
  }
  EndOfRecords(s, file);
}

}  // namespace nexal
