#include "nexal/cards/menus/layouts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/screen/primitives.hpp"

namespace nexal {
namespace {

using tessaly::MakeAttribute;
using tessaly::testing::TestDoor;
using ::testing::HasSubstr;
using testing::MakeCard;
using testing::PrepareCaller;

TEST(LayoutsZoneColumn, CentresWithAHalfToTheEvenSide) {
  const struct {
    int start, width;
    std::string text;
    int column;
  } cases[] = {
      {4, 30, "", 19},                     // 30 - 0 = 30: 15
      {0, 25, "", 12},                     // 12.5 goes to 12
      {0, 23, "", 12},                     // 11.5 goes to 12
      {4, 30, "Ann Example", 14},          // 9.5 goes to 10
      {4, 40, "12 Elm Street      ", 18},  // trailing blanks not counted: 13.5 goes to 14
      {40, 30, std::string(30, 'x'), 40},
      {40, 30, "x", 54},  // 14.5 goes to 14
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoneColumn(c.start, c.width, c.text), c.column) << '"' << c.text << '"';
  }
}

TEST(LayoutsNumberLines, CutFromTheTenCharacterField) {
  EXPECT_EQ(PhoneLine("5551234567"), "Phone : (555)123-4567");
  EXPECT_EQ(FaxLine("5559876543"), "Fax   : (555)987-6543");
  EXPECT_EQ(PhoneLine(""), "Phone : (   )   -    ");
  EXPECT_EQ(PhoneLine("12345"), "Phone : (123)45 -    ");
}

class LayoutsTest : public ::testing::Test {
 protected:
  LayoutsTest() { PrepareCaller(door); }

  // The inside of the box (columns 3-78) of `row`.
  std::string Inside(int row) const { return s.screen.RowText(row).substr(2, 76); }

  TestDoor door;
  tessaly::Session& s = door.session;
};

struct Placed {
  int row, column;
  std::string text;
};

// The sample card's texts: Name 11 characters, Title 14, Company 12, Street 13,
// City/State/Zip 20, Slogan 20, phone and fax lines 21. Centred on 80
// columns a text of length L starts at (80 - L) / 2.
const std::string kName = "Ann Example", kTitle = "Chief Tinkerer", kCompany = "Acme Widgets",
                  kStreet = "12 Elm Street", kCity = "Springfield Il 62701",
                  kSlogan = "We Make Widgets Work", kPhone = "Phone : (555)123-4567",
                  kFax = "Fax   : (555)987-6543";

TEST_F(LayoutsTest, EachLayoutPlacesItsTextsOnTheCard) {
  const std::array<std::vector<Placed>, 6> layouts = {{
      // 1: name and title in zone (4, 30), company in zone (49, 30), slogan
      // centred, address in zone (4, 40), numbers at column 50.
      {{7, 14, kName},
       {8, 12, kTitle},
       {8, 58, kCompany},
       {13, 30, kSlogan},
       {17, 18, kStreet},
       {18, 14, kCity},
       {17, 50, kPhone},
       {18, 50, kFax}},
      // 2: everything centred.
      {{7, 34, kName},
       {8, 33, kTitle},
       {10, 34, kCompany},
       {11, 29, kPhone},
       {12, 29, kFax},
       {14, 33, kStreet},
       {15, 30, kCity},
       {17, 30, kSlogan}},
      // 3: everything centred; the title on row 10, the company once, on row 16.
      {{7, 30, kSlogan},
       {9, 34, kName},
       {10, 33, kTitle},
       {11, 33, kStreet},
       {12, 30, kCity},
       {13, 29, kPhone},
       {14, 29, kFax},
       {16, 34, kCompany}},
      // 4: numbers on row 7, address in zone (4, 40), company in zone (40, 30).
      {{7, 5, kPhone},
       {7, 50, kFax},
       {9, 34, kName},
       {10, 33, kTitle},
       {12, 30, kSlogan},
       {16, 18, kStreet},
       {17, 14, kCity},
       {17, 49, kCompany}},
      // 5: address in zone (4, 40) beside the numbers at column 55.
      {{7, 18, kStreet},
       {8, 14, kCity},
       {7, 55, kPhone},
       {8, 55, kFax},
       {10, 34, kName},
       {11, 33, kTitle},
       {13, 34, kCompany},
       {16, 30, kSlogan}},
      // 6: title in zone (50, 30), company in zone (4, 40) on the same row.
      {{8, 30, kSlogan},
       {10, 18, kStreet},
       {11, 14, kCity},
       {13, 34, kName},
       {14, 29, kPhone},
       {15, 29, kFax},
       {17, 58, kTitle},
       {17, 18, kCompany}},
  }};

  for (int type = 1; type <= 6; ++type) {
    SCOPED_TRACE("layout " + std::to_string(type));
    tessaly::ClearScreen(s, 0);
    CardRecord card = MakeCard(kName);
    card.CardType = static_cast<std::int16_t>(type);
    DrawCard(s, card);

    // The frame in the border colour on black, the inside in the card's background.
    EXPECT_EQ(door.ScreenCell(5, 2), (tessaly::Cell{0xDA, MakeAttribute(11, 0)}));
    EXPECT_EQ(door.ScreenCell(5, 79), (tessaly::Cell{0xBF, MakeAttribute(11, 0)}));
    EXPECT_EQ(door.ScreenCell(20, 2), (tessaly::Cell{0xC0, MakeAttribute(11, 0)}));
    EXPECT_EQ(door.ScreenCell(20, 79), (tessaly::Cell{0xD9, MakeAttribute(11, 0)}));
    EXPECT_EQ(door.ScreenCell(12, 2).ch, 0xB3);
    EXPECT_EQ(door.ScreenCell(6, 3), (tessaly::Cell{' ', MakeAttribute(1, 1)}));

    // Every row inside the box holds exactly the texts placed on it, nothing else.
    std::array<std::string, 21> expected;
    expected.fill(std::string(76, ' '));
    for (const Placed& p : layouts[type - 1]) {
      expected[p.row].replace(p.column - 3, p.text.size(), p.text);
      for (std::size_t i = 0; i < p.text.size(); ++i) {
        EXPECT_EQ(door.ScreenCell(p.row, p.column + static_cast<int>(i)).attr, MakeAttribute(14, 1))
            << "row " << p.row << " column " << p.column + static_cast<int>(i);
      }
    }
    for (int row = 6; row <= 19; ++row) EXPECT_EQ(Inside(row), expected[row]) << "row " << row;
  }
}

TEST_F(LayoutsTest, OtherTypesDrawNothing) {
  for (const int type : {0, 7, -1}) {
    CardRecord card = MakeCard("ANN");
    card.CardType = static_cast<std::int16_t>(type);
    DrawCard(s, card);
    EXPECT_EQ(card.Name, "ANN");
  }
  EXPECT_EQ(door.comm.sent(), "");
  EXPECT_EQ(door.ScreenCell(5, 2).ch, ' ');
}

TEST_F(LayoutsTest, TextsAreLeftInProperCaseAtFullWidth) {
  CardState cards;
  cards.Card = MakeCard("JOHN JACOB JINGLEHEIMERSMIT II");  // fills the 30 columns
  cards.Card.Title = "ANN EXAMPLE III";                     // does not
  cards.Card.Company = "o'REILLY & SONS";
  cards.Card.Street = "12 ELM STREET";
  cards.Card.CityStateZip = "SPRINGFIELD IL";
  cards.Card.Slogan = "WE MAKE WIDGETS WORK";
  cards.Card.Phone = "555 123";
  DrawCard(s, cards);

  const CardRecord& card = cards.Card;
  EXPECT_EQ(card.Name, "John Jacob Jingleheimersmit II");
  EXPECT_EQ(card.Title, tessaly::FixedField("Ann Example Iii", kTitleWidth));
  EXPECT_EQ(card.Company, tessaly::FixedField("O'Reilly & Sons", kCompanyWidth));
  EXPECT_EQ(card.Street, tessaly::FixedField("12 Elm Street", kStreetWidth));
  EXPECT_EQ(card.CityStateZip, tessaly::FixedField("Springfield Il", kCityStateZipWidth));
  EXPECT_EQ(card.Slogan, tessaly::FixedField("We Make Widgets Work", kSloganWidth));
  EXPECT_EQ(card.Phone, "555 123");
  EXPECT_EQ(card.Fax, "5559876543");
  EXPECT_EQ(s.screen.RowText(7).substr(3, 30), "John Jacob Jingleheimersmit II");
  EXPECT_EQ(s.screen.RowText(17).substr(49, 21), "Phone : (555) 12-3   ");
}

TEST_F(LayoutsTest, AnEmptyNameIsPlacedAtColumn19) {
  CardRecord card = MakeCard("");
  DrawCard(s, card);
  // The empty text still places the cursor, in the card's colours.
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[7;19f\x1b[1;33;44m\x1b[0m"));
}

TEST_F(LayoutsTest, CompanyOfLayout4FromColumn40) {
  const struct {
    std::string company;
    int column;
  } cases[] = {{"Abcdefghij Klmnopqrst Uvwxyzab", 40}, {"X", 54}};
  for (const auto& c : cases) {
    tessaly::ClearScreen(s, 0);
    CardRecord card = MakeCard("Ann", c.company);
    card.CardType = 4;
    card.CityStateZip = "";
    DrawCard(s, card);
    const std::string shown = tessaly::TrimRight(c.company.substr(0, 30));
    EXPECT_EQ(s.screen.RowText(17).substr(c.column - 1, shown.size() + 1), shown + " ")
        << c.company;
    EXPECT_EQ(door.ScreenCell(17, c.column - 1).ch, ' ');
  }
}

// A caller without ANSI gets no frame or shadow, which would run into a
// staircase: each text whole on its own line, in the layout's order.
TEST_F(LayoutsTest, APlainCallerGetsTheTextsAsLinesInTheLayoutsOrder) {
  s.caller.AnsiMode = 0;
  const struct {
    int type;
    int last_row;  // of the last text on the sysop's screen
    std::string sent;
  } cases[] = {
      {1, 18,
       kName + "\r\n" + kTitle + "\r\n" + kCompany + "\r\n" + kSlogan + "\r\n" + kStreet + "\r\n" +
           kCity + "\r\n" + kPhone + "\r\n" + kFax + "\r\n"},
      {2, 17,
       kName + "\r\n" + kTitle + "\r\n" + kCompany + "\r\n" + kPhone + "\r\n" + kFax + "\r\n" +
           kStreet + "\r\n" + kCity + "\r\n" + kSlogan + "\r\n"},
      {3, 16,
       kSlogan + "\r\n" + kName + "\r\n" + kTitle + "\r\n" + kStreet + "\r\n" + kCity + "\r\n" +
           kPhone + "\r\n" + kFax + "\r\n" + kCompany + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("layout " + std::to_string(c.type));
    tessaly::ClearScreen(s, 0);
    door.comm.TakeSent();
    CardRecord card = MakeCard(kName);
    card.CardType = static_cast<std::int16_t>(c.type);
    DrawCard(s, card);
    EXPECT_EQ(door.comm.TakeSent(), c.sent);
    // The sysop's screen still shows the card laid out, and the door's cursor follows it.
    EXPECT_EQ(door.ScreenCell(5, 2).ch, 0xDA);
    EXPECT_EQ(door.ScreenCell(20, 79).ch, 0xD9);
    EXPECT_THAT(s.screen.RowText(7), HasSubstr(c.type == 3 ? kSlogan : kName));
    EXPECT_EQ(s.display.CursorRow, c.last_row);
  }
}

TEST_F(LayoutsTest, APlainCallersLinesLeaveOutEmptyTextsAndTrailingBlanks) {
  s.caller.AnsiMode = 0;
  CardRecord card = MakeCard("  ann  ");
  card.Title = "";
  card.Slogan = "   ";
  card.Company = "^Acme^ Widgets";
  card.Fax = "";
  card.CardType = 1;
  DrawCard(s, card);
  EXPECT_EQ(door.comm.sent(), "  Ann\r\n" + std::string("Acme Widgets\r\n") + kStreet + "\r\n" +
                                  kCity + "\r\n" + kPhone + "\r\nFax   : (   )   -\r\n");
}

TEST_F(LayoutsTest, MarkupInAFieldColoursItAndCountsInTheZone) {
  CardRecord card = MakeCard("Ann ^Bold^");  // 10 characters, 8 of them visible
  DrawCard(s, card);
  // Zone (4, 30) with L = 10: column 4 + 10 = 14; the span is light red.
  EXPECT_EQ(s.screen.RowText(7).substr(13, 8), "Ann Bold");
  EXPECT_EQ(door.ScreenCell(7, 18).attr, MakeAttribute(12, 1));
}

}  // namespace
}  // namespace nexal
