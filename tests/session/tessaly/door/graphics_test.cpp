/*
 * Tests DetectGraphics, which sends a cursor-position request over a fake line and decides from
 * the reply, read against a fake clock, whether a remote caller's terminal speaks ANSI. Any
 * recognisable reply sets AnsiMode to -1. A reply with a row and column also makes the door push
 * the cursor down 255 rows, ask again to learn the screen height, and then put the cursor back at
 * the first reported position. Each test checks the bytes sent, the milliseconds spent and the
 * input still waiting.
 */
#include "tessaly/door/graphics.hpp"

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
  // Declared after door, so door's clock already exists when this reads it; Elapsed measures from
  // here.
  Millis start_ = door.clock.Ticks();
};

TEST_F(DetectGraphicsTest, AnsweringTerminalIsAnsiAtOnceAndTheAnswerIsDropped) {
  // The first reply proves ANSI and gives the 24;80 position restored at the end. The second
  // replies to the bottom-row probe, so detection ends at 130 ms with both replies consumed, while
  // the '1' due at 1000 is not yet on the line.
  door.comm.Receive("\x1b[24;80R", 120);
  door.comm.Receive("\x1b[24;80R", 130);  // from the bottom row
  door.comm.Receive("1", 1000);           // typed later: stays for the menu
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "\x1b[6n\x1b[255B\x1b[6n\x1b[24;80H");
  EXPECT_EQ(Elapsed(), 130);
  EXPECT_FALSE(door.comm.CharactersWaiting());
  door.clock.Advance(1000);
  EXPECT_EQ(door.comm.ReadChar(), '1');
}

// Rows come from the reply to the bottom-row probe: 25 and 50 are taken, while 20, 999 and an
// unparsable reply leave the default 24. With no second reply the door waits one second after the
// first reply at 120, ending at 1120.
TEST_F(DetectGraphicsTest, TheCursorGoesToTheBottomRowAndBackToLearnTheRows) {
  const struct {
    const char* name;
    const char* bottom_answer;  // "" when the terminal stays silent
    int rows;
    Millis elapsed;
  } cases[] = {
      {"TwentyFive", "\x1b[25;7R", 25, 150},
      {"TwentyFour", "\x1b[24;7R", 24, 150},
      {"Fifty", "\x1b[50;7R", 50, 150},
      {"TooFewKeepTwentyFour", "\x1b[20;7R", 24, 150},
      {"TooManyKeepTwentyFour", "\x1b[999;7R", 24, 150},
      {"GarbledKeepsTwentyFour", "\x1b[2x5;7R", 24, 150},
      {"SilentKeepsTwentyFourAfterASecond", "", 24, 120 + 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoor fresh;
    fresh.StartRemote();
    fresh.session.caller.AnsiMode = 0;
    const Millis start = fresh.clock.Ticks();
    fresh.comm.Receive("\x1b[3;7R", start + 120);
    if (*c.bottom_answer != '\0') fresh.comm.Receive(c.bottom_answer, start + 150);
    DetectGraphics(fresh.session);
    EXPECT_EQ(fresh.session.caller.AnsiMode, -1);
    EXPECT_EQ(fresh.comm.sent(), "\x1b[6n\x1b[255B\x1b[6n\x1b[3;7H");
    EXPECT_EQ(fresh.session.display.CallerRows, c.rows);
    EXPECT_EQ(fresh.clock.Ticks() - start, c.elapsed);
    EXPECT_FALSE(fresh.comm.CharactersWaiting());
  }
}

// When the line already knows the caller's rows, only the position request is sent and detection
// ends with its reply at 120 ms.
TEST_F(DetectGraphicsTest, RowsTheLineReportedAreNotAskedFor) {
  door.comm.set_caller_rows(25);
  door.comm.Receive("\x1b[3;7R", 120);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "\x1b[6n");
  EXPECT_EQ(Elapsed(), 120);
}

// An echoed request, a row without a column and an empty row all count as ANSI but carry no
// position, so no bottom-row probe follows.
TEST_F(DetectGraphicsTest, AnAnswerWithoutAPositionIsNotAskedForRows) {
  for (const char* answer : {"^[[6n", "\x1b[24R", "\x1b[;5R"}) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    TestDoor fresh;
    fresh.StartRemote();
    fresh.session.caller.AnsiMode = 0;
    fresh.comm.Receive(answer, fresh.clock.Ticks() + 50);
    DetectGraphics(fresh.session);
    EXPECT_EQ(fresh.session.caller.AnsiMode, -1);
    EXPECT_EQ(fresh.comm.sent(), "\x1b[6n");
    EXPECT_EQ(fresh.session.display.CallerRows, 24);
  }
}

// A partial reply still means ANSI, but the door waits 250 ms more for the rest: 100 + 250 = 350.
TEST_F(DetectGraphicsTest, AnAnswerCutShortCostsAQuarterSecondMore) {
  door.comm.Receive("\x1b[24", 100);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(Elapsed(), 100 + 250);
}

// The first request goes unanswered in its window, so a second one is sent; the reply at 2500
// falls in that window and still leads to the probe.
TEST_F(DetectGraphicsTest, AnswerToTheSecondRequestStillCounts) {
  door.comm.Receive("\x1b[1;1R", 2500);
  door.comm.Receive("\x1b[24;1R", 2510);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "\x1b[6n\x1b[6n\x1b[255B\x1b[6n\x1b[1;1H");
}

TEST_F(DetectGraphicsTest, EchoOfTheRequestCountsAsAnsi) {
  door.comm.Receive("^[[6n", 50);
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
}

// Both unanswered attempts together make 4000 ms; "hello" is read as a non-answer and discarded.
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
  // Clears what StartLocal wrote, so the empty check shows that DetectGraphics itself sent
  // nothing.
  door.comm.TakeSent();
  DetectGraphics(s);
  EXPECT_EQ(s.caller.AnsiMode, -1);
  EXPECT_EQ(door.comm.sent(), "");
}

}  // namespace
}  // namespace tessaly
