/*
 * Checks how a saved card reaches the exchange files. The binary record is appended to card.tmp
 * when a command-line word contains PHASE1. A text packet is written when a word contains PHASE3,
 * and the packet is named from the door's clock. Card builds one fixed record and PacketOf builds
 * the packet text expected for it, so each test compares whole files byte for byte against the
 * simulated file store of TestDoor.
 */
#include "nexal/cards/exchange/exchange_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexal/cards/store/card_file.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/processes/command_line.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;

// Every field but the name is fixed, so the expected record and packet depend on the name alone.
CardRecord Card(const std::string& name) {
  CardRecord card;
  card.BorderColor = 9;
  card.BackColor = 0;
  card.ForeColor = 14;
  card.CardType = 2;
  card.Name = name;
  card.Title = "Sysop";
  card.Street = "1 Main St";
  card.CityStateZip = "Anytown";
  card.Phone = "5551234567";
  card.Fax = "5557654321";
  card.Company = "Nexal";
  card.Slogan = "Cards for all";
  card.Attachment = "NONE";
  card.EnteredOn = 2449719;
  return card;
}

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// The packet text of Card(name), line ends included.
std::string PacketOf(const std::string& name) {
  // Numbers keep a blank where a minus sign would go, as in "+ 9" against "+-1". Texts are
  // blank-filled to their field width: name 30, title 30, street 40, city 40, company 30, slogan
  // 70, attachment 12, while the ten-digit phone and fax are already full. The name must be at
  // most 30 characters.
  const std::vector<std::string> lines = {
      "+ 9",
      "+ 0",
      "+ 14",
      "+ 2",
      "+" + name + Blanks(30 - name.size()),
      "+Sysop" + Blanks(25),
      "+1 Main St" + Blanks(31),
      "+Anytown" + Blanks(33),
      "+5551234567",
      "+5557654321",
      "+Nexal" + Blanks(25),
      "+Cards for all" + Blanks(57),
      "+NONE        ",
      "+ 2449719",
  };
  std::string text;
  // Every line, the last one included, ends in CR LF.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ExchangeFilesTest : public ::testing::Test {
 protected:
  TestDoor door;  // 12-10-1996 10:05:00: packets are 10050012.CMP
  tessaly::Session& s = door.session;

  // WriteExchangeFiles reads its words from the session's start command, so each test sets it
  // before writing.
  void CommandLine(std::vector<std::string> words) {
    s.start.Command = tessaly::CommandLine(words);
  }
};

// PHASE3 alone gives the packet and no card.tmp.
TEST_F(ExchangeFilesTest, PacketLinesByteForByte) {
  CommandLine({"door.cfg", "PHASE3"});
  WriteExchangeFiles(s, Card("Jane Roe"));
  EXPECT_EQ(door.files.FileBytes("10050012.CMP"), PacketOf("Jane Roe"));
  EXPECT_FALSE(door.files.Exists("card.tmp"));
}

// The sign takes the blank's place, and a twelve-character attachment needs no filling.
TEST_F(ExchangeFilesTest, NegativeNumbersAndAnAttachment) {
  CardRecord card = Card("X");
  card.BorderColor = -1;
  card.Attachment = "14050906.CCC";
  const std::vector<std::string> lines = ExchangePacketLines(card);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "+-1");
  EXPECT_EQ(lines[12], "+14050906.CCC");
}

// The name changes with the second: after 999 ms the second card is appended to 10050012.CMP, and
// one more millisecond moves the third card to 10050112.CMP. Lower case matches too.
TEST_F(ExchangeFilesTest, CardsSavedInTheSameSecondShareAPacket) {
  CommandLine({"door.cfg", "phase3"});
  WriteExchangeFiles(s, Card("First"));
  door.clock.Advance(999);
  WriteExchangeFiles(s, Card("Second"));
  door.clock.Advance(1);
  WriteExchangeFiles(s, Card("Third"));
  EXPECT_EQ(door.files.FileBytes("10050012.CMP"), PacketOf("First") + PacketOf("Second"));
  EXPECT_EQ(door.files.FileBytes("10050112.CMP"), PacketOf("Third"));
}

// The record is appended after the bytes already in card.tmp, and no packet appears.
TEST_F(ExchangeFilesTest, Phase1AppendsToCardTmp) {
  door.files.SetFile("card.tmp", EncodeCardRecord(Card("Earlier")));
  CommandLine({"door.cfg", "PHASE1"});
  WriteExchangeFiles(s, Card("Jane Roe"));
  EXPECT_EQ(door.files.FileBytes("card.tmp"),
            EncodeCardRecord(Card("Earlier")) + EncodeCardRecord(Card("Jane Roe")));
  EXPECT_EQ(door.files.Names(), std::vector<std::string>{"card.tmp"});
}

// A word only has to contain PHASE1 or PHASE3 somewhere, so one argument can ask for both files.
TEST_F(ExchangeFilesTest, WordsCountAnywhereEvenInsideLongerWords) {
  CommandLine({"door.cfg", "/XPHASE1PHASE3Y"});
  WriteExchangeFiles(s, Card("Jane Roe"));
  EXPECT_TRUE(door.files.Exists("card.tmp"));
  EXPECT_TRUE(door.files.Exists("10050012.CMP"));
}

TEST_F(ExchangeFilesTest, NothingWithoutTheWords) {
  CommandLine({"door.cfg", "LOCAL"});
  WriteExchangeFiles(s, Card("Jane Roe"));
  EXPECT_TRUE(door.files.Names().empty());
}

TEST_F(ExchangeFilesTest, CardTmpIsWrittenBeforeThePacket) {
  // A folder where the packet should go makes the packet fail: card.tmp is already written.
  door.files.SetFile("10050012.CMP/blocker", "");
  // PHASE3 comes first on the line, yet card.tmp is still written before the failing packet, and
  // the exception reaches the caller.
  CommandLine({"door.cfg", "PHASE3", "PHASE1"});
  EXPECT_ANY_THROW(WriteExchangeFiles(s, Card("Jane Roe")));
  EXPECT_EQ(door.files.FileBytes("card.tmp"), EncodeCardRecord(Card("Jane Roe")));
}

}  // namespace
}  // namespace nexal
