/*
 * Tests how DetectGraphics settles AnsiMode on a TestDoor whose fake line delivers bytes at set
 * virtual-clock times. On a remote session it sends the cursor position request ESC[6n and counts
 * any reply as ANSI (-1), even a partial reply or an echo of the request. A partial reply costs
 * 250 ms more. Silence costs a second request and 4000 ms in all, and AnsiMode stays 0. Bytes that
 * arrive during the wait are read and dropped, while later ones stay for the menu. A local
 * session, or an AnsiMode already -1, counts as ANSI without any request.
 */
#include "door/graphics.hpp"

#include <gtest/gtest.h>

#include "support/test_door.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

class DetectGraphicsTest : public ::testing::Test {
 protected:
  DetectGraphicsTest() {
    door.StartRemote();
    s.caller.AnsiMode = 0;
  }
  Millis Elapsed() const { return door.clock.Ticks() - start_; }

  TestDoor door;
  Session& s = door.session;
  // Declared after door, so the clock exists when the start time is taken.
  Millis start_ = door.clock.Ticks();
};

TEST_F(DetectGraphicsTest, AnsweringTerminalIsAnsiAtOnceAndTheAnswerIsDropped) {
  door.comm.Receive("\x1b[24;80R", 120);
  door.comm.Receive("1", 1000);  // typed later: stays for the menu
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "\x1b[6n");
  EXPECT_EQ(Elapsed(), 120);
  EXPECT_FALSE(door.comm.CharactersWaiting());
  door.clock.Advance(1000);
  EXPECT_EQ(door.comm.ReadChar(), '1');
}

TEST_F(DetectGraphicsTest, AnAnswerCutShortCostsAQuarterSecondMore) {
  door.comm.Receive("\x1b[24", 100);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(Elapsed(), 100 + 250);
}

TEST_F(DetectGraphicsTest, AnswerToTheSecondRequestStillCounts) {
  door.comm.Receive("\x1b[1;1R", 2500);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "\x1b[6n\x1b[6n");
}

TEST_F(DetectGraphicsTest, EchoOfTheRequestCountsAsAnsi) {
  door.comm.Receive("^[[6n", 50);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
}

TEST_F(DetectGraphicsTest, SilentTerminalCostsTwoAttemptsAndStaysPlain) {
  door.comm.Receive("hello", 500);  // typed during the wait: read and lost
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, 0);
  EXPECT_EQ(Elapsed(), 4000);
  EXPECT_FALSE(door.comm.CharactersWaiting());
}

TEST_F(DetectGraphicsTest, DropFileSaidAnsiIsNeverTakenBack) {
  s.caller.AnsiMode = -1;
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
}

TEST_F(DetectGraphicsTest, LocalSessionIsAnsiWithoutAsking) {
  door.StartLocal();
  s.caller.AnsiMode = 0;
  door.comm.TakeSent();
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "");
}

}  // namespace
}  // namespace tessaly
