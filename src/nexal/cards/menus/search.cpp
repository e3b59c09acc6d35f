#include "nexal/cards/menus/search.hpp"

#include <cstdint>
#include <string>

#include "nexal/cards/menus/card_views.hpp"
#include "nexal/cards/menus/layouts.hpp"
#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using tessaly::Session;

namespace {

// After this many cards examined the word search asks before each further card.
constexpr int kCardsBeforeAsking = 25;

enum class LetterField { kName, kCompany };

bool AskLetterQuestion(Session& s, std::string_view question) {
  tessaly::ClearScreen(s, 0);
  DrawBlockBars(s);
  PrintMessageAt(s, question, 4, 7, 2, 1, false);
  return tessaly::Upper(ReadReply(s, 1)) == "Y";
}

// The first byte of the field, blank or not, upper-cased; a blank never matches a letter.
char FirstLetter(const CardRecord& card, LetterField field) {
  const std::string& text = field == LetterField::kName ? card.Name : card.Company;
  return text.empty() ? ' ' : tessaly::Upper(text.substr(0, 1))[0];
}

constexpr std::string_view kEndOfRecords = "End of Records.";
constexpr std::string_view kNoMatches = "No matching cards.";

// The pause a word search ends with once it has looked at every card.
void EndOfSearch(Session& s, bool found_any) {
  if (!found_any) {
    tessaly::ClearScreen(s, 0);
    PrintMessage(s, kNoMatches, 12);
  }
  tessaly::PressEnter(s);
}

void ScanByLetter(Session& s, CardState& cards, LetterField field) {
  tessaly::ClearScreen(s, 0);
  CardFile file(s.platform.files);
  CardPosition at{file, 1, file.Count()};
  const char letter = cards.SearchLetter.empty() ? ' ' : cards.SearchLetter[0];
  bool found_any = false;
  for (;;) {
    tessaly::CheckStopAndCarrier(s);
    // A short last card is the file's end; nothing more to read.
    if (file.AtEnd()) {
      file.Close();
      return;
    }
    cards.Card = file.Read(at.CardNumber);
    // A card found stays on the screen until N or Q: the test below is made
    // again on the card just shown.
    if (FirstLetter(cards.Card, field) == letter) {
      found_any = true;
      tessaly::ClearScreen(s, 0);
      if (ShowFoundCard(s, cards, at) == ViewEnd::kQuit) return;
    }
    if (FirstLetter(cards.Card, field) != letter) ++at.CardNumber;
    if (at.CardNumber > at.CardCount) {
      tessaly::ClearScreen(s, 0);
      PrintMessage(s, found_any ? kEndOfRecords : kNoMatches, 12);
      tessaly::PressEnter(s);
      file.Close();
      return;
    }
  }
}

// The eight texts at their full widths, upper-cased: a word may run from one
// field through the blanks into the next.
std::string CardText(const CardRecord& card) {
  using tessaly::FixedField;
  return tessaly::Upper(
      FixedField(card.Name, kNameWidth) + FixedField(card.Title, kTitleWidth) +
      FixedField(card.Street, kStreetWidth) + FixedField(card.CityStateZip, kCityStateZipWidth) +
      FixedField(card.Phone, kPhoneWidth) + FixedField(card.Fax, kFaxWidth) +
      FixedField(card.Company, kCompanyWidth) + FixedField(card.Slogan, kSloganWidth));
}

void ShowSearchTitle(Session& s, std::string_view title) {
  tessaly::ShowText(
      s, title,
      {.fore = 4, .back = 7, .row = 2, .column = 1, .newLine = 1, .center = 1, .markup = 1});
}

}  // namespace

void LetterSearch(Session& s, CardState& cards) {
  if (AskLetterQuestion(s, "  Search Alphabetically By Person's First Name [^Y^/^N^] : ")) {
    ScanByLetter(s, cards, LetterField::kName);
    return;
  }
  if (AskLetterQuestion(s, "  Search Alphabetically By Company's First Letter [^Y^/^N^] : ")) {
    ScanByLetter(s, cards, LetterField::kCompany);
  }
}

void WordSearch(Session& s, CardState& cards) {
  tessaly::ClearScreen(s, 0);
  DrawBlockBars(s);
  ShowSearchTitle(s, "Reading/Scanning Cards by Global Search Word");
  // Nothing to see: it ends row 5, so that the second bar starts on row 6.
  tessaly::ShowText(
      s, "", {.fore = 1, .back = 7, .row = 5, .column = 1, .newLine = 1, .center = 1, .markup = 1});
  DrawBlockBars(s);
  tessaly::ShowText(s, " Enter Global SearchWord to Find in Business Cards : ",
                    {.fore = 1, .back = 7, .row = 7, .column = 1, .markup = 1});
  const std::string word = tessaly::Upper(ReadReply(s, 40));
  if (word == "Q") return;

  CardFile file(s.platform.files);
  const std::int64_t count = file.Count();
  std::int64_t examined = 1;
  bool found_any = false;
  for (std::int64_t number = 1;;) {
    tessaly::CheckStopAndCarrier(s);
    if (file.AtEnd()) {
      EndOfSearch(s, found_any);
      file.Close();
      return;
    }
    cards.Card = file.Read(number);
    // Only a card found gets a screen: one headed "Card #" and left without a
    // card would say that card was found.
    if (CardText(cards.Card).find(word) != std::string::npos) {
      found_any = true;
      tessaly::ClearScreen(s, 0);
      DrawBlockBars(s);
      ShowSearchTitle(
          s, "Reading/Scanning Cards by Global Search Word | Card #" + tessaly::NumberText(number));
      DrawCard(s, cards);
      tessaly::ShowText(s, "More: [^Y^/^N^] : ",
                        {.fore = 3, .back = 0, .row = 22, .column = 2, .center = 1, .markup = 1});
      if (tessaly::Upper(ReadReply(s, 1)) == "N") {
        tessaly::PressEnter(s);
        file.Close();
        return;
      }
    }

    if (++number > count) {
      file.Close();
      EndOfSearch(s, found_any);
      return;
    }
    // Counted from 1 and never reset: the question comes after the 25th card
    // examined and after every card from then on.
    if (++examined > kCardsBeforeAsking) {
      tessaly::ClearScreen(s, 0);
      PrintMessage(s, "Continue Search - [^Y^/^N^] : ", 3, 0, false);
      if (tessaly::Upper(ReadReply(s, 1)) == "N") {
        file.Close();
        return;
      }
    }
  }
}

}  // namespace nexal
