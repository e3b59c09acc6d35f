// The output routine and the line feed over the test doubles: exact bytes to
// the caller, exact cells on the sysop's mirror.

#include <gtest/gtest.h>

#include <string>

#include "support/caller_screen.hpp"
#include "support/test_door.hpp"
#include "tessaly/screen/display.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

// E is the escape byte, and Z is the SGR reset that ends each ShowText output to an ANSI caller in
// these expectations.
const std::string E = "\x1b";
const std::string Z = E + "[0m";

// Each test runs on a fresh TestDoor started as a remote session, so the output reaches both the
// caller's line and the sysop's mirror.
class ShowTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    door.StartRemote();
    // Rows 1 to 23 form the text window. The clamping, scrolling and bottom-row line feed tests
    // below all rely on 23 being its last row.
    s.screen.SetWindow(1, 23);
  }
  // Drains the bytes sent so far, so each expectation sees only the output since the previous
  // Sent().
  std::string Sent() { return door.comm.TakeSent(); }

  TestDoor door;
  Session& s = door.session;
};

// With no text, the position, the colour and the closing reset are still sent. Fore 2 on back 1
// goes out as 32 on 44, and the cursor lands on 4;9.
TEST_F(ShowTextTest, EmptyTextStillPlacesAndColoursTheCallersCursor) {
  ShowText(s, "", {.fore = 2, .back = 1, .row = 4, .column = 9});
  EXPECT_EQ(Sent(), E + "[4;9f" + E + "[0;32;44m" + Z);
  EXPECT_EQ(s.display.CursorRow, 4);
  EXPECT_EQ(s.display.CursorColumn, 9);
}

TEST_F(ShowTextTest, KeyPromptByteForByteOnBothScreens) {
  ShowText(s, "[@P@]revious [@N@]ext [@D@]ownload or [^Q^]uit : ",
           {.fore = 14, .row = 5, .column = 3, .markup = 1});
  // Fore 14 is sent as bright 33. Text between @ pairs switches to bright 36 (attribute 11) and
  // text between ^ pairs to bright 31 (attribute 12). Each span ends with a reset and a return to
  // the base colour.
  const std::string Y = E + "[1;33;40m", C = E + "[1;36;40m", R = E + "[1;31;40m";
  EXPECT_EQ(Sent(), E + "[5;3f" + Y + "[" + Z + C + "P" + Z + Y + "]revious [" + Z + C + "N" + Z +
                        Y + "]ext [" + Z + C + "D" + Z + Y + "]ownload or [" + Z + R + "Q" + Z + Y +
                        "]uit : " + Z);
  // ScreenRow omits trailing blanks, so the prompt's final space is not in the expected string.
  EXPECT_EQ(door.ScreenRow(5), "  [P]revious [N]ext [D]ownload or [Q]uit :");
  EXPECT_EQ(door.ScreenCell(5, 3), (Cell{'[', MakeAttribute(14, 0)}));
  EXPECT_EQ(door.ScreenCell(5, 4), (Cell{'P', MakeAttribute(11, 0)}));
  EXPECT_EQ(door.ScreenCell(5, 36), (Cell{'Q', MakeAttribute(12, 0)}));
  EXPECT_EQ(door.ScreenCell(5, 37), (Cell{']', MakeAttribute(14, 0)}));
  // The column advances by the 41 visible characters only, because the markers take no columns.
  EXPECT_EQ(s.display.CursorColumn, 3 + 41);
  // Afterwards the mirror is back on attribute 15 on 0, not on the text's colour 14.
  EXPECT_EQ(s.screen.Attribute(), MakeAttribute(15, 0));
}

TEST_F(ShowTextTest, PressEnterBlinksBrightWhite) {
  // A } pair with the % prefix shows ENTER blinking in bright white, which is attribute 15 with
  // blink.
  ShowText(s, " Press (%}ENTER}) to Continue ", {.fore = 14, .row = 23, .column = 1, .markup = 1});
  const std::string Y = E + "[1;33;40m";
  EXPECT_EQ(Sent(), E + "[23;1f" + Y + " Press (" + Z + E + "[1;37;40m" + E + "[5;37;40mENTER" + Z +
                        Y + ") to Continue " + Z);
  EXPECT_EQ(door.ScreenRow(23), " Press (ENTER) to Continue");
  EXPECT_EQ(door.ScreenCell(23, 9), (Cell{'E', MakeAttribute(15, 0, true)}));
  EXPECT_EQ(door.ScreenCell(23, 14), (Cell{')', MakeAttribute(14, 0)}));
  EXPECT_EQ(s.display.CursorColumn, 1 + 27);
}

TEST_F(ShowTextTest, BlinkingTextOnBothScreens) {
  // Fore 3 on back 4 is sent as 36 on 41, with 5 added for blink, and the mirror cell keeps the
  // blink bit.
  ShowText(s, "Hi", {.fore = 3, .back = 4, .blink = 1, .row = 2, .column = 2});
  EXPECT_EQ(Sent(), E + "[2;2f" + E + "[5;36;41mHi" + Z);
  EXPECT_EQ(door.ScreenCell(2, 2), (Cell{'H', MakeAttribute(3, 4, true)}));
}

TEST_F(ShowTextTest, MarkupSpansWithEveryPrefixOnTheLocalScreen) {
  // These are the second character's attributes from base fore 7. No prefix gives 11, * gives 3, %
  // adds blink, and * and % combine in either order.
  const struct {
    const char* text;
    std::uint8_t attr;
  } cases[] = {{"a@b@", MakeAttribute(11, 0)},
               {"a*@b@", MakeAttribute(3, 0)},
               {"a%@b@", MakeAttribute(11, 0, true)},
               {"a%*@b@", MakeAttribute(3, 0, true)},
               {"a*%@b@", MakeAttribute(3, 0, true)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ShowText(s, c.text, {.fore = 7, .row = 1, .column = 1, .markup = 1});
    EXPECT_EQ(door.ScreenRow(1), "ab");
    // The character outside the pair keeps the base colour 7 in each case.
    EXPECT_EQ(door.ScreenCell(1, 1), (Cell{'a', MakeAttribute(7, 0)}));
    EXPECT_EQ(door.ScreenCell(1, 2).attr, c.attr);
    EXPECT_EQ(s.display.CursorColumn, 3);
  }
}

// A lone @ is shown as text, so "a@b" takes three columns and ends on column 4. An empty @@ pair
// shows nothing, yet it still sends the span's colour switch and leaves the column on 10.
TEST_F(ShowTextTest, UnpairedAndEmptyMarkers) {
  ShowText(s, "a@b", {.row = 1, .column = 1, .markup = 1});
  EXPECT_EQ(Sent(), E + "[1;1f" + E + "[1;37;40ma@b" + Z);
  EXPECT_EQ(s.display.CursorColumn, 4);

  ShowText(s, "@@", {.row = 1, .column = 10, .markup = 1});
  const std::string W = E + "[1;37;40m";
  EXPECT_EQ(Sent(), E + "[1;10f" + W + Z + E + "[1;36;40m" + Z + W + Z);
  EXPECT_EQ(s.display.CursorColumn, 10);
}

TEST_F(ShowTextTest, LiteralNextShowsPairsButDropsPrefixesAndIsCleared) {
  // LiteralNext makes one call show its markers as text, and ShowText resets it to 0 afterwards.
  s.display.LiteralNext = 1;
  ShowText(s, "*@x@", {.row = 1, .column = 1, .markup = 1});
  EXPECT_EQ(Sent(), E + "[1;1f" + E + "[1;37;40m*@x@" + Z);
  EXPECT_EQ(s.display.CursorColumn, 1 + 2);  // the visible text is "x@"
  EXPECT_EQ(s.display.LiteralNext, 0);

  // With LiteralNext cleared, the same text is markup again, and the * prefix gives x the
  // non-bright 0;36 colour.
  ShowText(s, "*@x@", {.row = 1, .column = 1, .markup = 1});
  EXPECT_EQ(Sent(), E + "[1;1f" + E + "[1;37;40m" + Z + E + "[0;36;40mx" + Z + E + "[1;37;40m" + Z);
}

// The reset happens even with markup off and every option left at its default.
TEST_F(ShowTextTest, LiteralNextIsClearedEvenWithoutMarkup) {
  s.display.LiteralNext = 1;
  ShowText(s, "x", {});
  EXPECT_EQ(s.display.LiteralNext, 0);
}

TEST_F(ShowTextTest, CentringOnEightyColumns) {
  // Each case is a text length and its expected start column, with column 7 given. The column is
  // (80 - length) / 2, so 10 gives 35 and 0 gives 40. Lengths 79 and 80 give 1, and 81 leaves the
  // given 7.
  const struct {
    int length;
    int column;
  } cases[] = {{10, 35}, {76, 2}, {77, 1}, {79, 1}, {80, 1}, {81, 7}, {0, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ShowText(s, std::string(static_cast<std::size_t>(c.length), 'x'),
             {.row = 3, .column = 7, .center = 1});
    EXPECT_TRUE(Sent().starts_with(E + "[3;" + std::to_string(c.column) + "f" + E));
  }
}

// Only the 10 visible letters count: (80 - 10) / 2 = 35, so the mirror row has 34 blanks before
// them.
TEST_F(ShowTextTest, CentringCountsVisibleCharactersOnly) {
  ShowText(s, "@abcdefghij@", {.row = 3, .center = 1, .markup = 1});
  EXPECT_TRUE(Sent().starts_with(E + "[3;35f"));
  EXPECT_EQ(door.ScreenRow(3), std::string(34, ' ') + "abcdefghij");
}

// Row 30 is clamped to the window's bottom, 23, and column 0 keeps the current 12. Row -4 becomes
// 1 and column 99 becomes 80. The column after the text never passes 80, even after 100
// characters.
TEST_F(ShowTextTest, PositionsAreClampedAndZeroKeeps) {
  s.display.CursorColumn = 12;
  ShowText(s, "a", {.row = 30});
  EXPECT_EQ(Sent(), E + "[23;12f" + E + "[1;37;40ma" + Z);
  EXPECT_EQ(s.display.CursorRow, 23);
  EXPECT_EQ(s.display.CursorColumn, 13);

  ShowText(s, "b", {.row = -4, .column = 99});
  EXPECT_EQ(Sent(), E + "[1;80f" + E + "[1;37;40mb" + Z);
  EXPECT_EQ(s.display.CursorColumn, 80);

  ShowText(s, std::string(100, 'x'), {.row = 2, .column = 1});
  EXPECT_EQ(s.display.CursorColumn, 80);
}

// Fore 16 and back 8 are outside the colour ranges and fall back to 1;37;40.
TEST_F(ShowTextTest, OutOfRangeColoursShowWhiteOnBlack) {
  ShowText(s, "a", {.fore = 16, .back = 8, .row = 1, .column = 1});
  EXPECT_EQ(Sent(), E + "[1;1f" + E + "[1;37;40ma" + Z);
}

// With ColorMode 0 the caller gets the position, the visible text and the reset. The mirror cells
// keep the attribute that was set before the call.
TEST_F(ShowTextTest, WithoutColourPositionAndVisibleTextOnly) {
  s.caller.ColorMode = 0;
  s.screen.SetAttribute(MakeAttribute(15, 0));
  ShowText(s, "a@b@c", {.fore = 12, .back = 1, .row = 6, .column = 4, .markup = 1});
  EXPECT_EQ(Sent(), E + "[6;4fabc" + Z);
  EXPECT_EQ(door.ScreenRow(6), "   abc");
  EXPECT_EQ(door.ScreenCell(6, 5).attr, MakeAttribute(15, 0));  // no colour reached it
}

// With AnsiMode 0 the caller gets only the visible text, with no position or colour. The mirror
// still places it at column 20, and the cursor ends at 20 + 4.
TEST_F(ShowTextTest, WithoutAnsiTheCallerGetsVisibleTextLocalStillPlaced) {
  s.caller.AnsiMode = 0;
  ShowText(s, "Q@u@it", {.fore = 12, .row = 7, .column = 20, .markup = 1});
  EXPECT_EQ(Sent(), "Quit");
  EXPECT_EQ(door.ScreenRow(7), std::string(19, ' ') + "Quit");
  EXPECT_EQ(s.display.CursorColumn, 24);
  EXPECT_EQ(s.screen.Attribute(), MakeAttribute(15, 0));
}

TEST_F(ShowTextTest, BeepOnlyForARemoteCaller) {
  // ANSI is off, so the bell is the only byte after the text, and the sysop's screen never rings.
  s.caller.AnsiMode = 0;
  ShowText(s, "x", {.beep = 1});
  EXPECT_EQ(Sent(), "x\a");
  EXPECT_EQ(s.screen.Bells(), 0);

  // In a local session the bell is not sent either.
  s.display.LocalMode = 1;
  ShowText(s, "y", {.beep = 1});
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(s.screen.Bells(), 0);
}

// LocalMode sends nothing but still draws, and newLine moves the cursor row from 4 to 5.
TEST_F(ShowTextTest, LocalSessionSendsNothingButDraws) {
  s.display.LocalMode = 1;
  ShowText(s, "local", {.row = 4, .column = 1, .newLine = 1});
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(door.ScreenRow(4), "local");
  EXPECT_EQ(s.display.CursorRow, 5);
}

// LocalDisplay 0 leaves the mirror unchanged while the caller still gets every byte.
TEST_F(ShowTextTest, LocalDisplayOffLeavesTheMirrorAlone) {
  s.caller.LocalDisplay = 0;
  const ScreenCopy before = s.screen.Copy();
  ShowText(s, "hidden", {.row = 4, .column = 1});
  EXPECT_EQ(Sent(), E + "[4;1f" + E + "[1;37;40mhidden" + Z);
  EXPECT_EQ(s.screen.Copy(), before);
}

// ShowText takes the text by reference. textCase 1 upper-cases it, -1 lower-cases it, and 2 leaves
// it as it is.
TEST_F(ShowTextTest, CaseIsWrittenBackIntoTheCallersText) {
  std::string text = "Mixed Case";
  ShowText(s, text, {.row = 1, .column = 1, .textCase = 1});
  EXPECT_EQ(text, "MIXED CASE");
  EXPECT_EQ(Sent(), E + "[1;1f" + E + "[1;37;40mMIXED CASE" + Z);
  ShowText(s, text, {.textCase = -1});
  EXPECT_EQ(text, "mixed case");
  ShowText(s, text, {.textCase = 2});
  EXPECT_EQ(text, "mixed case");
}

// newLine sends a line end after the reset and puts the cursor on column 1 of the next row.
TEST_F(ShowTextTest, NewLineAfterTheText) {
  ShowText(s, "x", {.row = 3, .column = 5, .newLine = 1});
  EXPECT_EQ(Sent(), E + "[3;5f" + E + "[1;37;40mx" + Z + "\r\n");
  EXPECT_EQ(s.display.CursorRow, 4);
  EXPECT_EQ(s.display.CursorColumn, 1);
}

class LineFeedTest : public ShowTextTest {};

// Each count sends one line end and moves the cursor row down by one.
TEST_F(LineFeedTest, MovesDownAndToColumnOne) {
  s.display.CursorRow = 5;
  s.display.CursorColumn = 30;
  LineFeed(s, 2);
  EXPECT_EQ(Sent(), "\r\n\r\n");
  EXPECT_EQ(s.display.CursorRow, 7);
  EXPECT_EQ(s.display.CursorColumn, 1);
}

// A count of 0 or less sends nothing and leaves the column where it was.
TEST_F(LineFeedTest, NothingBelowOne) {
  s.display.CursorColumn = 30;
  LineFeed(s, 0);
  LineFeed(s, -3);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(s.display.CursorColumn, 30);
}

// Places both cursors on `row` as the door's output does, and forgets what that sent.
void PlaceOnRow(TestDoor& door, int row) {
  // Empty text with a row sends only a position and a colour, which PlaceOnRow then drains.
  ShowText(door.session, "", {.row = row, .column = 1});
  door.comm.TakeSent();
}

TEST_F(LineFeedTest, PastRowTwentyThreeTheCallerGetsASecondLineEnd) {
  // If the last input was exactly "\r", a feed past row 23 sends one line end; after each other
  // result here it sends two. The cursor row stays on 23 because the window scrolls.
  const struct {
    const char* input_result;
    std::string sent;
  } cases[] = {{"", "\r\n\r\n"}, {"-1", "\r\n\r\n"}, {"\r\r", "\r\n\r\n"}, {"\r", "\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input_result));
    s.input.InputResult = c.input_result;
    PlaceOnRow(door, 23);
    LineFeed(s, 1);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(s.display.CursorRow, 23);
  }
  // Once on the caller's bottom row, one line end moves his screen up.
  s.input.InputResult = "";
  PlaceOnRow(door, 22);
  // From row 22 the three feeds send one line end to reach 23, then two for the first feed past
  // it, then one.
  LineFeed(s, 3);
  EXPECT_EQ(Sent(),
            "\r\n"
            "\r\n\r\n"
            "\r\n");
}

// Without positioning the caller's screen is a roll of lines: each line end is one.
TEST_F(LineFeedTest, PastRowTwentyThreeACallerWithoutAnsiGetsOneLineEnd) {
  s.caller.AnsiMode = 0;
  s.display.CallerRows = 25;
  s.display.CursorRow = 23;
  LineFeed(s, 2);
  EXPECT_EQ(Sent(), "\r\n\r\n");
  EXPECT_EQ(s.display.CursorRow, 23);
}

// Returns count copies of CR LF, or an empty string for 0 or less.
std::string LineEnds(int count) {
  std::string ends;
  for (int n = 0; n < count; ++n) ends += "\r\n";
  return ends;
}

TEST_F(LineFeedTest, PastRowTwentyThreeATallerScreenGetsLineEndsDownToItsBottomAndOneMore) {
  // A reported row count from 24 to 255 replaces the answered one, while 23, 300 and 0 do not. The
  // line ends number rows - 23 + 1, or one fewer after an input of exactly "\r". So 30 rows give
  // 8, 60 give 38 and 255 give 233.
  const struct {
    int answered_rows;  // as the terminal answered the door
    int line_rows;      // as the line reports them (0: no report)
    const char* input_result;
    int line_ends;
  } cases[] = {
      {24, 0, "", 2},  {25, 0, "", 3},   {25, 0, "\r", 2}, {30, 0, "-1", 8}, {24, 25, "", 3},
      {25, 24, "", 2}, {25, 60, "", 38}, {25, 23, "", 3},  {24, 300, "", 2}, {24, 255, "", 233},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.answered_rows << " rows answered, " << c.line_rows << " reported, after "
                 << ::testing::PrintToString(c.input_result));
    s.display.CallerRows = static_cast<std::int16_t>(c.answered_rows);
    door.comm.set_caller_rows(c.line_rows);
    s.input.InputResult = c.input_result;
    PlaceOnRow(door, 23);
    LineFeed(s, 1);
    EXPECT_EQ(Sent(), LineEnds(c.line_ends));
    EXPECT_EQ(s.display.CursorRow, 23);
  }
}

// The idle log-off at a prompt on the bottom row: line feeds back to back,
// texts between them. The caller's screen moves up as the sysop's does, so his
// texts stand on the same rows with the same blank rows between them.
TEST_F(LineFeedTest, BackToBackFeedsAtTheBottomKeepTheCallersSpacingTheSysops) {
  for (const int rows : {24, 25, 50}) {
    SCOPED_TRACE(::testing::Message() << rows << " rows");
    s.display.CallerRows = static_cast<std::int16_t>(rows);
    // CallerScreen replays the sent bytes as a terminal of the given height, so its rows can be
    // compared with the sysop's.
    testing::CallerScreen caller(rows);
    ShowText(s, std::string(80, ' '), {.row = 1, .column = 1});  // a fresh screen on both sides
    for (int row = 1; row <= 22; ++row)
      ShowText(s, "row " + std::to_string(row), {.row = row, .column = 1});
    ShowText(s, "Your choice : ", {.row = 23, .column = 3});
    LineFeed(s, 2);
    ShowText(s, "Keyboard timeout", {.newLine = 1, .center = 1});
    LineFeed(s, 1);
    ShowText(s, "Thank you", {.newLine = 1, .center = 1});
    LineFeed(s, 1);
    ShowText(s, "Please wait", {.center = 1});
    ShowText(s, " ", {.newLine = 1});
    caller.Feed(Sent());

    // The sysop's window moved up seven rows, one for each line feed.
    EXPECT_EQ(door.ScreenRow(15), "row 22");
    EXPECT_EQ(door.ScreenRow(16), "  Your choice :");
    // For the centred texts, "Keyboard timeout" has 16 characters: (80 - 16) / 2 = 32, so 31
    // blanks precede it. "Thank you" starts at 35 and "Please wait" at 34.
    EXPECT_EQ(door.ScreenRow(18), std::string(31, ' ') + "Keyboard timeout");
    EXPECT_EQ(door.ScreenRow(20), std::string(34, ' ') + "Thank you");
    EXPECT_EQ(door.ScreenRow(22), std::string(33, ' ') + "Please wait");
    for (int row = 1; row <= 23; ++row)
      EXPECT_EQ(caller.Row(row), door.ScreenRow(row)) << "row " << row;
    for (int row = 24; row <= rows; ++row) EXPECT_EQ(caller.Row(row), "") << "row " << row;
    // Clears the window so the next height starts from a blank screen.
    s.screen.ClearWindow();
  }
}

TEST_F(LineFeedTest, LocalScreenScrollsInsideTheTextWindow) {
  // Writes directly to row 24, below the window, which the scroll must leave in place.
  s.screen.ConsoleWrite(E + "[24;1Hstatus");
  ShowText(s, "first", {.row = 22, .column = 1});
  ShowText(s, "last", {.row = 23, .column = 1});
  // The feed from row 23 scrolls rows 1 to 23 up by one, and the local cursor stays on row 23 at
  // column 1.
  LineFeed(s, 1);
  EXPECT_EQ(door.ScreenRow(21), "first");
  EXPECT_EQ(door.ScreenRow(22), "last");
  EXPECT_EQ(door.ScreenRow(23), "");
  EXPECT_EQ(door.ScreenRow(24), "status");
  EXPECT_EQ(s.screen.CursorRow(), 23);
  EXPECT_EQ(s.screen.CursorColumn(), 1);
}

TEST_F(LineFeedTest, LocalSessionSendsNothing) {
  // A local session sends nothing at the bottom row either, and the row stays 23.
  s.display.LocalMode = 1;
  s.display.CursorRow = 23;
  LineFeed(s, 2);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(s.display.CursorRow, 23);
}

}  // namespace
}  // namespace tessaly
