/*
 * Tests ShowFile, PressEnter and EndDoor against a TestDoor that has started a remote session.
 * ShowFile finds a display file whatever its letter case and trims the name it was given in place.
 * It sends the file's bytes to the line and to the sysop's emulated screen. A q, X or blank from
 * the caller, or any local key, stops the send, while other typed keys stay queued for the next
 * GetInput. A missing file gets a notice on the line, a two-second wait, and the reason on the
 * sysop's screen or, when he has none, among the terminal notices. EndDoor is checked with no drop
 * file, in a local session, and with a plain-text farewell.
 */
#include "tessaly/door/display_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_door.hpp"
#include "tessaly/door/end_door.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using ::testing::HasSubstr;
using testing::TestDoor;

class DisplayFilesTest : public ::testing::Test {
 protected:
  // Starting sends output, so TakeSent clears it and each test sees only what its own call sends.
  // ComputeTimeLeft runs after the allowance and the start minute are set, so the time left
  // reflects them.
  DisplayFilesTest() {
    door.StartRemote();
    s.caller.TimeAllowed = 60;
    s.time.DoorStartMinute = 10 * 60 + 5;
    ComputeTimeLeft(s);
    door.comm.TakeSent();
  }
  TestDoor door;
  Session& s = door.session;
};

// Repeating A to Z bytes of a given length, so a send that was cut off differs from the whole.
std::string Pattern(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>('A' + i % 26);
  return bytes;
}

TEST_F(DisplayFilesTest, SendsTheFileWholeToBothScreens) {
  door.files.SetFile("1.ANS", "\x1b[2J\x1b[3;5H\x1b[1;33mMenu" + Pattern(995));
  std::string name = "  1.ans ";  // found whatever its case; the name is left trimmed
  ShowFile(s, name);
  EXPECT_EQ(name, "1.ans");
  EXPECT_EQ(door.comm.sent(), "\x1b[2J\x1b[3;5H\x1b[1;33mMenu" + Pattern(995));
  EXPECT_EQ(door.ScreenRow(3).substr(4, 4), "Menu");
  EXPECT_EQ(door.ScreenCell(3, 5).attr, MakeAttribute(14, 0));
  EXPECT_EQ(s.screen.WindowBottom(), 23);
}

TEST_F(DisplayFilesTest, EmptyFileSendsNothing) {
  door.files.SetFile("empty.asc", "");
  std::string name = "empty.asc";
  ShowFile(s, name);
  EXPECT_EQ(door.comm.sent(), "");
}

TEST_F(DisplayFilesTest, CallerStopsWithQXOrBlank) {
  for (const char* stop : {"q", "X", " "}) {
    // The stop key is queued before the show starts, so none of the 1000 bytes goes out.
    door.files.SetFile("long.ans", Pattern(1000));
    door.comm.Receive(stop);
    std::string name = "long.ans";
    ShowFile(s, name);
    EXPECT_EQ(door.comm.TakeSent(), "") << stop;
  }
}

// Keys typed while a screen goes out, other than those that stop it, are
// the answer to the next prompt, in order.
TEST_F(DisplayFilesTest, KeysTypedAheadWaitForTheNextPrompt) {
  const struct {
    const char* typed;
    bool whole;  // the screen went out whole
    const char* answer;
  } cases[] = {
      {"12", true, "12"},
      {"3q", false, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    door.comm.TakeSent();
    door.files.SetFile("long.ans", Pattern(4000));
    door.comm.Receive(c.typed);
    std::string name = "long.ans";
    ShowFile(s, name);
    // With 12 typed, all 4000 bytes go out and both keys wait. With 3q, the q stops the send and
    // only 3 is left.
    EXPECT_EQ(door.comm.TakeSent() == Pattern(4000), c.whole);
    // The Enter arrives one second later and ends GetInput's answer.
    door.comm.Receive("\r", door.clock.Ticks() + 1000);
    ASSERT_EQ(door.RunUntilEnd([&] { GetInput(s, {.maxLength = 5, .echo = 0}); }), std::nullopt);
    EXPECT_EQ(s.input.InputResult, c.answer);
  }
}

TEST_F(DisplayFilesTest, LocalKeyStopsTheDisplay) {
  door.files.SetFile("long.ans", Pattern(1000));
  // A key pressed at the sysop's keyboard stops the file just as a caller's stop key does.
  door.terminal.Press("a");
  std::string name = "long.ans";
  ShowFile(s, name);
  EXPECT_EQ(door.comm.sent(), "");
}

TEST_F(DisplayFilesTest, MissingFileIsReportedToTheCaller) {
  std::string name = "2.ans";
  const Millis start = door.clock.Ticks();
  ShowFile(s, name);
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[1;31;40mFile not found!\x1b[0m\a\r\n"));
  // The notice costs exactly 2000 ms of the door's clock.
  EXPECT_EQ(door.clock.Ticks() - start, 2000);
  // The sysop's screen names the file and the reason on that row; the cursor
  // stays where the caller's is.
  const std::string named = "cannot open the display file /door/2.ans: No such file or directory";
  EXPECT_EQ(door.ScreenRow(s.screen.CursorRow() - 1), named);
  EXPECT_EQ(door.ScreenCell(s.screen.CursorRow() - 1, 1).attr, MakeAttribute(12, 0));
  EXPECT_EQ(s.screen.CursorColumn(), 1);
  EXPECT_EQ(s.screen.CursorRow(), s.display.CursorRow);
  EXPECT_TRUE(door.terminal.notices().empty());  // he sees it on his screen

  // When the sysop has no screen, the same failure goes to the terminal notices with the nexal:
  // prefix.
  TestDoor background(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
  background.StartRemote();
  ShowFile(background.session, name);
  EXPECT_THAT(background.terminal.notices(), ::testing::ElementsAre("nexal: " + named));
}

TEST_F(DisplayFilesTest, PressEnterOnRow23ScrollsThenClearsItsPrompt) {
  s.display.CursorRow = 23;
  s.display.CursorColumn = 7;
  door.comm.Receive("\r", 1000);
  // Starting at row 23, column 7, the prompt is drawn on row 23 at column 26 and erased after
  // Enter. The cursor ends at column 1 of row 23, and KeepLine is cleared.
  door.RunUntilEnd([&] { PressEnter(s); });
  const std::string& sent = door.comm.sent();
  EXPECT_THAT(sent, HasSubstr("\x1b[23;26f\x1b[1;31;40m Press (\x1b[0m"));
  EXPECT_THAT(sent, HasSubstr("ENTER"));
  EXPECT_EQ(door.ScreenRow(23), "");  // the prompt is gone again
  EXPECT_EQ(s.display.CursorRow, 23);
  EXPECT_EQ(s.display.CursorColumn, 1);
  EXPECT_EQ(s.input.KeepLine, 0);
}

TEST_F(DisplayFilesTest, PressEnterWithoutAnsiLeavesItsPrompt) {
  s.caller.AnsiMode = 0;
  s.display.CursorRow = 10;
  s.display.CursorColumn = 1;
  door.comm.Receive("\r", 1000);
  door.RunUntilEnd([&] { PressEnter(s); });
  // Without ANSI the prompt is a new line, 27 blanks and the text, and it is never erased.
  EXPECT_EQ(door.comm.sent(), "\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue ");
}

TEST_F(DisplayFilesTest, EndDoorWithoutDropFileShowsTheWriteError) {
  const Millis start = door.clock.Ticks();
  // With no drop file to write, EndDoor shows the error on row 20, waits 4000 ms and ends with
  // kExitFailure. Nothing is sent to the caller.
  EXPECT_EQ(door.RunUntilEnd([&] { EndDoor(s, "N"); }), tessaly::kExitFailure);
  EXPECT_EQ(door.ScreenRow(20), std::string(19, ' ') + "Error writing System File!!");
  EXPECT_EQ(door.ScreenCell(8, 20), (Cell{'#', 207}));
  EXPECT_EQ(door.clock.Ticks() - start, 4000);
  EXPECT_EQ(door.comm.sent(), "");
}

TEST_F(DisplayFilesTest, EndDoorInALocalSessionReturnsToDos) {
  s.start.Command = CommandLine({"LOCAL"});
  // A LOCAL command line ends with code 0 and shows its farewell somewhere in rows 1 to 25, with
  // nothing sent on the line.
  EXPECT_EQ(door.RunUntilEnd([&] { EndDoor(s, "Y"); }), 0);
  bool found = false;
  for (int row = 1; row <= 25; ++row) found |= door.ScreenRow(row) == "Returning you to DOS";
  EXPECT_TRUE(found);
  EXPECT_EQ(door.comm.sent(), "");
}

TEST_F(DisplayFilesTest, FarewellWithoutAnsiIsCentredByBlanks) {
  s.caller.AnsiMode = 0;
  s.caller.DropFileType = kDoorSys;
  s.caller.BbsName = " Nexal BBS ";
  s.program.ProgramTitle = std::string(60, 'T');  // over 58: one blank before
  // The second farewell line is indented (80-36)/2, that is 22 blanks, and shows the BBS name
  // trimmed. A title over 58 characters gets only one blank before it.
  EXPECT_EQ(door.RunUntilEnd([&] { EndDoor(s, "y"); }), 0);
  EXPECT_EQ(door.comm.sent(), "\r\n"
                              " Thank you for using " + std::string(60, 'T') + "\r\n"
                              "\r\n" +
                              std::string((80 - 36) / 2, ' ') +
                              "Please wait while Nexal BBS reloads. \r\n");
}

}  // namespace
}  // namespace tessaly
