// Loops that run long without asking the caller anything still end the
// session at once on a stop signal or a lost carrier.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "nexal/cards/menus/browse.hpp"
#include "nexal/cards/menus/search.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/door/graphics.hpp"

namespace nexal {
namespace {

using tessaly::StopSignal;
using tessaly::testing::TestDoor;
using testing::CardBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kTestDay;
using testing::MakeCard;
using ::testing::Not;
using testing::NumbersAfter;
using testing::PrepareCaller;
using testing::Type;
using testing::Visible;

constexpr int kManyCards = 2000;

enum class Stop { kTerminate, kHangUp, kCarrier };

struct LoopCase {
  const char* name;
  Stop stop;
  // Lays out the files and the caller's keys, and arranges the stop.
  std::function<void(TestDoor&)> prepare;
  std::function<void(TestDoor&, CardState&)> run;
  // What the caller or the sysop would see had the loop run to its end.
  const char* end_text;
};

void StopNow(TestDoor& door, Stop stop) {
  switch (stop) {
    case Stop::kTerminate:
      door.signals.Raise(StopSignal::kTerminate);
      break;
    case Stop::kHangUp:
      door.signals.Raise(StopSignal::kHangUp);
      break;
    case Stop::kCarrier:
      door.comm.LoseCarrier();
      break;
  }
}

// Cards the listing passes over: entered before the caller's last visit today.
void OldCards(TestDoor& door) {
  door.files.SetFile("card.dat", CardBytes(std::vector<CardRecord>(
                                     kManyCards, MakeCard("Old", "Acme", kTestDay - 1))));
  door.files.SetFile("card.idx", EncodeVisitRecord({"ANN CALLER", kTestDay}));
}

const LoopCase kLoops[] = {
    {"NewCardsListingOfOldCards", Stop::kTerminate,
     [](TestDoor& door) {
       OldCards(door);
       StopNow(door, Stop::kTerminate);
     },
     [](TestDoor& door, CardState& cards) { ListNewCards(door.session, cards); },
     "End of Records."},
    {"LetterScanWithoutAMatch", Stop::kHangUp,
     [](TestDoor& door) {
       door.files.SetFile("card.dat",
                          CardBytes(std::vector<CardRecord>(kManyCards, MakeCard("Bob", "Acme"))));
       Type(door, {"Y"});
       // After the question is answered, well before the scan is through.
       door.signals.RaiseAfter(StopSignal::kHangUp, kManyCards / 4);
     },
     [](TestDoor& door, CardState& cards) {
       cards.SearchLetter = "Z";
       LetterSearch(door.session, cards);
     },
     "End of Records."},
    {"LongDisplayFile", Stop::kHangUp,
     [](TestDoor& door) {
       door.files.SetFile("long.ans", std::string(200'000, 'x') + "THE END");
       StopNow(door, Stop::kHangUp);
     },
     [](TestDoor& door, CardState&) {
       std::string name = "long.ans";
       tessaly::ShowFile(door.session, name);
     },
     "THE END"},
    {"GraphicsDetectionAfterTheCarrierWent", Stop::kCarrier,
     [](TestDoor& door) {
       door.session.caller.AnsiMode = 0;
       door.comm.LoseCarrier(300);
     },
     [](TestDoor& door, CardState&) { tessaly::DetectGraphics(door.session); }, "\x1b[6n\x1b[6n"},
};

class LongLoopStopTest : public ::testing::TestWithParam<LoopCase> {
 protected:
  LongLoopStopTest() { PrepareCaller(door); }
  TestDoor door;
  CardState cards;
};

TEST_P(LongLoopStopTest, EndsTheSessionBeforeTheLoopIsThrough) {
  const LoopCase& c = GetParam();
  c.prepare(door);
  const tessaly::Millis started = door.clock.Ticks();
  EXPECT_EQ(door.RunUntilEnd([&] { c.run(door, cards); }), 0);
  // Neither the caller nor the sysop saw the loop through.
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr(c.end_text)));
  std::string screen;
  for (int row = 1; row <= tessaly::kScreenRows; ++row) screen += door.ScreenRow(row) + "\n";
  EXPECT_THAT(screen, Not(HasSubstr(c.end_text)));
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("Thank you")));
  // Ended the door's way: the line released in order.
  EXPECT_EQ(door.comm.closes(), 1);
  if (c.stop == Stop::kCarrier) {
    EXPECT_LT(door.clock.Ticks() - started, 2000);
  }
}

// A terminal that floods plain bytes instead of answering: the stop that
// comes during the flood ends the session before the flood is read.
TEST(GraphicsDetectionFlood, AStopDuringAFloodOfPlainBytesEndsTheSession) {
  TestDoor door;
  PrepareCaller(door);
  door.session.caller.AnsiMode = 0;
  constexpr std::size_t kFlood = 1'000'000;
  door.comm.Receive(std::string(kFlood, 'x'), door.clock.Ticks() + 100);
  // Looked for before the flood, once it has begun, and then.
  door.signals.RaiseAfter(StopSignal::kTerminate, 3);
  EXPECT_EQ(door.RunUntilEnd([&] { tessaly::DetectGraphics(door.session); }), 0);
  EXPECT_GT(door.comm.unread(), kFlood - 3 * 4096);
  EXPECT_EQ(door.comm.closes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Loops, LongLoopStopTest, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.name); });

// The look for the caller's visit in a long card.idx ends at a stop signal,
// before it adds him.
TEST(VisitScanStopTest, EndsTheSessionBeforeItIsThrough) {
  TestDoor door;
  PrepareCaller(door);
  std::string visits;
  for (int i = 0; i < kManyCards; ++i) visits += EncodeVisitRecord({"SOMEONE ELSE", kTestDay});
  door.files.SetFile("card.idx", visits);
  door.signals.RaiseAfter(StopSignal::kTerminate, kManyCards / 4);
  EXPECT_EQ(door.RunUntilEnd([&] { RecordVisit(door.session, "ANN CALLER"); }), 0);
  EXPECT_EQ(door.files.FileBytes("card.idx"), visits);
  EXPECT_EQ(door.comm.closes(), 1);
}

// Damaged day numbers in card.dat and card.idx never stall the listing.
class DamagedDaysTest : public ::testing::Test {
 protected:
  DamagedDaysTest() { PrepareCaller(door); }
  std::string Seen() const { return Visible(door.comm.sent()); }
  TestDoor door;
  CardState cards;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST_F(DamagedDaysTest, ACardWithADamagedDateCountsAsOld) {
  const double damaged[] = {kNaN, kInfinity, -kInfinity, 1e300, -1e300, -5, 0, 9e6};
  std::vector<CardRecord> list;
  for (const double day : damaged) list.push_back(MakeCard("Damaged", "Acme", day));
  list.push_back(MakeCard("Sound", "Acme", kTestDay));
  door.files.SetFile("card.dat", CardBytes(list));
  Type(door, {"N", "\r"});
  ASSERT_FALSE(door.RunUntilEnd([&] { ListNewCards(door.session, cards); }).has_value());
  EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(9));
  EXPECT_EQ(door.ScreenRow(1), "End of Records.");
}

TEST_F(DamagedDaysTest, ADamagedLastVisitCountsAsNone) {
  for (const double visit : {kNaN, kInfinity, -kInfinity, 1e300, 9e6}) {
    SCOPED_TRACE(visit);
    door.comm.TakeSent();
    door.files.SetFile("card.dat", CardBytes({MakeCard("One", "Acme", kTestDay - 400),
                                              MakeCard("Two", "Acme", kTestDay - 1)}));
    door.files.SetFile("card.idx", EncodeVisitRecord({"ANN CALLER", visit}));
    Type(door, {"N", "N", "\r"});
    ASSERT_FALSE(door.RunUntilEnd([&] { ListNewCards(door.session, cards); }).has_value());
    EXPECT_THAT(NumbersAfter(Seen(), "Business Card #"), ElementsAre(1, 2));
    // The visit is recorded as today.
    EXPECT_EQ(door.files.FileBytes("card.idx"), EncodeVisitRecord({"ANN CALLER", kTestDay}));
  }
}

}  // namespace
}  // namespace nexal
