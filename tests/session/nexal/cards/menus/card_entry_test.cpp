/*
 * Drives EnterCard through its whole dialogue. The caller sees the layout screen and picks a type
 * from 1 to 6, then answers eight text prompts, three colour tables and an upload question, sees a
 * preview and answers the save question. The saved record is appended to card.dat, and the
 * exchange files are written too when the command line asks for them. Enter queues the caller's
 * keys ten seconds apart and runs the dialogue to its end. Answers places the seven typed texts
 * and the slogan between the keys that come before and after them, and ExpectedCard is the record
 * those texts give after proper casing and blank filling.
 */
#include "nexal/cards/menus/card_entry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nexal/cards/exchange/exchange_files.hpp"
#include "nexal/cards/store/attachment_name.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"
#include "tessaly/platform/processes/command_line.hpp"

namespace nexal {
namespace {

using tessaly::FixedField;
using tessaly::MakeAttribute;
using tessaly::testing::TestDoor;
using testing::CardBytes;
using ::testing::HasSubstr;
using testing::kTestDay;
using testing::MakeCard;
using ::testing::Not;
using testing::Occurrences;
using testing::PrepareCaller;
using testing::Visible;

// These prompts are counted to see how often each question was asked again.
constexpr const char* kTypePrompt = "Enter Business Card Type (1-6) : ";
constexpr const char* kForePrompt = " Please Enter the Color # for your Cards ForeGround Color : ";
constexpr const char* kBackPrompt = " Please Enter Background Color for your Card : ";
constexpr const char* kBorderPrompt = " Please Enter the Color # for your Card Border : ";

class CardEntryTest : public ::testing::Test {
 protected:
  // 2.ans and 2.asc hold the layout screen with and without ANSI, and the markers tell which one
  // was sent.
  CardEntryTest() {
    PrepareCaller(door);
    door.files.SetFile("2.ans", "<the six layouts>");
    door.files.SetFile("2.asc", "<the six layouts, plain>");
  }

  // Enters a card: the layout, the eight texts, the colours, the upload
  // answer and the save answer, each as the caller types it.
  void Enter(const std::vector<std::string>& keys) {
    // Ten seconds apart: the door waits at each prompt before the next key
    // arrives, so nothing that merely peeks at the line (a display file) takes it.
    tessaly::Millis at = door.clock.Ticks();
    for (const std::string& key : keys) door.comm.Receive(key, at += 10'000);
    ASSERT_EQ(door.RunUntilEnd([&] { EnterCard(s, cards); }), std::nullopt);
  }
  std::string Seen() const { return Visible(door.comm.sent()); }
  std::string CardFile() const { return door.files.FileBytes("card.dat").value_or("<none>"); }

  TestDoor door;
  tessaly::Session& s = door.session;
  CardState cards;
};

// The answers of a card in layout 3: texts typed in any case, a phone number
// of the full ten characters (complete without Enter), a short fax number.
const std::vector<std::string> kTypedTexts = {
    "jOHN smith iii\r", "chief EXECUTIVE\r", "12 main st.\r", "SPRINGFIELD il 62701\r",
    "5551234567",       "555765\r",          "acme WIDGETS\r"};

std::vector<std::string> Answers(std::vector<std::string> before_texts,
                                 std::vector<std::string> after_texts) {
  // Before the texts come the Enter for the layout pause and the type. After the slogan come the
  // foreground, background and border colours, the upload answer and the save answer.
  std::vector<std::string> keys = std::move(before_texts);
  keys.insert(keys.end(), kTypedTexts.begin(), kTypedTexts.end());
  keys.push_back("we make it WORK\r");
  keys.insert(keys.end(), after_texts.begin(), after_texts.end());
  return keys;
}

// The card those answers make once the preview has put its texts in proper case.
CardRecord ExpectedCard() {
  CardRecord card;
  card.CardType = 3;
  card.Name = FixedField("John Smith Iii", kNameWidth);  // a blank-filled field: no numeral rule
  card.Title = FixedField("Chief Executive", kTitleWidth);
  card.Street = FixedField("12 Main St.", kStreetWidth);
  card.CityStateZip = FixedField("Springfield Il 62701", kCityStateZipWidth);
  card.Phone = "5551234567";
  // The six-digit fax is blank-filled, while the ten-digit phone already fills its field.
  card.Fax = FixedField("555765", kFaxWidth);
  card.Company = FixedField("Acme Widgets", kCompanyWidth);
  card.Slogan = FixedField("We Make It Work", kSloganWidth);
  card.ForeColor = 14;
  card.BackColor = 1;
  card.BorderColor = 11;
  card.Attachment = FixedField("NONE", kAttachmentWidth);
  card.EnteredOn = kTestDay;
  return card;
}

TEST_F(CardEntryTest, TheSavedCardIsAppendedWithEveryFieldAsPreviewed) {
  const std::vector<CardRecord> before = {MakeCard("Card 1"), MakeCard("Card 2")};
  door.files.SetFile("card.dat", CardBytes(before));

  Enter(Answers({"\r", "3"}, {"14", "1", "11", "n", "y"}));

  const std::string stored = CardFile();
  // The new record follows the two records already in the file.
  ASSERT_EQ(stored.size(), 3 * kCardRecordLength);
  EXPECT_EQ(stored.substr(0, 2 * kCardRecordLength), CardBytes(before));
  const std::string record = stored.substr(2 * kCardRecordLength);
  EXPECT_EQ(record, EncodeCardRecord(ExpectedCard()));
  // The bytes themselves: colours and layout, two texts, the attachment, the day.
  EXPECT_EQ(record.substr(0, 8), std::string("\x0b\0\x01\0\x0e\0\x03\0", 8));
  EXPECT_EQ(record.substr(8, 30), "John Smith Iii                ");
  EXPECT_EQ(record.substr(148, 20), "5551234567555765    ");
  EXPECT_EQ(record.substr(268, 12), "NONE        ");
  EXPECT_EQ(DecodeCardRecord(record).EnteredOn, kTestDay);
  // The state keeps the same card that was stored.
  EXPECT_EQ(cards.Card, ExpectedCard());

  // The preview stood above the save question, centred on row 22 from column 33.
  EXPECT_EQ(door.ScreenRow(22), std::string(32, ' ') + "Save: [Y/N] : y");
  // Column 33 starts the centred question in cyan, and the Y inside its brackets is light red.
  EXPECT_EQ(door.ScreenCell(22, 33).attr, MakeAttribute(3, 0));
  EXPECT_EQ(door.ScreenCell(22, 40).attr, MakeAttribute(12, 0));  // "Y" of the markup
  EXPECT_THAT(door.ScreenRow(9), HasSubstr("John Smith Iii"));
  // Nothing goes to the exchange files without the command-line words.
  EXPECT_EQ(door.files.FileBytes("card.tmp"), std::nullopt);
}

TEST_F(CardEntryTest, TheDialogueInOrder) {
  // Border "9" needs Enter because a second digit could follow, while "15" and the one-key
  // background "0" need none.
  Enter(Answers({"\r", "1"}, {"15", "0", "9\r", "N", "Y"}));
  const std::string seen = Seen();
  const std::vector<std::string> in_order = {
      " The following type of Business Card type are available:\r\n",
      " Press (ENTER) to Continue ",
      "<the six layouts>",
      kTypePrompt,
      "Enter Your Name [30 Characters Max] : jOHN smith iii\r\n\r\n",
      "Enter Your Title [30 Characters Max] : chief EXECUTIVE\r\n",
      "Street Address [40 Characters Max]: 12 main st.\r\n",
      "City/State/Zip [40 Characters Max]: SPRINGFIELD il 62701\r\n",
      " Enter Your Phone # [10 Characters Max] : 5551234567\r\n",
      " Enter Your Fax # [10 Characters Max] : 555765\r\n",
      " Enter Company Name [30 Characters Max] : acme WIDGETS\r\n",
      " Enter a 'Slogon' or Description to put on your card [70 Characters Max] : \r\n"
      "we make it WORK\r\n",
      "                             C O L O R  T A B L E\r\n"
      "                            ======================\r\n"
      "COLOR # - NAME\r\n" +
          std::string(69, '-') +
          "\r\n"
          " 0 - BLACK\r\n 1 - BLUE\r\n 2 - GREEN \r\n 3 - CYAN\r\n 4 - RED\r\n"
          " 5 - MAGENTA\r\n 6 - YELLOW \r\n 7 - WHITE\r\n 8 - GRAY\r\n 9 - LBLUE\r\n"
          " 10 - LGREEN\r\n 11 - LCYAN\r\n 12 - LRED\r\n 13 - LMAGENTA\r\n 14 - LYELLOW\r\n"
          " 15 - LWHITE\r\n\r\n" +
          kForePrompt + "15\r\n",
      " 7 - WHITE\r\n\r\n" + std::string(kBackPrompt) + "0\r\n",
      " 15 - LWHITE\r\n\r\n" + std::string(kBorderPrompt) + "9\r\n",
      "Would you like to upload an Ascii/Ansi Display file for your Card [Y/N] N\r\n",
      "Save: [Y/N] : Y\r\n",
  };
  // Each part must be found after the end of the previous one, so the checks cover order as well
  // as presence.
  std::size_t at = 0;
  for (const std::string& part : in_order) {
    const std::size_t found = seen.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << part;
    at = found + part.size();
  }
  // The text prompts stand on the grey middle bar; the slogan's at the top in green.
  EXPECT_THAT(door.comm.sent(),
              HasSubstr("\x1b[2;2f\x1b[0;30;47m Enter Company Name [\x1b[0m\x1b[1;31;47m30 "
                        "Characters Max\x1b[0m\x1b[0;30;47m] : \x1b[0m"));
  // The bars are whole rows of 80 '\xdb' bytes, and the test without ANSI checks that none are
  // sent.
  EXPECT_THAT(door.comm.sent(), HasSubstr(std::string(80, '\xdb')));
  // The background table offers 0-7 only.
  EXPECT_EQ(Occurrences(seen, " 7 - WHITE\r\n 8 - GRAY"), 2u);
  EXPECT_EQ(Occurrences(seen, " 7 - WHITE\r\n\r\n" + std::string(kBackPrompt)), 1u);
}

TEST_F(CardEntryTest, AnInvalidTypeOrColourIsAskedAgain) {
  // Types 0, 7 and "x" bring the whole first step back: message, pause, layouts.
  // Colours 16, 8 and 99 are refused; "x" counts as 0 (black), which is fine.
  Enter(Answers({"\r", "0", "\r", "7", "\r", "x", "\r", "6"},
                {"16", "15", "8", "7", "99", "x\r", "n", "y"}));
  const std::string seen = Seen();
  // Four layout screens: three refused types and the accepted 6. Six tables: each colour is asked
  // twice, once refused and once accepted.
  EXPECT_EQ(Occurrences(seen, " The following type of Business Card type are available:"), 4u);
  EXPECT_EQ(Occurrences(seen, "<the six layouts>"), 4u);
  EXPECT_EQ(Occurrences(seen, kTypePrompt), 4u);
  EXPECT_EQ(Occurrences(seen, "COLOR # - NAME"), 6u);
  EXPECT_EQ(Occurrences(seen, kForePrompt), 2u);
  EXPECT_EQ(Occurrences(seen, kBackPrompt), 2u);
  EXPECT_EQ(Occurrences(seen, kBorderPrompt), 2u);

  const std::string stored = CardFile();
  ASSERT_EQ(stored.size(), kCardRecordLength);
  const CardRecord card = DecodeCardRecord(stored);
  EXPECT_EQ(card.CardType, 6);
  EXPECT_EQ(card.ForeColor, 15);
  EXPECT_EQ(card.BackColor, 7);
  EXPECT_EQ(card.BorderColor, 0);
}

TEST_F(CardEntryTest, ATimeOutIsStoredAsTyped) {
  // The caller says nothing for three minutes at the title prompt.
  tessaly::Millis at = door.clock.Ticks();
  // The title key is never sent: after the name, the queue skips 200 s plus 10 s and resumes with
  // the street.
  for (const char* key : {"\r", "3", "jOHN smith iii\r"}) door.comm.Receive(key, at += 10'000);
  at += 200'000;
  for (std::size_t i = 2; i < kTypedTexts.size(); ++i)
    door.comm.Receive(kTypedTexts[i], at += 10'000);
  for (const char* key : {"we make it WORK\r", "14", "1", "11", "n", "y"}) {
    door.comm.Receive(key, at += 10'000);
  }
  ASSERT_EQ(door.RunUntilEnd([&] { EnterCard(s, cards); }), std::nullopt);
  CardRecord expected = ExpectedCard();
  // The title prompt that timed out gives "-1", which is stored blank-filled; every other field is
  // as usual.
  expected.Title = FixedField("-1", kTitleWidth);
  EXPECT_EQ(CardFile(), EncodeCardRecord(expected));
}

TEST_F(CardEntryTest, NotSavedWithN) {
  door.files.SetFile("card.dat", CardBytes({MakeCard("Card 1")}));
  s.start.Command = tessaly::CommandLine({"door.cfg", "PHASE1", "PHASE3"});
  // With n at the save question, card.dat keeps its one card and no exchange file appears, even
  // though both words are given. Only the fixture's files remain.
  Enter(Answers({"\r", "2"}, {"1\r", "2", "3\r", "n", "n"}));
  EXPECT_EQ(CardFile(), CardBytes({MakeCard("Card 1")}));
  EXPECT_EQ(door.files.FileBytes("card.tmp"), std::nullopt);
  EXPECT_EQ(door.files.Names(), (std::vector<std::string>{"2.ans", "2.asc", "card.dat"}));
}

TEST_F(CardEntryTest, AnythingButNSaves) {
  // Only n refuses: y, Enter and q all save. card.dat is emptied on each pass, so one record means
  // one save.
  for (const char* answer : {"y", "\r", "q"}) {
    SCOPED_TRACE(answer);
    door.files.SetFile("card.dat", "");
    Enter(Answers({"\r", "2"}, {"1\r", "2", "3\r", "n", answer}));
    EXPECT_EQ(CardFile().size(), kCardRecordLength);
  }
}

TEST_F(CardEntryTest, PhaseWordsAlsoWriteTheExchangeFiles) {
  // The slash before PHASE1 does not stop the match.
  s.start.Command = tessaly::CommandLine({"door.cfg", "/PHASE1", "PHASE3"});
  Enter(Answers({"\r", "3"}, {"14", "1", "11", "n", "y"}));

  const std::string record = EncodeCardRecord(ExpectedCard());
  EXPECT_EQ(CardFile(), record);
  // card.dat was empty, so card.tmp holds the same single record.
  EXPECT_EQ(door.files.FileBytes("card.tmp"), record);
  // The packet is named from the clock when the card is saved: that is now.
  const std::string packet = tessaly::ClockFileName(door.clock.Now(), ".CMP");
  ASSERT_EQ(packet.size(), 12u);
  EXPECT_EQ(door.files.FileBytes(packet),
            tessaly::JoinTextLines(ExchangePacketLines(ExpectedCard())));
  EXPECT_THAT(door.files.FileBytes(packet).value_or(""),
              HasSubstr("+ 11\r\n+ 1\r\n+ 14\r\n+ 3\r\n+John Smith Iii"));
  EXPECT_THAT(door.files.FileBytes(packet).value_or(""),
              HasSubstr("+NONE        \r\n+ 2450428\r\n"));
}

TEST_F(CardEntryTest, AnUploadedFileIsAttached) {
  door.files.SetFile("zup.bat", "#!/bin/sh\n");
  std::string uploaded;
  // The fake transfer creates the file named in the script's second argument, as a real upload
  // would.
  door.processes.OnRun([&](const tessaly::ProgramRun& run) {
    uploaded = run.args.at(1);
    door.files.SetFile(uploaded, "<the caller's screen>");
  });
  Enter(Answers({"\r", "3"}, {"14", "1", "11", "y", "z\r", "y"}));

  ASSERT_EQ(door.processes.Runs().size(), 1u);
  EXPECT_EQ(door.processes.Runs()[0].program, "./zup.bat");
  // The name has twelve characters: .CCC after eight characters, with the month in characters 7
  // and 8.
  ASSERT_EQ(uploaded.size(), 12u);
  EXPECT_EQ(uploaded.substr(8), ".CCC");
  EXPECT_EQ(uploaded.substr(6, 2), "12");  // the month
  CardRecord expected = ExpectedCard();
  expected.Attachment = uploaded;
  EXPECT_EQ(CardFile(), EncodeCardRecord(expected));
}

// An upload that brings no file says so over the preview; the save is as ever.
TEST_F(CardEntryTest, AnUploadThatBringsNothingSaysSoBeforeSave) {
  const std::string kNothing = "No file was received; the card is saved without an attachment.";
  const struct {
    const char* name;
    const char* protocol_reply;
    bool file_arrives;
  } cases[] = {
      {"the transfer failed", "z\r", false},
      {"the caller aborted", "a\r", false},
      {"the file arrived", "z\r", true},
  };
  door.files.SetFile("zup.bat", "#!/bin/sh\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // card.dat is removed on each pass so that CardFile holds only this pass's card.
    if (door.files.Exists("card.dat")) door.files.Remove("card.dat");
    door.comm.TakeSent();
    // Only the last case creates the file; the two without a file must lead to the message.
    door.processes.OnRun([&](const tessaly::ProgramRun& run) {
      if (c.file_arrives) door.files.SetFile(run.args.at(1), "<the caller's screen>");
    });
    Enter(Answers({"\r", "3"}, {"14", "1", "11", "y", c.protocol_reply, "y"}));
    const std::string& sent = door.comm.sent();
    if (c.file_arrives) {
      EXPECT_THAT(sent, Not(HasSubstr(kNothing)));
      continue;
    }
    // On the preview's screen, above the card and before the question.
    EXPECT_THAT(sent, HasSubstr("\x1b[2;9f\x1b[1;31;40m" + kNothing));
    // The message comes after the last screen clear, so it belongs to the preview, and before the
    // save question.
    EXPECT_LT(sent.rfind("\x1b[2J"), sent.find(kNothing));
    EXPECT_LT(sent.find(kNothing), sent.find("Save: ["));
    EXPECT_EQ(door.ScreenRow(2), std::string(8, ' ') + kNothing);
    // Without a file, the card keeps NONE and is saved as usual.
    EXPECT_EQ(CardFile(), EncodeCardRecord(ExpectedCard()));
  }
}

TEST_F(CardEntryTest, WithoutAnsiNoBarsAndThePlainLayouts) {
  // Without ANSI the plain 2.asc layouts are sent, with no escape sequences and no bars, yet the
  // stored record is unchanged.
  s.caller.AnsiMode = 0;
  Enter(Answers({"\r", "3"}, {"14", "1", "11", "n", "y"}));
  EXPECT_THAT(Seen(), HasSubstr("<the six layouts, plain>"));
  EXPECT_THAT(Seen(), Not(HasSubstr("<the six layouts>")));
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("\xdb")));
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("\x1b[")));
  EXPECT_EQ(CardFile(), EncodeCardRecord(ExpectedCard()));
}

}  // namespace
}  // namespace nexal
