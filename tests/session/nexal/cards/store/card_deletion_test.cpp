/*
 * Checks DeleteCardRecord, which removes one numbered record from card.dat and then removes that
 * card's attachment only when its name has the upload form. The test comments describe the
 * mechanism: the remaining records are copied to card.$$$ and that copy is renamed over card.dat.
 * The tests build card.dat from EncodeCardRecord output in a TestDoor memory file system, then
 * compare the resulting bytes and file names. Record numbers count from 1, and a number outside
 * the file, a missing card.dat or a failed write each leave the records as they were.
 * DeletionRecordNumber turns a typed reply into that number.
 */
#include "nexal/cards/store/card_deletion.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;

// The type and EnteredOn are fixed, so two calls with equal arguments encode to equal bytes. That
// lets the expected file contents be built the same way as the input.
std::string CardBytes(const std::string& name, const std::string& attachment = "NONE") {
  CardRecord card;
  card.CardType = 1;
  card.Name = name;
  card.Attachment = attachment;
  card.EnteredOn = 2450428;
  return EncodeCardRecord(card);
}

class CardDeletionTest : public ::testing::Test {
 protected:
  TestDoor door;
  tessaly::MemoryFileSystem& files = door.files;
};

TEST_F(CardDeletionTest, DeletingRecord1Of3TakesItsAttachmentAlong) {
  files.SetFile("card.dat", CardBytes("Ann", "14050906.CCC") + CardBytes("Bob", "14050907.CCC") +
                                CardBytes("Cid"));
  files.SetFile("14050906.CCC", "Ann's screen");
  files.SetFile("14050907.CCC", "Bob's screen");

  // Record 1 is Ann's, so her attachment file goes and Bob's stays.
  const DeletionResult result = DeleteCardRecord(files, 1);

  EXPECT_EQ(result.outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(result.removed_attachment, "14050906.CCC");
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Bob", "14050907.CCC") + CardBytes("Cid"));
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"14050907.CCC", "card.dat"}));
}

TEST_F(CardDeletionTest, ACardWithoutAttachmentRemovesNoOtherFile) {
  files.SetFile("card.dat", CardBytes("Ann") + CardBytes("Bob", "14050907.CCC"));
  // A file literally named NONE must survive. The attachment value NONE means no attachment, so
  // removed_attachment stays empty.
  files.SetFile("NONE", "not an attachment");
  files.SetFile("14050907.CCC", "Bob's screen");
  const DeletionResult result = DeleteCardRecord(files, 1);
  EXPECT_EQ(result.outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(result.removed_attachment, "");
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Bob", "14050907.CCC"));
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"14050907.CCC", "NONE", "card.dat"}));
}

TEST_F(CardDeletionTest, TheLastCardAndAMissingAttachedFile) {
  // The last card names an attachment that does not exist. The deletion still succeeds and reports
  // no removed file.
  files.SetFile("card.dat", CardBytes("Ann") + CardBytes("Bob", "14050907.ccc"));
  const DeletionResult result = DeleteCardRecord(files, 2);
  EXPECT_EQ(result.outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(result.removed_attachment, "");
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Ann"));
}

TEST_F(CardDeletionTest, AnAttachedFileIsFoundWhateverItsCase) {
  files.SetFile("card.dat", CardBytes("Ann", "14050906.ccc"));
  files.SetFile("14050906.CCC", "Ann's screen");
  // The card names the file in lowercase while the file is stored in uppercase. The reported name
  // is the card's spelling.
  EXPECT_EQ(DeleteCardRecord(files, 1).removed_attachment, "14050906.ccc");
  EXPECT_EQ(files.FileBytes("card.dat"), "");
  EXPECT_FALSE(files.Exists("14050906.CCC"));
}

TEST_F(CardDeletionTest, NumbersOutsideTheFileChangeNothing) {
  const std::string cards = CardBytes("Ann", "14050906.CCC") + CardBytes("Bob");
  // 0 and the negative number lie below record 1, and 3 and 1000 lie above this two-card file.
  // Each must give kNoSuchRecord and leave both files untouched. Both files are reset on every
  // round.
  for (std::int64_t n : {0, -3, 3, 1000}) {
    files.SetFile("card.dat", cards);
    files.SetFile("14050906.CCC", "Ann's screen");
    const DeletionResult result = DeleteCardRecord(files, n);
    EXPECT_EQ(result.outcome, DeletionOutcome::kNoSuchRecord) << n;
    EXPECT_EQ(files.FileBytes("card.dat"), cards) << n;
    EXPECT_EQ(files.Names(), (std::vector<std::string>{"14050906.CCC", "card.dat"})) << n;
  }
}

TEST_F(CardDeletionTest, NoCardFileLeavesAnEmptyOne) {
  // A missing card.dat is created empty and reported as kNoCards. A second call on that empty file
  // gives kNoCards again.
  EXPECT_EQ(DeleteCardRecord(files, 1).outcome, DeletionOutcome::kNoCards);
  EXPECT_EQ(files.Names(), std::vector<std::string>{"card.dat"});
  EXPECT_EQ(files.FileBytes("card.dat"), "");
  EXPECT_EQ(DeleteCardRecord(files, 1).outcome, DeletionOutcome::kNoCards);
}

TEST_F(CardDeletionTest, OnlyANameOfTheUploadFormIsRemoved) {
  // These are absolute names, names that climb or enter a folder, the door's own files, and near
  // misses of the accepted name: one digit short, one digit long, a letter among the digits, or
  // another extension. None may be removed when a card names it.
  const std::vector<std::string> others = {
      "/etc/passwd", "../x",          "sub/x",        ".profile",    "card.idx",
      "door.cfg",    "TESSALY.ERR",   "DOOR.SYS",     "1.ans",       "zdown.bat",
      "1405090.CCC", "140509066.CCC", "1405090A.CCC", "14050906.CMP"};
  std::vector<std::string> attachments = others;
  // These three are tried as attachments only and not kept as files, since the deletion itself
  // rewrites card.dat and works through card.$$$.
  attachments.insert(attachments.end(), {"card.dat", "CARD.IDX", "card.$$$"});
  for (const std::string& attachment : attachments) {
    SCOPED_TRACE(attachment);
    files.SetFile("card.dat", CardBytes("Ann", attachment) + CardBytes("Bob"));
    for (const std::string& other : others) files.SetFile(other, "keep");
    const DeletionResult result = DeleteCardRecord(files, 1);
    EXPECT_EQ(result.outcome, DeletionOutcome::kDeleted);
    EXPECT_EQ(result.removed_attachment, "");
    EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Bob"));
    for (const std::string& other : others) EXPECT_EQ(files.FileBytes(other), "keep") << other;
  }
  // Any letter case of the extension is the door's own form.
  files.SetFile("card.dat", CardBytes("Ann", "14050906.ccc"));
  files.SetFile("14050906.ccc", "attached");
  EXPECT_EQ(DeleteCardRecord(files, 1).removed_attachment, "14050906.ccc");
  EXPECT_FALSE(files.Exists("14050906.ccc"));
}

// Two sysops delete at once: the second waits for the lock while the first
// renames its copy over card.dat, then must work on that copy.
TEST_F(CardDeletionTest, ADeletionThatWaitedForTheLockWorksOnTheCurrentFile) {
  files.SetFile("card.dat", CardBytes("Ann", "14050906.CCC") + CardBytes("Bob") + CardBytes("Cy"));
  files.SetFile("14050906.CCC", "Ann's file");
  // BeforeNextLock runs this just before the outer deletion takes its lock. Record 1 (Ann) goes,
  // leaving Bob and Cy, and then Di is appended. The outer call's record 2 must then mean Cy in
  // that current file, which leaves Bob then Di.
  files.BeforeNextLock([&] {
    ASSERT_EQ(DeleteCardRecord(files, 1).removed_attachment, "14050906.CCC");
    AppendCard(files, DecodeCardRecord(CardBytes("Di")));  // a node saves a card meanwhile
  });
  EXPECT_EQ(DeleteCardRecord(files, 2).outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Bob") + CardBytes("Di"));
  EXPECT_EQ(files.Names(), std::vector<std::string>{"card.dat"});
}

TEST_F(CardDeletionTest, ALeftoverCopyFromAnInterruptedRunLeaksNothing) {
  // The stale card.$$$ holds three records. If they were kept when the copy is made, they would
  // reappear in card.dat.
  files.SetFile("card.$$$", CardBytes("Old1") + CardBytes("Old2") + CardBytes("Old3"));
  files.SetFile("card.dat", CardBytes("Ann") + CardBytes("Bob"));
  EXPECT_EQ(DeleteCardRecord(files, 2).outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Ann"));
  EXPECT_FALSE(files.Exists("card.$$$"));
}

TEST_F(CardDeletionTest, AShortTailIsNotCopied) {
  // Counting rounds a partial tail. 100 bytes past two 288-byte records count as nothing and are
  // not copied, while 200 bytes below count as record 2, which can then be deleted.
  files.SetFile("card.dat", CardBytes("Ann") + CardBytes("Bob") + std::string(100, 'x'));
  EXPECT_EQ(DeleteCardRecord(files, 1).outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Bob"));
  // A tail long enough to count as a card can itself be deleted.
  files.SetFile("card.dat", CardBytes("Ann") + std::string(200, 'x'));
  EXPECT_EQ(DeleteCardRecord(files, 2).outcome, DeletionOutcome::kDeleted);
  EXPECT_EQ(files.FileBytes("card.dat"), CardBytes("Ann"));
}

TEST_F(CardDeletionTest, AFailedCopyLeavesTheCardFileWhole) {
  const std::string cards = CardBytes("Ann") + CardBytes("Bob");
  files.SetFile("card.dat", cards);
  files.FailWritesWith(ENOSPC);
  // The write error surfaces as PlatformError. Afterwards the original bytes stand and no copy is
  // left behind.
  EXPECT_THROW(DeleteCardRecord(files, 1), tessaly::PlatformError);
  files.FailWritesWith(0);
  EXPECT_EQ(files.FileBytes("card.dat"), cards);
  EXPECT_FALSE(files.Exists("card.$$$"));
}

TEST(CardDeletionNumber, WholePartOfTheLeadingNumber) {
  const struct {
    const char* reply;
    std::int64_t n;
  } cases[] = {{"2", 2},     {" 3x", 3},    {"2.9", 2},
               {"-0.5", -1}, {"abc", 0},    {"", 0},
               {"q", 0},     {"1e3", 1000}, {"1e300", 1'000'000'000'000'000}};
  // The result is the floor of the leading decimal number after leading blanks: 2.9 gives 2 and
  // -0.5 gives -1. Text without a number gives 0, an exponent counts (1e3 is 1000), and a huge
  // value is held at 10^18.
  for (const auto& c : cases) EXPECT_EQ(DeletionRecordNumber(c.reply), c.n) << c.reply;
}

}  // namespace
}  // namespace nexal
