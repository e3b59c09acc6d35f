// A caller who sends nothing: GetInput sleeps until the next moment one of
// its passes has something to do, and that pass runs at that very second.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/test_door.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

constexpr Millis kSecond = 1000;

std::vector<Millis> Seconds(std::initializer_list<Millis> seconds) {
  std::vector<Millis> ticks;
  for (Millis second : seconds) ticks.push_back(second * kSecond);
  return ticks;
}

// The door started at 10:05:00 with an hour left; a menu waits 180 seconds.
class WakeUpTest : public ::testing::Test {
 protected:
  void Prepare() {
    s.caller.DropFileType = kDoorSys;
    s.caller.TimeAllowed = 60;
    s.caller.LogonMinute = 10 * 60;
    s.time.DoorStartMinute = MinuteToday(s);
    ComputeTimeLeft(s);
  }
  std::optional<int> AskMenu() {
    return door.RunUntilEnd(
        [&] { GetInput(s, {.maxLength = 1, .timeout = 180, .autoReturn = 1}); });
  }

  TestDoor door;
  Session& s = door.session;
};

TEST_F(WakeUpTest, RemoteCallerWakesForHalfMinutesReopensAndTheTimeOut) {
  door.StartRemote();
  Prepare();
  EXPECT_EQ(AskMenu(), std::nullopt);
  EXPECT_EQ(s.input.InputResult, "-1");
  // Passes at 52 and 54 follow the re-opens' own 2-second pauses, without a wait.
  EXPECT_EQ(door.waiter.wakes(), Seconds({30, 50, 60, 90, 110, 120, 150, 180, 181}));
  EXPECT_EQ(door.comm.opens(), 1 + 6);
}

TEST_F(WakeUpTest, LocalSessionWakesForHalfMinutesAndEveryOneRefreshesTheBar) {
  door.StartLocal();
  Prepare();
  EXPECT_EQ(AskMenu(), std::nullopt);
  EXPECT_EQ(door.waiter.wakes(), Seconds({30, 60, 90, 120, 150, 180, 181}));
  // The last refresh, at 10:08:00, counted three minutes in the door.
  EXPECT_EQ(s.caller.TimeLeft, 57);
  EXPECT_EQ(door.ScreenRow(25).substr(74, 5), "10:08");
}

TEST_F(WakeUpTest, IdleLimitEndsTheCallAtTheSecondItPasses) {
  door.StartLocal();
  Prepare();
  EXPECT_EQ(door.RunUntilEnd([&] { GetInput(s, {}); }), 0);
  EXPECT_EQ(door.waiter.wakes(), Seconds({30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 301}));
}

TEST_F(WakeUpTest, ModemCarrierIsLookedAtEverySecond) {
  door.StartRemote();
  Prepare();
  door.comm.set_carrier_only_by_looking(true);
  door.comm.LoseCarrier(20 * kSecond + 500);
  EXPECT_EQ(AskMenu(), 0);
  EXPECT_EQ(door.clock.Ticks(), 21 * kSecond);
}

}  // namespace
}  // namespace tessaly
