/*
 * Exercises BrowseCards, which walks card.dat from a record number the caller picks, and
 * ListNewCards, which shows the cards that are new since the caller's last visit. Both run inside
 * TestDoor: keys are queued with Type, the activity runs until it returns or stops at a prompt,
 * and the tests read the sent bytes, the modelled screen's rows and colour attributes, the file
 * store and the programs started. CardActivityTest backs both suites. It seeds card.dat through
 * CardBytes, and a single fixture instance keeps its files between runs, so a second run within
 * one test sees what the first left behind, such as card.idx.
 */
#include "nexal/cards/menus/browse.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace nexal {
namespace {

using tessaly::MakeAttribute;
using tessaly::Millis;
using tessaly::testing::TestDoor;
using testing::CardBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kTestDay;
using testing::MakeCard;
using ::testing::Not;
using testing::NumbersAfter;
using testing::PrepareCaller;
using testing::Type;
using testing::Visible;

class CardActivityTest : public ::testing::Test {
 protected:
  // PrepareCaller readies the caller before any test body runs.
  CardActivityTest() { PrepareCaller(door); }

  void SetCards(const std::vector<CardRecord>& list) {
    door.files.SetFile("card.dat", CardBytes(list));
  }
  // Cards named "Card 1" ... "Card n", entered on the test day.
  void SetNumberedCards(int n) {
    std::vector<CardRecord> list;
    for (int i = 1; i <= n; ++i) list.push_back(MakeCard("Card " + std::to_string(i)));
    SetCards(list);
  }
  // Runs the activity; true when it came back (to the main menu).
  template <typename Activity>
  bool Run(Activity activity) {
    // RunUntilEnd gives no value when the activity returned normally, so a value means the run
    // ended some other way.
    return !door.RunUntilEnd([&] { activity(s, cards); }).has_value();
  }
  template <typename Activity>
  bool RunToPrompt(Activity activity, Millis last_key) {
    // Stops once the door waits for a key after last_key, the time returned by Type, so the screen
    // can be read in the middle of the view.
    return testing::RunUntilWaiting(door, last_key, [&] { activity(s, cards); });
  }
  std::string Seen() const { return Visible(door.comm.sent()); }

  TestDoor door;
  tessaly::Session& s = door.session;
  CardState cards;
};

using BrowseCardsTest = CardActivityTest;
using ListNewCardsTest = CardActivityTest;

TEST_F(BrowseCardsTest, NoSuchRecordForNumbersOutsideTheFileAndLetters) {
  // Each reply is outside 1 to 3 or is not a number, including one far beyond the file. It gets NO
  // SUCH RECORD in light red on row 2, no card is drawn, and the final Enter leaves the activity.
  for (const char* reply : {"0", "-3", "abc", "4", "99999999"}) {
    SCOPED_TRACE(reply);
    SetNumberedCards(3);
    door.comm.TakeSent();
    Type(door, {std::string(reply) + "\r", "\r"});
    ASSERT_TRUE(Run(BrowseCards));
    EXPECT_EQ(door.ScreenRow(1), "Data Records Range from 1 to  3. Enter Record Number to Start: " +
                                     std::string(reply));
    EXPECT_EQ(door.ScreenRow(2), "NO SUCH RECORD!");
    EXPECT_EQ(door.ScreenCell(2, 1).attr, MakeAttribute(12, 0));
    EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[2;1f\x1b[1;31;40mNO SUCH RECORD!\x1b[0m\r\n"));
    EXPECT_THAT(Seen(), Not(HasSubstr("Business Card")));
  }
}

// The number is read with rounding: a half goes to the even record, so 2.5 gives 2 and 3.5 gives
// 4. A leading blank is skipped and trailing letters are ignored, so "1x" gives 1.
TEST_F(BrowseCardsTest, AHalfGoesToTheEvenRecord) {
  const struct {
    const char* reply;
    int card;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {" 5", 5}, {"1x", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    SetNumberedCards(12);
    door.comm.TakeSent();
    Type(door, {std::string(c.reply) + "\r", "q"});
    ASSERT_TRUE(Run(BrowseCards));
    EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(c.card));
  }
}

TEST_F(BrowseCardsTest, TheRecordViewOfCard5Of12) {
  std::vector<CardRecord> list;
  for (int i = 1; i <= 12; ++i) list.push_back(MakeCard("Card " + std::to_string(i)));
  // Only card 5 has an attachment in the upload form, so only its view carries the Extended
  // Information line.
  list[4].Attachment = "14050906.CCC";
  SetCards(list);
  ASSERT_TRUE(RunToPrompt(BrowseCards, Type(door, {"5\r"})));
  // The record number and count are right-aligned in fields two and three wide, and the date parts
  // are padded the same way.
  EXPECT_EQ(door.ScreenRow(1), "| Business Card #  5 of  12 Entered On  12/ 10/ 1996");
  EXPECT_EQ(door.ScreenCell(1, 1).attr, MakeAttribute(7, 0));
  EXPECT_EQ(door.ScreenCell(1, 19).attr, MakeAttribute(12, 0));  // " 5"
  EXPECT_EQ(door.ScreenCell(1, 40).attr, MakeAttribute(10, 0));  // " 12" of the date
  EXPECT_EQ(door.ScreenCell(1, 43).attr, MakeAttribute(7, 0));   // "/"
  EXPECT_EQ(door.ScreenRow(2), "*There is Extended Information Available for Download.");
  EXPECT_EQ(door.ScreenCell(2, 1).attr, MakeAttribute(14, 0));
  EXPECT_EQ(door.ScreenRow(7).substr(15, 6), "Card 5");  // zone (4, 30): column 16
  // The Q after the card view is never typed, so RunToPrompt leaves the view on screen.
  EXPECT_EQ(door.ScreenRow(23), "                  [P]revious [N]ext [D]ownload or [Q]uit :");
  EXPECT_EQ(door.ScreenCell(23, 20).attr, MakeAttribute(11, 0));  // "P"
  EXPECT_EQ(door.ScreenCell(23, 19).attr, MakeAttribute(3, 0));   // "["
  EXPECT_THAT(door.comm.sent(),
              HasSubstr("\x1b[23;3f\x1b[0;36;40m                [\x1b[0m\x1b[1;36;40mP"));
}

TEST_F(BrowseCardsTest, PreviousNextDownloadAndTheEnd) {
  std::vector<CardRecord> list = {MakeCard("Card 1"), MakeCard("Card 2"), MakeCard("Card 3")};
  list[1].Attachment = "14050906.CCC";
  SetCards(list);
  door.files.SetFile("xdown.bat", "#!/bin/sh\n");

  // P on card 1 stays there; D on a card without attachment does nothing;
  // D on card 2 downloads it and shows it again; N past the last card ends.
  Type(door, {"1\r", "p", "d", "n", "D", "x\r", "N", "n", "\r"});
  ASSERT_TRUE(Run(BrowseCards));

  EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(1, 1, 1, 2, 2, 3));
  ASSERT_EQ(door.processes.Runs().size(), 1u);
  EXPECT_EQ(door.processes.Runs()[0].program, "./xdown.bat");
  // The program gets "1" and then the attachment name, as the script's arguments.
  EXPECT_EQ(door.processes.Runs()[0].args, (std::vector<std::string>{"1", "14050906.CCC"}));
  // The line appears on both views of card 2, before and after the download.
  EXPECT_EQ(testing::Occurrences(Seen(), "*There is Extended Information"), 2u);
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[1;33;40mDownload File Attach:  2.CRD\x1b[0m\r\n"));
  EXPECT_EQ(door.ScreenRow(1), "End of Records.");
  EXPECT_EQ(door.ScreenCell(1, 1).attr, MakeAttribute(12, 0));
}

TEST_F(BrowseCardsTest, NoRecords) {
  // With no card.dat, a single Enter leaves after the No Records message.
  Type(door, {"\r"});
  ASSERT_TRUE(Run(BrowseCards));
  EXPECT_EQ(door.ScreenRow(1), "No Records.");
  EXPECT_EQ(door.files.FileBytes("card.dat"), "");  // created empty
}

TEST_F(BrowseCardsTest, OnlyANameOfTheUploadFormIsAnAttachment) {
  // Each name here fails the upload form of eight characters plus .CCC, including one character
  // short or the wrong extension. Several are made to exist, yet none is offered or downloaded.
  for (const char* path : {"/etc/passwd", "../x", "NONE", "door.cfg", "TESSALY.ERR", "DOOR.SYS",
                           "1.ans", "xdown.bat", "card.dat", "1405090.CCC", "14050906.CMP"}) {
    SCOPED_TRACE(path);
    std::vector<CardRecord> list = {MakeCard("Card 1")};
    list[0].Attachment = path;
    SetCards(list);
    door.files.SetFile("xdown.bat", "#!/bin/sh\n");
    for (const char* there :
         {"door.cfg", "TESSALY.ERR", "DOOR.SYS", "1.ans", "1405090.CCC", "14050906.CMP"}) {
      door.files.SetFile(there, "private");
    }
    door.comm.TakeSent();
    Type(door, {"1\r", "D", "x\r", "Q"});
    ASSERT_TRUE(Run(BrowseCards));
    EXPECT_THAT(door.processes.Runs(), IsEmpty());
    EXPECT_THAT(Seen(), Not(HasSubstr("Extended Information")));
    EXPECT_THAT(Seen(), Not(HasSubstr("Download File Attach")));
  }
}

// The caller has no visit yet, so every card is new whatever its day, and each N steps forward
// until the end.
TEST_F(ListNewCardsTest, AFirstTimeCallerSeesEveryCardThenOnlyTodaysAgain) {
  SetCards({MakeCard("Card 1", "Acme", kTestDay - 10), MakeCard("Card 2", "Acme", kTestDay),
            MakeCard("Card 3", "Acme", kTestDay - 5), MakeCard("Card 4", "Acme", kTestDay)});

  Type(door, {"N", "n", "N", "N", "\r"});
  ASSERT_TRUE(Run(ListNewCards));
  EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(door.ScreenRow(1), "End of Records.");
  // His visit is recorded as today.
  EXPECT_EQ(door.files.FileBytes("card.idx"), EncodeVisitRecord({"ANN CALLER", kTestDay}));

  // Later the same day: the cards entered today, and only those.
  door.comm.TakeSent();
  Type(door, {"N", "N", "\r"});
  ASSERT_TRUE(Run(ListNewCards));
  EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(2, 4));
}

TEST_F(ListNewCardsTest, TheNewCardViewNumbersWithoutBlanks) {
  SetNumberedCards(12);
  // Four N keys move from card 1 to card 5, where the run stops at the prompt.
  ASSERT_TRUE(RunToPrompt(ListNewCards, Type(door, {"N", "N", "N", "N"})));
  // The first two bars are a colour span of nothing.
  EXPECT_EQ(door.ScreenRow(1), "| Business Card # 5 of 12 Entered On  12/ 10/ 1996");
  EXPECT_EQ(door.ScreenCell(1, 19).attr, MakeAttribute(12, 0));  // "5"
  EXPECT_EQ(door.ScreenRow(7).substr(15, 6), "Card 5");          // zone (4, 30): column 16
  EXPECT_EQ(door.ScreenRow(23), "            [P]revious [N]ext [D]ownload Extended Info [Q]uit:");

  // "Q" goes back to the main menu.
  door.waiter.set_limit(2 * 24 * 3600 * 1000LL);
  door.comm.TakeSent();
  // A single q ends after the first card, with no End of Records message.
  Type(door, {"q"});
  ASSERT_TRUE(Run(ListNewCards));
  EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(1));
  EXPECT_THAT(Seen(), Not(HasSubstr("End of Records.")));
}

TEST_F(ListNewCardsTest, DownloadShowsTheAttachedScreenOrSaysThereIsNone) {
  std::vector<CardRecord> list = {MakeCard("Card 1"), MakeCard("Card 2"), MakeCard("Card 3")};
  list[1].Attachment = "14050906.CCC";
  list[2].Attachment = "door.cfg";
  SetCards(list);
  door.files.SetFile("14050906.CCC", "\x1b[2J*** Ann's own screen ***");
  door.files.SetFile("door.cfg", "not to be shown");

  // Trace: D on card 1 prints No Attachment and Enter redraws it; N goes to 2; D sends
  // 14050906.CCC's bytes and redraws 2; P goes to 1; N N reach 3; door.cfg is not in the upload
  // form, so D prints No Attachment again.
  Type(door, {"D", "\r", "N", "D", "P", "N", "N", "D", "\r", "N", "\r"});
  ASSERT_TRUE(Run(ListNewCards));
  // D on card 1: "No Attachment."; D on card 2 sends its screen and shows
  // the card again; P goes back to card 1; "door.cfg" counts as none.
  EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(1, 1, 2, 2, 1, 2, 3, 3));
  EXPECT_EQ(testing::Occurrences(door.comm.sent(), "\x1b[2J*** Ann's own screen ***"), 1u);
  EXPECT_EQ(testing::Occurrences(door.comm.sent(), "\x1b[1;31;40mNo Attachment.\x1b[0m\r\n"), 2u);
  EXPECT_THAT(Seen(), Not(HasSubstr("not to be shown")));
  // Here D shows the file on the line and starts no download program.
  EXPECT_THAT(door.processes.Runs(), IsEmpty());
}

TEST_F(ListNewCardsTest, NoCards) {
  // An empty file still records today's visit in card.idx, as the next check shows.
  Type(door, {"\r"});
  ASSERT_TRUE(Run(ListNewCards));
  EXPECT_EQ(door.ScreenRow(1), "No Cards. Enter a Business Card.");
  EXPECT_EQ(door.ScreenCell(1, 1).attr, MakeAttribute(12, 0));
  EXPECT_EQ(door.files.FileBytes("card.idx"), EncodeVisitRecord({"ANN CALLER", kTestDay}));
}

}  // namespace
}  // namespace nexal
