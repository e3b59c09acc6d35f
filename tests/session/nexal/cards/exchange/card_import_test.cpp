/*
 * Tests ImportCards, which reads exchange packets (14 lines a card) and record files (288 bytes a
 * card) from named files or folders, and appends to card.dat each card not already there. Each
 * file read is moved to an imported/ folder beside it. A file with any failing card goes whole to
 * bad/, and none of its cards are taken. Results go to out per file and as a total, failures go to
 * err, and each run is logged in NEXAL.LOG. The fixture runs on a TestDoor's memory file system
 * and clock, and batch_cards bounds how many cards go in under one lock of card.dat.
 */
#include "nexal/cards/exchange/card_import.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "nexal/cards/exchange/exchange_files.hpp"
#include "nexal/cards/exchange/exchange_reading.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "support/card_session.hpp"
#include "support/case_names.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/platform/processes/command_line.hpp"

namespace nexal {
namespace {

using ::testing::ElementsAre;
using testing::CardBytes;
using testing::MakeCard;
using tessaly::testing::NamedBy;
using tessaly::testing::TestDoor;

// Cards written one after another as the door's packet lines; the first test shows that the door's
// own two-card packet is exactly this.
std::string PacketOf(const std::vector<CardRecord>& cards) {
  std::string bytes;
  for (const CardRecord& card : cards) bytes += tessaly::JoinTextLines(ExchangePacketLines(card));
  return bytes;
}

// The lines of one card's packet, to spoil one of them.
std::vector<std::string> LinesOf(const CardRecord& card) {
  return ExchangePacketLines(card);
}

const CardRecord kAnn = MakeCard("Ann Able");
const CardRecord kBob = MakeCard("Bob Baker", "Baker Bros");
const CardRecord kCay = MakeCard("Cay Cole", "Cole Coal", 2451545);

class CardImportTest : public ::testing::Test {
 protected:
  TestDoor door;  // 12-10-1996 10:05:00
  tessaly::MemoryFileSystem& files = door.files;
  std::ostringstream out;
  std::ostringstream err;

  // Empties both streams first, so each expectation sees only one run's report.
  int Import(const std::vector<std::string>& paths, std::int64_t batch_cards = kImportBatchCards) {
    out.str("");
    err.str("");
    return ImportCards(files, door.clock, paths, out, err, batch_cards);
  }
  // Empty when card.dat does not exist.
  std::string CardDat() const { return files.FileBytes("card.dat").value_or(""); }
};

TEST_F(CardImportTest, WhatTheDoorExportsComesBackIdentically) {
  // Two cards saved in the same second share a packet; PHASE1 writes them to card.tmp too.
  door.session.start.Command = tessaly::CommandLine({"door.cfg", "PHASE1", "PHASE3"});
  WriteExchangeFiles(door.session, kAnn);
  WriteExchangeFiles(door.session, kBob);
  // The door's packet for two cards saved in one second matches PacketOf, so the other tests'
  // packets stand for real ones.
  ASSERT_EQ(files.FileBytes("10050012.CMP"), PacketOf({kAnn, kBob}));

  // Read back field for field, by the reader alone.
  const std::unique_ptr<tessaly::File> packet =
      files.Open("10050012.CMP", tessaly::OpenMode::kRead);
  ExchangeReader reader(*packet, ExchangeKind::kPacket);
  std::vector<CardRecord> read;
  for (CardRecord card; reader.Next(card);) read.push_back(card);
  EXPECT_EQ(reader.Problem(), "");
  EXPECT_EQ(CardBytes(read), CardBytes({kAnn, kBob}));

  files.Rename("10050012.CMP", "in/10050012.CMP");
  files.Rename("card.tmp", "in2/card.tmp");
  EXPECT_EQ(Import({"in/10050012.CMP"}), kImportDone);
  EXPECT_EQ(out.str(),
            "in/10050012.CMP: imported 2, duplicates 0\n"
            "total: files 1, imported 2, duplicates 0, bad 0\n");
  EXPECT_EQ(CardDat(), CardBytes({kAnn, kBob}));

  // The record file holds the same cards: all already there.
  files.Remove("card.dat");
  EXPECT_EQ(Import({"in2/card.tmp"}), kImportDone);
  EXPECT_EQ(out.str(),
            "in2/card.tmp: imported 2, duplicates 0\n"
            "total: files 1, imported 2, duplicates 0, bad 0\n");
  EXPECT_EQ(CardDat(), CardBytes({kAnn, kBob}));
  EXPECT_THAT(files.Names(), ElementsAre("NEXAL.LOG", "card.dat", "in/imported/10050012.CMP",
                                         "in2/imported/card.tmp"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(CardImportTest, AFolderIsTakenInNameOrderAndOtherFilesStay) {
  files.SetFile("inbound/20000012.cmp", PacketOf({kCay}));
  files.SetFile("inbound/10050012.CMP", PacketOf({kAnn}));
  files.SetFile("inbound/card.tmp", CardBytes({kBob}));
  files.SetFile("inbound/10050012.CMP.1", PacketOf({kBob}));  // a mailer's second of that name
  files.SetFile("inbound/0000abcd.pkt", "netmail");
  files.SetFile("inbound/10050012.hr", "a file still arriving");
  EXPECT_EQ(Import({"inbound/"}), kImportDone);
  EXPECT_EQ(out.str(),
            "inbound/10050012.CMP: imported 1, duplicates 0\n"
            "inbound/10050012.CMP.1: imported 1, duplicates 0\n"
            "inbound/20000012.cmp: imported 1, duplicates 0\n"
            "inbound/card.tmp: imported 0, duplicates 1\n"
            "total: files 4, imported 3, duplicates 1, bad 0\n");
  EXPECT_EQ(CardDat(), CardBytes({kAnn, kBob, kCay}));
  EXPECT_THAT(files.Names(),
              ElementsAre("NEXAL.LOG", "card.dat", "inbound/0000abcd.pkt", "inbound/10050012.hr",
                          "inbound/imported/10050012.CMP", "inbound/imported/10050012.CMP.1",
                          "inbound/imported/20000012.cmp", "inbound/imported/card.tmp"));
}

// The same file is imported once and reported under the first spelling met, whether it is reached
// through the folder with or without a slash, through the folder and by name, or under another
// letter case.
TEST_F(CardImportTest, AFileNamedTwiceIsTakenInAndCountedOnce) {
  const struct {
    const char* name;
    std::vector<std::string> paths;
    const char* line;
  } cases[] = {
      {"TheSameFolder", {"inbound", "inbound/"}, "inbound/10050012.CMP"},
      {"TheFolderAndItsFile", {"inbound", "inbound/10050012.CMP"}, "inbound/10050012.CMP"},
      {"AnotherCase", {"inbound/10050012.cmp", "INBOUND/10050012.Cmp"}, "inbound/10050012.cmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.SetFile("card.dat", "");
    files.SetFile("inbound/10050012.CMP", PacketOf({kAnn}));
    EXPECT_EQ(Import(c.paths), kImportDone);
    EXPECT_EQ(out.str(), std::string(c.line) +
                             ": imported 1, duplicates 0\n"
                             "total: files 1, imported 1, duplicates 0, bad 0\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(CardDat(), CardBytes({kAnn}));
    // Removing the moved copy keeps the next case's move from finding the name taken.
    files.Remove("inbound/imported/10050012.CMP");
  }
}

TEST_F(CardImportTest, WithoutAPathTheInboundFolderIsMeant) {
  files.SetFile("inbound/10050012.CMP", PacketOf({kAnn}));
  EXPECT_EQ(Import({}), kImportDone);
  EXPECT_EQ(CardDat(), CardBytes({kAnn}));
}

// Duplicates count against card.dat and within the file: Ann appears twice but goes in once. That
// gives 2 imported and 2 duplicates, with the new cards after Bob in packet order.
TEST_F(CardImportTest, CardsAlreadyThereAreSkippedAndASecondImportAddsNothing) {
  files.SetFile("card.dat", CardBytes({kBob}));
  files.SetFile("in/10050012.CMP", PacketOf({kAnn, kBob, kCay, kAnn}));
  EXPECT_EQ(Import({"in/10050012.CMP"}), kImportDone);
  EXPECT_EQ(out.str(),
            "in/10050012.CMP: imported 2, duplicates 2\n"
            "total: files 1, imported 2, duplicates 2, bad 0\n");
  EXPECT_EQ(CardDat(), CardBytes({kBob, kAnn, kCay}));

  // The same packet again, arrived a second time: nothing is added, and the
  // first copy in imported/ is kept.
  files.SetFile("in/10050012.CMP", PacketOf({kAnn, kBob, kCay, kAnn}));
  EXPECT_EQ(Import({"in"}), kImportDone);
  EXPECT_EQ(out.str(),
            "in/10050012.CMP: imported 0, duplicates 4\n"
            "total: files 1, imported 0, duplicates 4, bad 0\n");
  EXPECT_EQ(CardDat(), CardBytes({kBob, kAnn, kCay}));
  EXPECT_THAT(files.Names(), ElementsAre("NEXAL.LOG", "card.dat", "in/imported/10050012.CMP",
                                         "in/imported/10050012.CMP.1"));
  // Each run adds one line with its totals to NEXAL.LOG.
  EXPECT_THAT(files.FileBytes("NEXAL.LOG").value_or(""),
              ::testing::EndsWith(" IMPORT files=1 imported=0 duplicates=4 bad=0\r\n"));
}

// Any field counts: a date one day later, or the name in capitals, makes a new card.
TEST_F(CardImportTest, ACardThatDiffersInAnyFieldIsNoDuplicate) {
  CardRecord later = kAnn;
  later.EnteredOn += 1;
  CardRecord cased = kAnn;
  cased.Name = "ANN ABLE";
  files.SetFile("card.dat", CardBytes({kAnn}));
  files.SetFile("in/1.CMP", PacketOf({later, cased}));
  EXPECT_EQ(Import({"in"}), kImportDone);
  EXPECT_EQ(CardDat(), CardBytes({kAnn, later, cased}));
}

// card.dat is seen as it is at each lock. At lock 1 Bob goes in. Before lock 2 Cay is already
// saved, so file 2 is a duplicate. Before lock 3 Bob is deleted, so file 3's Bob goes in again and
// its Cay is a duplicate, leaving Ann, Cay, Bob.
TEST_F(CardImportTest, CardsSavedMeanwhileAndADeletionAreSeenBetweenFiles) {
  files.SetFile("card.dat", CardBytes({kAnn}));
  files.SetFile("in/1.CMP", PacketOf({kBob}));
  files.SetFile("in/2.CMP", PacketOf({kCay}));
  files.SetFile("in/3.CMP", PacketOf({kBob, kCay}));
  // Before the second file a caller saves Cay's card; before the third the
  // sysop deletes Bob's card, renaming a fresh card.dat over the old one.
  int locks = 0;
  std::function<void()> next;
  next = [&] {
    ++locks;
    if (locks == 2) files.SetFile("card.dat", CardBytes({kAnn, kBob, kCay}));
    if (locks == 3) {
      files.SetFile("card.$$$", CardBytes({kAnn, kCay}));
      files.Rename("card.$$$", "card.dat");
    }
    // next re-arms itself for the following lock until the third.
    if (locks < 3) files.BeforeNextLock(next);
  };
  files.BeforeNextLock(next);
  // Batches of one card: the lock is let go between files (and between the
  // third file's two cards).
  EXPECT_EQ(Import({"in"}, 1), kImportDone);
  EXPECT_EQ(out.str(),
            "in/1.CMP: imported 1, duplicates 0\n"
            "in/2.CMP: imported 0, duplicates 1\n"
            "in/3.CMP: imported 1, duplicates 1\n"
            "total: files 3, imported 2, duplicates 2, bad 0\n");
  EXPECT_EQ(CardDat(), CardBytes({kAnn, kCay, kBob}));
}

// With batches of 3: file 1 adds Ann and Bob; file 2 adds only Cay; file 3's four cards go in
// parts, with Eve a duplicate and 3 added; file 4's two Anns and file 6's two cards are
// duplicates; file 5 is bad. The totals are 2+1+3 = 6 imported and 1+1+2+2 = 6 duplicates.
TEST_F(CardImportTest, FilesGoInBatchesAndALargeFileInPartsWithoutADuplicate) {
  const CardRecord dee = MakeCard("Dee Dunn"), eve = MakeCard("Eve Eton");
  const CardRecord fay = MakeCard("Fay Ford"), gus = MakeCard("Gus Gale");
  files.SetFile("card.dat", CardBytes({eve}));
  files.SetFile("in/1.CMP", PacketOf({kAnn, kBob}));
  files.SetFile("in/2.CMP", PacketOf({kBob, kCay}));        // does not fit the first batch
  files.SetFile("in/3.CMP", PacketOf({dee, eve, fay, gus}));  // larger than a batch: in parts
  files.SetFile("in/4.CMP", PacketOf({kAnn, kAnn}));        // twice in itself, and known
  // Just the first of a card's 14 lines.
  files.SetFile("in/5.CMP", tessaly::JoinTextLines({LinesOf(kAnn).front()}));  // bad
  files.SetFile("in/6.CMP", PacketOf({gus, dee}));
  EXPECT_EQ(Import({"in"}, 3), kImportSomeBad);
  EXPECT_EQ(out.str(),
            "in/1.CMP: imported 2, duplicates 0\n"
            "in/2.CMP: imported 1, duplicates 1\n"
            "in/3.CMP: imported 3, duplicates 1\n"
            "in/4.CMP: imported 0, duplicates 2\n"
            "in/5.CMP: bad, card 1: 1 of its 14 lines, moved to in/bad/5.CMP\n"
            "in/6.CMP: imported 0, duplicates 2\n"
            "total: files 6, imported 6, duplicates 6, bad 1\n");
  EXPECT_EQ(CardDat(), CardBytes({eve, kAnn, kBob, kCay, dee, fay, gus}));
  for (const char* name : {"1.CMP", "2.CMP", "3.CMP", "4.CMP", "6.CMP"})
    EXPECT_TRUE(files.Exists(std::string("in/imported/") + name)) << name;
}

// card.dat gets kAnn's bytes, so the attachment name is not kept and the board's own file of that
// name is not taken for it.
TEST_F(CardImportTest, AnAttachedFileStaysBehindSoTheCardHasNone) {
  CardRecord with_file = kAnn;
  with_file.Attachment = "10050012.CCC";
  files.SetFile("10050012.CCC", "this board's own attachment");
  files.SetFile("in/1.CMP", PacketOf({with_file}));
  EXPECT_EQ(Import({"in"}), kImportDone);
  EXPECT_EQ(CardDat(), CardBytes({kAnn}));
}

// PHASE1 and PHASE3 make a caller's save write card.tmp and a packet, as the first test shows; an
// import writes neither.
TEST_F(CardImportTest, ImportedCardsAreNotExchangedAgain) {
  door.session.start.Command = tessaly::CommandLine({"door.cfg", "PHASE1", "PHASE3"});
  files.SetFile("in/1.CMP", PacketOf({kAnn}));
  files.SetFile("in/card.tmp", CardBytes({kBob}));
  EXPECT_EQ(Import({"in"}), kImportDone);
  // No card.tmp, no packet of this board's own: only card.dat and the files moved.
  EXPECT_THAT(files.Names(),
              ElementsAre("NEXAL.LOG", "card.dat", "in/imported/1.CMP", "in/imported/card.tmp"));
}

// problem is the text reported after "bad, " and written to IMPORT.LOG.
struct BadCase {
  const char* name;
  std::string file;   // its name in inbound/
  std::string bytes;  // a good card first, then the bad one
  const char* problem;
};

// Bob's packet with its 1-based line replaced by text.
std::string Spoilt(std::size_t line, const std::string& text) {
  std::vector<std::string> lines = LinesOf(kBob);
  lines[line - 1] = text;
  return tessaly::JoinTextLines(lines);
}

// Bob's packet cut to the first 9 of its 14 lines.
std::string ShortGroup() {
  std::vector<std::string> lines = LinesOf(kBob);
  lines.resize(9);
  return tessaly::JoinTextLines(lines);
}

// Each file starts with a good card, so the problem is card 2's, except for the empty packet's
// card 1. 288 + 12 = 300 bytes leaves a short second record, and 288 zero bytes fill a record
// whose layout 0 fails.
const BadCase kBadCases[] = {
    {"ShortGroup", "1.CMP", PacketOf({kAnn}) + ShortGroup(), "card 2: 9 of its 14 lines"},
    {"MissingPlus", "1.CMP", PacketOf({kAnn}) + Spoilt(3, " 14"),
     "card 2: line 3 does not start with \"+\""},
    {"Layout9", "1.CMP", PacketOf({kAnn}) + Spoilt(4, "+ 9"), "card 2: layout 9 is not 1-6"},
    {"Year40000", "1.CMP", PacketOf({kAnn}) + Spoilt(14, "+ 16331012"),
     "card 2: day number 16331012 is no day of the years 1900-9999"},
    {"ControlByteInName", "1.CMP", PacketOf({kAnn}) + Spoilt(5, "+Bob\x1b[2J" + std::string(23, ' ')),
     "card 2: name holds control byte 27 at column 4"},
    {"RecordFileOf300Bytes", "card.tmp", CardBytes({kAnn}) + std::string(12, ' '),
     "card 2: 12 of its 288 bytes: the file's 300 bytes are no whole number of cards"},
    {"NumberNotAsWritten", "1.CMP", PacketOf({kAnn}) + Spoilt(1, "+09"),
     "card 2: border colour (line 1) is not a number as the door writes it"},
    {"BackgroundColour8", "1.CMP", PacketOf({kAnn}) + Spoilt(2, "+ 8"),
     "card 2: background colour 8 is not 0-7"},
    {"NameTooWide", "1.CMP", PacketOf({kAnn}) + Spoilt(5, "+" + std::string(31, 'x')),
     "card 2: name is 31 characters, more than 30"},
    {"CutOffLastLine", "1.CMP", PacketOf({kAnn}) + Spoilt(14, "+ 24").substr(0, 195),
     "card 2: line 10 is cut off: it has no line end"},
    {"EmptyPacket", "1.CMP", "", "card 1: the packet holds no card"},
    {"ZeroColoursInARecord", "x.tmp", CardBytes({kAnn}) + std::string(288, '\0'),
     "card 2: layout 0 is not 1-6"},
};

class BadFileTest : public CardImportTest, public ::testing::WithParamInterface<BadCase> {};

// A bad file's good first card stays out too. The file moves whole, with .1 added because bad/
// already holds that name, and the next file still imports.
TEST_P(BadFileTest, GoesWholeToBadWithItsReasonAndCardDatUntouched) {
  const BadCase& c = GetParam();
  files.SetFile("card.dat", CardBytes({kCay}));
  files.SetFile("inbound/" + c.file, c.bytes);
  files.SetFile("inbound/bad/" + c.file, "an earlier bad file of that name");
  files.SetFile("inbound/zz.CMP", PacketOf({kBob}));
  EXPECT_EQ(Import({"inbound"}), kImportSomeBad);
  EXPECT_EQ(out.str(), "inbound/" + c.file + ": bad, " + c.problem + ", moved to inbound/bad/" +
                           c.file + ".1\n" +
                           "inbound/zz.CMP: imported 1, duplicates 0\n"
                           "total: files 2, imported 1, duplicates 0, bad 1\n");
  EXPECT_EQ(files.FileBytes("IMPORT.LOG"),
            "12-10-1996 10:05:00 inbound/" + c.file + " " + c.problem + "\r\n");
  EXPECT_EQ(files.FileBytes("inbound/bad/" + c.file + ".1"), c.bytes);
  EXPECT_EQ(files.FileBytes("inbound/bad/" + c.file), "an earlier bad file of that name");
  // Its good first card did not go in; the next file's did.
  EXPECT_EQ(CardDat(), CardBytes({kCay, kBob}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadFileTest, ::testing::ValuesIn(kBadCases),
                         NamedBy(&BadCase::name));

// Every path is checked before any file is touched: with inbound present but outbound missing,
// inbound/1.CMP stays where it is and out is empty.
TEST_F(CardImportTest, AMissingPathStopsTheRunBeforeAnything) {
  EXPECT_EQ(Import({}), kImportCouldNotRun);
  EXPECT_EQ(err.str(), "nexal IMPORT: inbound: no such file or folder\n");
  files.SetFile("inbound/1.CMP", PacketOf({kAnn}));
  EXPECT_EQ(Import({"inbound", "outbound"}), kImportCouldNotRun);
  EXPECT_EQ(err.str(), "nexal IMPORT: outbound: no such file or folder\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(files.Names(), ElementsAre("NEXAL.LOG", "inbound/1.CMP"));
  // Each run leaves its trace in the call log, why it could not run included.
  EXPECT_THAT(files.FileBytes("NEXAL.LOG").value_or(""),
              ::testing::MatchesRegex(
                  "([0-9-]+ [0-9:]+ IMPORT failed=\"[a-z]+: no such file or folder\"\r\n){2}"));
}

// card.dat is a folder here, so it cannot be opened, and the inbound file is left as it was.
TEST_F(CardImportTest, ACardFileThatCannotBeOpenedStopsTheRun) {
  files.SetFile("card.dat/oops", "card.dat is a folder");
  files.SetFile("inbound/1.CMP", PacketOf({kAnn}));
  EXPECT_EQ(Import({"inbound"}), kImportCouldNotRun);
  EXPECT_THAT(err.str(), ::testing::StartsWith("nexal IMPORT: "));
  EXPECT_EQ(files.FileBytes("inbound/1.CMP"), PacketOf({kAnn}));
}

struct NameCase {
  const char* name;
  std::optional<ExchangeKind> kind;
};

class KindOfNameTest : public ::testing::TestWithParam<NameCase> {};

// .CMP in any case makes a packet and card.tmp a record file, each allowed a numeric suffix such
// as .12. A suffix like .x, or .CMP with no name before it, is neither.
TEST_P(KindOfNameTest, FolderFilesAreKnownByTheirNames) {
  EXPECT_EQ(KindInFolder(GetParam().name), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Names, KindOfNameTest,
    ::testing::Values(NameCase{"10050012.CMP", ExchangeKind::kPacket},
                      NameCase{"10050012.cmp", ExchangeKind::kPacket},
                      NameCase{"10050012.CMP.12", ExchangeKind::kPacket},
                      NameCase{"card.tmp", ExchangeKind::kRecordFile},
                      NameCase{"CARD.TMP.1", ExchangeKind::kRecordFile},
                      NameCase{".CMP", std::nullopt}, NameCase{"0000abcd.pkt", std::nullopt},
                      NameCase{"10050012.hr", std::nullopt},
                      NameCase{"10050012.CMP.x", std::nullopt}),
    NamedBy(&NameCase::name));

}  // namespace
}  // namespace nexal
