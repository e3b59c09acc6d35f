/*
 * Tests CardFile over card.dat and RecordVisit over card.idx. RecordCount turns a byte length into
 * a record count by rounding to the nearest record, and both Count and AppendCard follow it, so a
 * short tail is either one record or gets overwritten. A CardFile finds card.dat in any letter
 * case and creates it empty when missing. It reads record n at offset (n-1) times the record
 * length, with zero fill past the end. It appends at count plus one, even after another caller has
 * renamed a new file into place. Appends from separate processes must not interleave, and
 * RecordVisit finds a caller by name, returns the previous visit day and stores today.
 */
#include "nexal/cards/store/card_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "nexal/cards/store/card_deletion.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;

// Every field the tests compare is fixed or derived from the arguments, so equal arguments encode
// to equal bytes. The concurrency test uses EnteredOn as a tag.
CardRecord Card(const std::string& name, double entered_on = 2450428) {
  CardRecord card;
  card.BorderColor = 9;
  card.BackColor = 1;
  card.ForeColor = 15;
  card.CardType = 3;
  card.Name = name;
  card.Company = "Company of " + name;
  card.Attachment = "NONE";
  card.EnteredOn = entered_on;
  return card;
}

std::string Cards(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) bytes += EncodeCardRecord(Card(name));
  return bytes;
}

// With 288-byte records, half a record is 144 bytes. So 144 bytes count 0, 145 count 1, 3 records
// plus 144 round up to 4, and 2 records plus 144 stay 2: an exact half goes to the even count.
TEST(CardFileCount, RoundsToTheNearestRecordAHalfToEven) {
  const struct {
    std::int64_t bytes;
    std::int64_t count;
  } cases[] = {{0, 0},
               {100, 0},
               {144, 0},
               {145, 1},
               {288, 1},
               {288 * 3, 3},
               {288 * 3 + 100, 3},
               {288 * 3 + 143, 3},
               {288 * 3 + 144, 4},
               {288 * 2 + 144, 2},
               {288 * 3 + 200, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(RecordCount(c.bytes, kCardRecordLength), c.count) << c.bytes << " bytes";
  }
  // The same half-to-even rule with 48-byte visit records: 2.5 records give 2 and 3.5 give 4.
  EXPECT_EQ(RecordCount(48 * 2 + 24, kVisitRecordLength), 2);
  EXPECT_EQ(RecordCount(48 * 3 + 24, kVisitRecordLength), 4);
}

class CardFileTest : public ::testing::Test {
 protected:
  TestDoor door;
};

TEST_F(CardFileTest, OpeningAMissingFileCreatesItEmpty) {
  CardFile cards(door.files);
  EXPECT_EQ(cards.Count(), 0);
  // The end flag starts lowered, and opening leaves card.dat existing with no bytes.
  EXPECT_FALSE(cards.AtEnd());
  EXPECT_EQ(door.files.FileBytes("card.dat"), "");
}

TEST_F(CardFileTest, CountFollowsTheFileLength) {
  // 100 spare bytes are under half a record and do not count. 200 are over half, so the count
  // becomes 4.
  door.files.SetFile("card.dat", Cards({"A", "B", "C"}) + std::string(100, 'x'));
  EXPECT_EQ(CardFile(door.files).Count(), 3);
  door.files.SetFile("card.dat", Cards({"A", "B", "C"}) + std::string(200, 'x'));
  EXPECT_EQ(CardFile(door.files).Count(), 4);
}

TEST_F(CardFileTest, FoundWhateverTheCaseOfItsName) {
  door.files.SetFile("CARD.DAT", Cards({"A", "B"}));
  CardFile cards(door.files);
  EXPECT_EQ(cards.Count(), 2);
  // No lowercase duplicate is made. The existing CARD.DAT is used and remains the only file.
  EXPECT_EQ(door.files.Names(), std::vector<std::string>{"CARD.DAT"});
}

TEST_F(CardFileTest, ReadingPastTheEndFillsZerosAndRaisesTheEndFlag) {
  const std::string tail = EncodeCardRecord(Card("Tail")).substr(0, 100);
  // The file holds one whole card and the first 100 bytes of a second one.
  door.files.SetFile("card.dat", Cards({"Ann"}) + tail);
  CardFile cards(door.files);

  EXPECT_EQ(cards.Read(1), DecodeCardRecord(EncodeCardRecord(Card("Ann"))));
  EXPECT_FALSE(cards.AtEnd());

  // Record 2 yields its 100 bytes plus 188 zeros to fill 288, and this short read raises the end
  // flag.
  EXPECT_EQ(cards.ReadBytes(2), tail + std::string(188, '\0'));
  EXPECT_TRUE(cards.AtEnd());

  EXPECT_EQ(cards.Read(1).Name.substr(0, 3), "Ann");
  EXPECT_FALSE(cards.AtEnd());  // a complete read clears it

  // Record 7 lies wholly past the end, so all 288 bytes are zero.
  EXPECT_EQ(cards.ReadBytes(7), std::string(kCardRecordLength, '\0'));
  EXPECT_TRUE(cards.AtEnd());
}

TEST_F(CardFileTest, AppendWritesRecordCountPlusOne) {
  // Each append returns the new card's number, which is the record count before the append plus
  // one.
  EXPECT_EQ(AppendCard(door.files, Card("Ann")), 1);
  EXPECT_EQ(AppendCard(door.files, Card("Bob")), 2);
  EXPECT_EQ(door.files.FileBytes("card.dat"), Cards({"Ann", "Bob"}));
}

TEST_F(CardFileTest, AppendCountsAShortTailAsTheRulesDo) {
  // 3 cards + 100 bytes count 3: the new card goes over the tail.
  door.files.SetFile("card.dat", Cards({"A", "B", "C"}) + std::string(100, 'x'));
  // The tail counts as no record, so D becomes number 4 at offset 3 times 288, over the 100 stray
  // bytes.
  EXPECT_EQ(AppendCard(door.files, Card("D")), 4);
  EXPECT_EQ(door.files.FileBytes("card.dat"), Cards({"A", "B", "C", "D"}));

  // 3 cards + 200 bytes count 4: the new card is the fifth.
  door.files.SetFile("card.dat", Cards({"A", "B", "C"}) + std::string(200, 'x'));
  EXPECT_EQ(AppendCard(door.files, Card("E")), 5);
  // Here the tail counts as record 4, so E is written at offset 4 times 288. Only the bytes from
  // there on are compared.
  EXPECT_EQ(door.files.FileBytes("card.dat")->substr(288 * 4), Cards({"E"}));
}

TEST_F(CardFileTest, AnAppendAfterADeletionGoesIntoTheNewFile) {
  // A node holds card.dat open (browsing, say) while the sysop deletes card 1:
  // the fresh copy is renamed over the name, and the node's card must land there.
  door.files.SetFile("card.dat", Cards({"A", "B"}));
  CardFile open_at_node(door.files);
  ASSERT_EQ(DeleteCardRecord(door.files, 1).outcome, DeletionOutcome::kDeleted);
  // The deletion left only B, so the append counts one record and writes C as number 2 into the
  // renamed-in file.
  EXPECT_EQ(open_at_node.Append(Card("C")), 2);
  EXPECT_EQ(door.files.FileBytes("card.dat"), Cards({"B", "C"}));
}

TEST_F(CardFileTest, UseAfterCloseIsAnError) {
  CardFile cards(door.files);
  cards.Close();
  EXPECT_FALSE(cards.IsOpen());
  // After Close, Count and Append throw logic_error rather than touch the file.
  EXPECT_THROW(cards.Count(), std::logic_error);
  EXPECT_THROW(cards.Append(Card("A")), std::logic_error);
}

// Eight processes append to one real card.dat at once; every card arrives
// whole, exactly once.
TEST(CardFileConcurrency, EightProcessesAppendingLoseAndMangleNothing) {
  char pattern[] = "/tmp/nexal-cards-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string path = (folder / "card.dat").string();
  constexpr int kProcesses = 8;
  constexpr int kCardsEach = 40;
  auto name_of = [](int process, int i) {
    return "Node " + std::to_string(process) + " card " + std::to_string(i);
  };

  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child closes its copy of the write end. Otherwise its own open copy would stop the
      // read from ever seeing end of file.
      close(start[1]);
      char go;
      // read returns 0 only once every write end is closed, so all eight children start together.
      // A byte or an error counts as a failure.
      const bool started = read(start[0], &go, 1) == 0;  // all start when the pipe closes
      int failed = started ? 0 : 1;
      try {
        tessaly::PosixFileSystem fs;
        for (int i = 0; i < kCardsEach; ++i)
          AppendCard(fs, Card(name_of(p, i), p * 1000 + i), path);
      } catch (...) {
        failed = 1;
      }
      // _exit ends the child without running the test framework's teardown in the forked copy.
      _exit(failed);
    }
    children.push_back(pid);
  }
  // Closing both ends in the parent releases every waiting child at once.
  close(start[0]);
  close(start[1]);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must hold exactly 8 times 40 records of 288 bytes, so no append was lost and none
  // overlapped another.
  ASSERT_EQ(bytes.size(), kCardRecordLength * kProcesses * kCardsEach);
  std::map<std::string, int> seen;
  for (std::size_t at = 0; at < bytes.size(); at += kCardRecordLength) {
    const std::string record = bytes.substr(at, kCardRecordLength);
    const CardRecord card = DecodeCardRecord(record);
    // The tag decodes back to a writer and an index: 3012 gives process 3, card 12. From these the
    // exact expected bytes are rebuilt.
    const int p = static_cast<int>(card.EnteredOn) / 1000;
    const int i = static_cast<int>(card.EnteredOn) % 1000;
    ASSERT_EQ(record, EncodeCardRecord(Card(name_of(p, i), p * 1000 + i))) << "record at " << at;
    ++seen[card.Name];
  }
  // 320 distinct names mean no card arrived twice.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kCardsEach));
  std::filesystem::remove_all(folder);
}

std::string FixedName(const std::string& name) {
  // Shapes a name the way card.idx records store it, so decoded records can be compared.
  return tessaly::FixedField(name, kVisitorNameWidth);
}

class RecordVisitTest : public ::testing::Test {
 protected:
  TestDoor door;  // 12-10-1996: day 2450428
  static constexpr double kToday = 2450428;

  std::vector<VisitRecord> Visits() {
    // A missing card.idx reads as empty and gives no visits. The loop steps one record length at a
    // time.
    const std::string bytes = door.files.FileBytes("card.idx").value_or("");
    std::vector<VisitRecord> visits;
    for (std::size_t at = 0; at < bytes.size(); at += kVisitRecordLength) {
      visits.push_back(DecodeVisitRecord(bytes.substr(at, kVisitRecordLength)));
    }
    return visits;
  }
};

TEST_F(RecordVisitTest, FirstListingCreatesTheRecordThenUpdatesItToToday) {
  // A first visit returns 0 and writes a record with today's day.
  EXPECT_EQ(RecordVisit(door.session, "John Doe"), 0);
  EXPECT_EQ(door.files.FileBytes("card.idx"), EncodeVisitRecord(VisitRecord{"John Doe", kToday}));

  // Three days in milliseconds. The second visit returns the stored day and stores today plus 3.
  door.clock.Advance(3LL * 24 * 3600 * 1000);
  EXPECT_EQ(RecordVisit(door.session, "John Doe"), kToday);
  EXPECT_EQ(Visits(), (std::vector<VisitRecord>{{FixedName("John Doe"), kToday + 3}}));
}

TEST_F(RecordVisitTest, NameMatchesWhateverItsCaseAndTrailingBlanks) {
  door.files.SetFile("card.idx", EncodeVisitRecord({"Someone Else", 2450000}) +
                                     EncodeVisitRecord({"JOHN DOE", 2450100}) +
                                     EncodeVisitRecord({"john doe", 2450200}));
  // Case and trailing blanks are ignored, and only the first match, JOHN DOE, is returned and
  // updated. The later lowercase record keeps its day.
  EXPECT_EQ(RecordVisit(door.session, "John Doe   "), 2450100);
  EXPECT_EQ(Visits(), (std::vector<VisitRecord>{{FixedName("Someone Else"), 2450000},
                                                {FixedName("JOHN DOE"), kToday},
                                                {FixedName("john doe"), 2450200}}));
}

TEST_F(RecordVisitTest, ANameLongerThanTheFieldAppendsEachTime) {
  const std::string long_name = "Bartholomew Maximilian Fitzgerald-Worthington III";
  ASSERT_GT(long_name.size(), kVisitorNameWidth);
  for (int listing = 1; listing <= 3; ++listing) {
    // The stored name is cut to 40 characters, so the full name never matches it. Each listing
    // returns 0 and appends another record, which the test expects to carry day 0.
    EXPECT_EQ(RecordVisit(door.session, long_name), 0);
    ASSERT_EQ(Visits().size(), static_cast<std::size_t>(listing));
    EXPECT_EQ(Visits().back(), (VisitRecord{long_name.substr(0, 40), 0}));
  }
}

TEST_F(RecordVisitTest, ANewCallerIsAddedAfterTheOthers) {
  // An existing uppercase CARD.IDX is used, and the new caller's record goes after Ann's.
  door.files.SetFile("CARD.IDX", EncodeVisitRecord({"Ann", 2450000}));
  EXPECT_EQ(RecordVisit(door.session, "Bob"), 0);
  EXPECT_EQ(door.files.FileBytes("CARD.IDX"),
            EncodeVisitRecord({"Ann", 2450000}) + EncodeVisitRecord({"Bob", kToday}));
}

}  // namespace
}  // namespace nexal
