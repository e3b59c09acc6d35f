/*
 * Tests the letter search and the word search on a fake door. Each test writes card.dat from
 * records, types the caller's keys ahead, and runs a search either to its end (`Run`) or until it
 * waits for a key (`RunToPrompt`). It then checks what was sent and what the screen holds. `Found`
 * reads the numbers after "Business Card #" in the visible output, so a card drawn again appears
 * again in the list. The letter search asks by name and then by company, while the word search
 * takes one word, shows each match with a "More" question and asks whether to continue after card
 * 25 onward.
 */
#include "nexal/cards/menus/search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"

namespace nexal {
namespace {

using tessaly::MakeAttribute;
using tessaly::testing::TestDoor;
using testing::CardBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::MakeCard;
using ::testing::Not;
using testing::NumbersAfter;
using testing::Occurrences;
using testing::PrepareCaller;
using testing::Type;
using testing::Visible;

class SearchTest : public ::testing::Test {
 protected:
  SearchTest() { PrepareCaller(door); }

  void SetCards(const std::vector<CardRecord>& list) {
    door.files.SetFile("card.dat", CardBytes(list));
  }
  template <typename Activity>
  bool Run(Activity activity) {
    // True when RunUntilEnd gives no value, that is, the search returned without the session
    // ending.
    return !door.RunUntilEnd([&] { activity(s, cards); }).has_value();
  }
  template <typename Activity>
  bool RunToPrompt(Activity activity, tessaly::Millis last_key) {
    return testing::RunUntilWaiting(door, last_key, [&] { activity(s, cards); });
  }
  std::string Seen() const { return Visible(door.comm.sent()); }
  // Numbers in output order, so the same card shown twice gives its number twice.
  std::vector<int> Found() const { return NumbersAfter(Seen(), "Business Card #"); }

  TestDoor door;
  tessaly::Session& s = door.session;
  CardState cards;
};

using LetterSearchTest = SearchTest;
using WordSearchTest = SearchTest;

// Card numbers count from 1 in this order; " Sid Blank" starts with a blank, so it never matches
// by name.
const std::vector<CardRecord> kLetterCards = {
    MakeCard("Sam Spade", "Acme"),         MakeCard("Bob Brown", "Stark Industries"),
    MakeCard("sara lee", "Bakery"),        MakeCard(" Sid Blank", "Blank Co"),
    MakeCard("Tom Thumb", "small things"),
};

TEST_F(LetterSearchTest, ByNameThenByCompany) {
  SetCards(kLetterCards);
  // The search takes its letter from the card state, so it is set before the call.
  cards.SearchLetter = "S";

  // By name: cards 1 and 3 ("sara" in any case); " Sid" starts with a blank.
  Type(door, {"y", "N", "n", "\r"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Found(), ElementsAre(1, 3));
  EXPECT_EQ(door.ScreenRow(1), "End of Records.");

  // Declining the name, by company: cards 2 and 5.
  door.comm.TakeSent();
  // Keys: "N" declines the name question, "Y" accepts by company, "N" and "N" move past cards 2
  // and 5, and "\r" answers the pause.
  Type(door, {"N", "Y", "N", "N", "\r"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Found(), ElementsAre(2, 5));
  EXPECT_THAT(Seen(), HasSubstr("Search Alphabetically By Company's First Letter"));
}

TEST_F(LetterSearchTest, TheFoundView) {
  SetCards(kLetterCards);
  cards.SearchLetter = "B";
  // By company, "B" matches card 3's "Bakery" and card 4's "Blank Co"; the view stops at the
  // first, card 3 of 5.
  ASSERT_TRUE(RunToPrompt(LetterSearch, Type(door, {"N", "Y"})));
  // The bakery's card, found by its company.
  EXPECT_EQ(door.ScreenRow(1), "| Business Card # 3 of 5 Entered On  12/ 10/ 1996");
  EXPECT_EQ(door.ScreenRow(8).substr(60, 6), "Bakery");  // zone (49, 30): column 61
  EXPECT_EQ(door.ScreenRow(23), "                      [N]ext [D]ownload or [Q]uit :");
  EXPECT_EQ(door.ScreenCell(23, 24).attr, MakeAttribute(11, 0));  // "N"

  // "Q" ends the search.
  door.waiter.set_limit(2 * 24 * 3600 * 1000LL);
  door.comm.TakeSent();
  Type(door, {"N", "Y", "Q"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Found(), ElementsAre(3));
  EXPECT_THAT(Seen(), Not(HasSubstr("End of Records.")));
}

TEST_F(LetterSearchTest, AnyOtherReplyShowsTheSameCardAgain) {
  // Card 1 gets an attachment so "D" can offer it. Card 1 is drawn first, redrawn after "x" and
  // after "-", and drawn once more after the download through zdown.bat. Then "N" moves to card 3
  // and "Q" quits, which gives 1, 1, 1, 1, 3.
  std::vector<CardRecord> list = kLetterCards;
  list[0].Attachment = "14050906.CCC";
  SetCards(list);
  door.files.SetFile("zdown.bat", "#!/bin/sh\n");
  cards.SearchLetter = "S";
  Type(door, {"Y", "x", "-", "D", "z\r", "N", "Q"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Found(), ElementsAre(1, 1, 1, 1, 3));
  ASSERT_EQ(door.processes.Runs().size(), 1u);
  EXPECT_EQ(door.processes.Runs()[0].program, "./zdown.bat");
  EXPECT_EQ(door.processes.Runs()[0].args, (std::vector<std::string>{"1", "14050906.CCC"}));
}

TEST_F(LetterSearchTest, DecliningBothReadsNoCard) {
  SetCards(kLetterCards);
  cards.SearchLetter = "S";
  // "N" declines the name, and "x", not a yes, declines the company too, so no card is read; the
  // "x" stays echoed on row 2.
  Type(door, {"N", "x"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Seen(), Not(HasSubstr("Business Card")));
  // The second question stands on the grey bar.
  EXPECT_EQ(door.ScreenRow(2), "  Search Alphabetically By Company's First Letter [Y/N] : x" +
                                   std::string(21, '\xdb'));
  EXPECT_EQ(door.ScreenCell(2, 3).attr, MakeAttribute(4, 7));
  EXPECT_EQ(door.ScreenCell(2, 52).attr, MakeAttribute(12, 7));  // "Y"
  EXPECT_EQ(door.ScreenCell(1, 1), (tessaly::Cell{0xDC, MakeAttribute(8, 0)}));
  EXPECT_EQ(door.ScreenCell(3, 80), (tessaly::Cell{0xDF, MakeAttribute(8, 0)}));
}

TEST_F(LetterSearchTest, AShortLastCardEndsTheScanQuietly) {
  // 2 cards and 200 bytes of a third: counted as 3, and the third read is short.
  door.files.SetFile("card.dat", CardBytes({MakeCard("Sam"), MakeCard("Bob")}) +
                                     CardBytes({MakeCard("Sue")}).substr(0, 200));
  cards.SearchLetter = "S";
  Type(door, {"Y", "N", "x"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Found(), ElementsAre(1, 3));
  EXPECT_THAT(Seen(), Not(HasSubstr("End of Records.")));
}

TEST_F(LetterSearchTest, AnEmptyFileEndsAtOnce) {
  // With no card.dat set, nothing matches, and "\r" answers the pause under "No matching cards.".
  cards.SearchLetter = "A";
  Type(door, {"Y", "\r"});
  ASSERT_TRUE(Run(LetterSearch));
  EXPECT_THAT(Found(), IsEmpty());
  EXPECT_EQ(door.ScreenRow(1), "No matching cards.");
}

// Three cards; the second has "Example" at the end of its name and "Chief"
// at the start of its title, 19 blanks apart.
std::vector<CardRecord> WordCards() {
  std::vector<CardRecord> list = {MakeCard("Bob Brown"), MakeCard("Ann Example"),
                                  MakeCard("Cid Clay")};
  // Cards 1 and 3 get "Clerk", so only card 2 keeps the title MakeCard gives it.
  list[0].Title = "Clerk";
  list[2].Title = "Clerk";
  return list;
}

TEST_F(WordSearchTest, AWordAcrossTwoFields) {
  SetCards(WordCards());
  // The word is lower case and spans the name and the title with the 19 blanks between them, yet
  // matches card 2; "Y" answers its More, and "\r" the pause.
  Type(door, {"example" + std::string(19, ' ') + "chief\r", "Y", "\r"});
  ASSERT_TRUE(Run(WordSearch));
  // Only card 2 gets the heading, is drawn and asked about.
  EXPECT_THAT(NumbersAfter(Seen(), "Card #"), ElementsAre(2));
  EXPECT_EQ(Occurrences(Seen(), "More: [Y/N] : "), 1u);
  EXPECT_EQ(Occurrences(Seen(), "Ann Example"), 1u);
  EXPECT_EQ(Occurrences(Seen(), "Bob Brown"), 0u);
}

TEST_F(WordSearchTest, TheFoundCardScreen) {
  SetCards(WordCards());
  // "CHIEF" in capitals also finds card 2 and stops at its More question.
  ASSERT_TRUE(RunToPrompt(WordSearch, Type(door, {"CHIEF\r"})));
  EXPECT_THAT(NumbersAfter(Seen(), "Card #"), ElementsAre(2));
  const std::string title = "Reading/Scanning Cards by Global Search Word | Card # 2";
  // The title has 55 characters, and 11 + 55 + 14 = 80 fills the bar's row.
  EXPECT_EQ(door.ScreenRow(2), std::string(11, '\xdb') + title + std::string(14, '\xdb'));
  EXPECT_EQ(door.ScreenCell(2, 12).attr, MakeAttribute(4, 7));
  EXPECT_EQ(door.ScreenRow(7).substr(13, 11), "Ann Example");
  EXPECT_EQ(s.screen.RowText(22).substr(31, 16), " More: [Y/N] :  ");
  EXPECT_EQ(door.ScreenCell(22, 33).attr, MakeAttribute(3, 0));

  // "N" to More ends after the pause.
  door.waiter.set_limit(2 * 24 * 3600 * 1000LL);
  door.comm.TakeSent();
  // "n" to More, then "\r" for the pause; since a card was found, "No matching cards." is not
  // shown.
  Type(door, {"CHIEF\r", "n", "\r"});
  ASSERT_TRUE(Run(WordSearch));
  EXPECT_THAT(NumbersAfter(Seen(), "Card #"), ElementsAre(2));
  EXPECT_THAT(Seen(), HasSubstr("Press (ENTER) to Continue"));
  EXPECT_THAT(Seen(), Not(HasSubstr("No matching cards.")));
}

TEST_F(WordSearchTest, TheEmptyWordIsInEveryCard) {
  SetCards(WordCards());
  // The empty word matches all three cards, so each of the three "Y" keys answers one More, and
  // "\r" answers the pause.
  Type(door, {"\r", "Y", "Y", "Y", "\r"});
  ASSERT_TRUE(Run(WordSearch));
  EXPECT_EQ(Occurrences(Seen(), "More: [Y/N] : "), 3u);
}

TEST_F(WordSearchTest, QReturnsAtOnce) {
  // The same door serves both replies, so TakeSent clears the first run's output before the
  // second.
  for (const char* reply : {"Q\r", "q\r"}) {
    SetCards(WordCards());
    door.comm.TakeSent();
    Type(door, {reply});
    ASSERT_TRUE(Run(WordSearch));
    EXPECT_THAT(Seen(), Not(HasSubstr("Card #")));
  }
  // The prompt screen: the title centred on the first bar, the question on the second.
  EXPECT_EQ(door.ScreenRow(2), std::string(17, '\xdb') +
                                   "Reading/Scanning Cards by Global Search Word" +
                                   std::string(19, '\xdb'));
  EXPECT_EQ(door.ScreenCell(2, 18).attr, MakeAttribute(4, 7));
  EXPECT_EQ(door.ScreenRow(5), "");
  EXPECT_EQ(door.ScreenCell(6, 1), (tessaly::Cell{0xDC, MakeAttribute(8, 0)}));
  EXPECT_EQ(door.ScreenRow(7).substr(0, 55),
            " Enter Global SearchWord to Find in Business Cards : q\xdb");
  EXPECT_EQ(door.ScreenCell(7, 2).attr, MakeAttribute(1, 7));
}

TEST_F(WordSearchTest, ContinueSearchFromThe25thCardOn) {
  std::vector<CardRecord> thirty;
  for (int i = 1; i <= 30; ++i) thirty.push_back(MakeCard("Card " + std::to_string(i)));
  SetCards(thirty);
  // No card holds "nowhere". Cards 25 to 29 each ask to continue, five times in all, and "x" does
  // not stop the search any more than "Y" does. After card 30, "\r" answers the pause.
  Type(door, {"nowhere\r", "Y", "y", "x", "Y", "Y", "\r"});
  ASSERT_TRUE(Run(WordSearch));
  // Asked after cards 25 to 29; after card 30 the search ends with the pause.
  EXPECT_EQ(Occurrences(Seen(), "Continue Search - [Y/N] : "), 5u);
  EXPECT_THAT(Seen(), HasSubstr("No matching cards."));
  // The raw bytes show the question placed at row 1, column 1, with "Y" in a colour of its own.
  EXPECT_THAT(door.comm.sent(),
              HasSubstr("\x1b[1;1f\x1b[0;36;40mContinue Search - [\x1b[0m\x1b[1;31;40mY"));

  // "N" at the first question ends at once, without the pause.
  SetCards(thirty);
  door.comm.TakeSent();
  // Only a no ends the search: "n" at the first question stops it with the echoed question still
  // on row 1.
  Type(door, {"nowhere\r", "n"});
  ASSERT_TRUE(Run(WordSearch));
  EXPECT_EQ(Occurrences(Seen(), "Continue Search - [Y/N] : "), 1u);
  EXPECT_THAT(Seen(), Not(HasSubstr("Press")));
  EXPECT_EQ(door.ScreenRow(1), "Continue Search - [Y/N] : n");
}

// A search that finds nothing says so before its pause, under no card's heading.
TEST_F(SearchTest, NothingFoundSaysSoBeforeThePause) {
  const struct {
    const char* name;
    bool word;  // the word search; else the letter search, by name
    // True when card.dat holds the three word cards, false when it is written empty.
    bool cards;
  } cases[] = {
      {"a word in no card", true, true},
      {"a word, no cards", true, false},
      {"a letter no name starts with", false, true},
      {"a letter, no cards", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCards(c.cards ? WordCards() : std::vector<CardRecord>{});
    door.comm.TakeSent();
    // "Z" starts none of the word cards' names, so the letter search, answered "Y" by name, finds
    // nothing either way.
    cards.SearchLetter = "Z";
    if (c.word) {
      Type(door, {"nowhere\r", "\r"});
      ASSERT_TRUE(Run(WordSearch));
    } else {
      Type(door, {"Y", "\r"});
      ASSERT_TRUE(Run(LetterSearch));
    }
    const std::string seen = Seen();
    EXPECT_THAT(seen, HasSubstr("No matching cards.\r\n"));
    // "No matching cards." must come before the pause's prompt in the output.
    EXPECT_LT(seen.find("No matching cards."), seen.find("Press (ENTER) to Continue"));
    EXPECT_THAT(seen, Not(HasSubstr("Card #")));
    EXPECT_THAT(seen, Not(HasSubstr("End of Records.")));
    EXPECT_EQ(door.ScreenRow(1), "No matching cards.");
  }
}

}  // namespace
}  // namespace nexal
