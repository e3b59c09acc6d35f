// A wall clock set back or forward during a session (NTP, a sysop's `date`,
// a daylight-saving change): what is counted runs on the monotonic ticks,
// what is shown stays local time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_door.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/platform/terminal/key_codes.hpp"
#include "tessaly/screen/status_bar.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using ::testing::HasSubstr;
using testing::TestDoor;

constexpr Millis kSecond = 1000;
constexpr Millis kMinute = 60 * kSecond;
constexpr Millis kHour = 60 * kMinute;

struct WallStep {
  const char* name;
  Millis delta;
};

const WallStep kSteps[] = {
    {"BackOneSecond", -kSecond},
    {"BackAnHour", -kHour},
    {"ForwardAnHour", kHour},
};

// A remote caller with an hour left who started the door at 10:05; the wall
// clock steps ten seconds later.
class WallClockStepTest : public ::testing::TestWithParam<WallStep> {
 protected:
  WallClockStepTest() {
    door.StartRemote();
    s.caller.DropFileType = kDoorSys;
    s.caller.TimeAllowed = 60;
    s.caller.LogonMinute = 10 * 60;
    s.time.DoorStartMinute = MinuteToday(s);
    ComputeTimeLeft(s);
    door.clock.StepWall(GetParam().delta, 10 * kSecond);
  }

  std::optional<int> Ask(const InputRequest& request) {
    return door.RunUntilEnd([&] { GetInput(s, request); });
  }

  TestDoor door;
  Session& s = door.session;
};

TEST_P(WallClockStepTest, IdleCallerIsLoggedOffAfter301SecondsAllTheSame) {
  EXPECT_EQ(Ask({}), 0);
  EXPECT_EQ(door.clock.Ticks(), (301 + 3) * kSecond);
  EXPECT_THAT(door.comm.sent(), HasSubstr("Keyboard timeout after 5.0 minutes"));
}

TEST_P(WallClockStepTest, AnswerTimesOutAfter181Seconds) {
  EXPECT_EQ(Ask({.timeout = 180}), std::nullopt);
  EXPECT_EQ(s.input.InputResult, "-1");
  EXPECT_EQ(door.clock.Ticks(), 181 * kSecond);
}

TEST_P(WallClockStepTest, TwentyMinutesInTheDoorCostTwentyMinutesAndTheBarShowsLocalTime) {
  door.clock.Advance(20 * kMinute);
  ShowStatusBar(s);
  EXPECT_EQ(s.time.MinutesInDoor, 20);
  EXPECT_EQ(s.caller.TimeLeft, 40);
  EXPECT_EQ(door.ScreenRow(25).substr(74, 5), TimeText(door.clock.Now()).substr(0, 5));
}

TEST_P(WallClockStepTest, TwelveMinuteChatGivesTwelveMinutesBack) {
  door.terminal.Press(ExtendedKey(scan::kF10), kSecond);
  for (int minute = 1; minute <= 11; ++minute) door.terminal.Press("x", minute * kMinute);
  door.terminal.Press("\x1b", 12 * kMinute + kSecond);
  door.comm.Receive("\r", 12 * kMinute + 2 * kSecond);  // ends the pause
  door.comm.Receive("\r", 12 * kMinute + 3 * kSecond);
  EXPECT_EQ(Ask({}), std::nullopt);
  EXPECT_EQ(s.time.TimeAdjust, -12);
}

// A session that runs past midnight, or for days (LOCAL left open): every
// minute and every second counts, through each midnight.
TEST(LongSessionTest, MinutesAndIdleSecondsCountOnPastMidnightAndWholeDays) {
  const struct {
    const char* name;
    Millis later;
    std::int16_t in_door;
  } cases[] = {
      {"PastMidnight", 14 * kHour, 14 * 60},
      {"ADayLess20Minutes", 24 * kHour - 20 * kMinute, 24 * 60 - 20},
      {"ADayAndAnHour", 25 * kHour, 25 * 60},
      {"ThreeDays", 72 * kHour + 30 * kSecond, 72 * 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoor door;  // 12-10-1996 10:05:00
    Session& s = door.session;
    s.caller.TimeAllowed = 32767;
    s.caller.LogonMinute = 10 * 60;
    s.time.DoorStartMinute = MinuteToday(s);
    s.input.LastActivity = SessionSeconds(s);
    door.clock.Advance(c.later);
    ComputeTimeLeft(s);
    EXPECT_EQ(s.time.MinutesInDoor, c.in_door);
    EXPECT_EQ(s.caller.MinutesUsed, c.in_door + 5);
    EXPECT_EQ(s.caller.TimeLeft, 32767 - c.in_door);
    EXPECT_EQ(SecondsSince(s, s.input.LastActivity), c.later / kSecond);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, WallClockStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly
