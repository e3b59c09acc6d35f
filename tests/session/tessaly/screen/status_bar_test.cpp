// The sysop's status bar and key help on rows 24-25.

#include "tessaly/screen/status_bar.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_door.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

// The bar attribute is fore 0 on back 7, which most cells of rows 24 and 25 use.
constexpr std::uint8_t kBar = MakeAttribute(0, 7);

// An 80-column row with texts placed at 1-based columns.
std::string Row(const std::vector<std::pair<int, std::string>>& pieces) {
  // Starts blank so that columns without a piece compare as spaces, because RowText returns all 80
  // columns.
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  return row;
}

class StatusBarTest : public ::testing::Test {
 protected:
  // Every test uses the same caller data: logon at 09:50 (minute 590), the door started at 10:00,
  // the clock at 10:05, and 60 minutes allowed.
  void SetUp() override {
    door.StartRemote();
    CallerInfo& c = s.caller;
    c.NodeNumber = 7;
    c.ErrorCorrecting = -1;
    c.UserName = "JOHN SMITH";
    c.LastCallDate = "12-01-96";
    c.SecurityLevel = 20;
    c.TimesOn = 5;
    c.Uploads = 3;
    c.Downloads = 14;
    c.LogonTime = "09:50";
    c.LogonMinute = 9 * 60 + 50;
    c.TimeAllowed = 60;
    c.DropFileType = kPcboardSys;
    c.SysopNext = "N";
    s.program.ProgramTitle = "Nexal Business Cards";
    s.program.ProgramVersion = "1.0";  // shown with one blank between
    s.time.DoorStartMinute = 10 * 60;  // the clock says 10:05
    s.display.CursorRow = 12;
    s.display.CursorColumn = 34;
  }

  TestDoor door;
  Session& s = door.session;
};

// MinutesUsed counts from logon: 605 - 590 = 15. TimeLeft counts from door start: 60 - (605 - 600)
// = 55. Both are printed at column 71 and stored in the caller record.
TEST_F(StatusBarTest, BothRowsColumnForColumn) {
  ShowStatusBar(s);
  EXPECT_EQ(s.screen.RowText(24), Row({{1, "7 (38400E) JOHN SMITH"},
                                       {27, "Nexal Business Cards 1.0"},
                                       {71, " 15"},
                                       {74, "N"},
                                       {75, "09:50"}}));
  EXPECT_EQ(s.screen.RowText(25), Row({{1, "G"},
                                       {3, "(12-01-96)"},
                                       {15, "Sec( 0)=20"},
                                       {27, "Times On= 5   Up:Dn=3:14"},
                                       {60, "HOME=Help"},
                                       {71, " 55"},
                                       {75, "10:05"}}));
  EXPECT_EQ(s.caller.MinutesUsed, 15);
  EXPECT_EQ(s.caller.TimeLeft, 55);
}

// HelpLineShown is set beforehand to show that drawing the bar clears it.
TEST_F(StatusBarTest, ColoursAndTheStateItLeaves) {
  s.screen.ConsoleWrite("\x1b[1;1Hrow one");
  s.display.HelpLineShown = 1;
  ShowStatusBar(s);
  // The node number and the blank after it use fore 14 on back 4, and the sysop-next letter
  // blinks.
  EXPECT_EQ(door.ScreenCell(24, 1), (Cell{'7', MakeAttribute(14, 4)}));
  EXPECT_EQ(door.ScreenCell(24, 2), (Cell{' ', MakeAttribute(14, 4)}));
  EXPECT_EQ(door.ScreenCell(24, 3), (Cell{'(', kBar}));
  EXPECT_EQ(door.ScreenCell(24, 74), (Cell{'N', MakeAttribute(0, 7, true)}));
  EXPECT_EQ(door.ScreenCell(24, 75), (Cell{'0', kBar}));
  EXPECT_EQ(door.ScreenCell(25, 80), (Cell{' ', kBar}));
  EXPECT_EQ(door.ScreenRow(1), "row one");  // nothing scrolled
  // The bar restores the window 1 to 23, attribute 15 on 0, the cursor at 12;34 and its
  // visibility, and it sends nothing.
  EXPECT_EQ(s.display.HelpLineShown, 0);
  EXPECT_EQ(s.screen.WindowTop(), 1);
  EXPECT_EQ(s.screen.WindowBottom(), 23);
  EXPECT_EQ(s.screen.Attribute(), MakeAttribute(15, 0));
  EXPECT_EQ(s.screen.CursorRow(), 12);
  EXPECT_EQ(s.screen.CursorColumn(), 34);
  EXPECT_TRUE(s.screen.CursorVisible());
  EXPECT_EQ(door.comm.sent(), "");  // the caller never sees it
}

// Times On pads to two columns and adds thousands commas. A logon minute of 605 - 1000 + 1440
// wraps the minutes used past midnight to 1000. TimeAllowed 0 shows 0 left, and a plain caller
// gets A where an ANSI caller gets G.
TEST_F(StatusBarTest, FieldForms) {
  const struct {
    const char* name;
    std::function<void(Session&)> set;
    int row, column;
    std::string text;
  } cases[] = {
      {"node 12", [](Session& s) { s.caller.NodeNumber = 12; }, 24, 1, "12(38400E)"},
      {"local: no E", [](Session& s) { s.display.LocalMode = 1; }, 24, 1, "7 (38400) JOHN"},
      {"no error correction", [](Session& s) { s.caller.ErrorCorrecting = 0; }, 24, 1,
       "7 (38400) JOHN"},
      {"plain caller", [](Session& s) { s.caller.AnsiMode = 0; }, 25, 1, "A (12-01-96)"},
      {"times on 0", [](Session& s) { s.caller.TimesOn = 0; }, 25, 27, "Times On= 0   Up"},
      {"times on 42", [](Session& s) { s.caller.TimesOn = 42; }, 25, 27, "Times On=42  Up"},
      {"times on 123", [](Session& s) { s.caller.TimesOn = 123; }, 25, 27, "Times On=123  Up"},
      {"times on 1234", [](Session& s) { s.caller.TimesOn = 1234; }, 25, 27,
       "Times On=1,234  Up:Dn=3:14 "},
      {"times on 12345", [](Session& s) { s.caller.TimesOn = 12345; }, 25, 27,
       "Times On=12,345  Up:Dn=3:14 "},
      {"minutes used 1000", [](Session& s) { s.caller.LogonMinute = 605 - 1000 + 1440; }, 24, 69,
       " 1000N09:50"},
      {"minutes used 999", [](Session& s) { s.caller.LogonMinute = 605 - 999 + 1440; }, 24, 69,
       "  999N09:50"},
      {"time left 1500", [](Session& s) { s.caller.TimeAllowed = 1505; }, 25, 69, " 1500 10:05"},
      {"time left 0", [](Session& s) { s.caller.TimeAllowed = 0; }, 25, 69, "    0 10:05"},
      {"not a PCBoard drop file", [](Session& s) { s.caller.DropFileType = kDoorSys; }, 24, 71,
       " 15 09:50"},
      {"security level", [](Session& s) { s.caller.SecurityLevel = 110; }, 25, 15, "Sec( 0)=110 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case draws on a fresh door that has the fixture's caller, program and time, so one
    // case's change cannot reach the next.
    TestDoor fresh;
    Session& t = fresh.session;
    t.caller = s.caller;
    t.program = s.program;
    t.time = s.time;
    t.display.CursorRow = 1;
    c.set(t);
    ShowStatusBar(t);
    EXPECT_EQ(t.screen.RowText(c.row).substr(static_cast<std::size_t>(c.column - 1), c.text.size()),
              c.text);
  }
}

// With 30 letters the name ends at column 41, so the title starts two blanks later at 44 instead
// of at the centring column 27.
TEST_F(StatusBarTest, TitleCentredUnlessTheNamePushesIt) {
  s.caller.UserName = std::string(30, 'W');  // the cursor ends at column 42
  ShowStatusBar(s);
  EXPECT_EQ(s.screen.RowText(24).substr(39, 30), "WW  Nexal Business Cards 1.0  ");

  // Exactly at the centring column, (79 - 24) / 2 = 27, is not beyond it.
  s.caller.UserName = std::string(15, 'W');
  ShowStatusBar(s);
  // Fifteen letters end at column 26, so the title stays at 27 with no gap.
  EXPECT_EQ(s.screen.RowText(24).substr(20, 12), "WWWWWWNexal ");
}

// Drawing is skipped, but MinutesUsed and TimeLeft are still set.
TEST_F(StatusBarTest, LocalDisplayOffDrawsNothingButRecomputesTime) {
  s.caller.LocalDisplay = 0;
  const ScreenCopy before = s.screen.Copy();
  ShowStatusBar(s);
  EXPECT_EQ(s.screen.Copy(), before);
  EXPECT_EQ(s.caller.MinutesUsed, 15);
  EXPECT_EQ(s.caller.TimeLeft, 55);
}

using HelpLineTest = StatusBarTest;

// ToggleHelpLine replaces both bar rows with the key help and sets HelpLineShown, while it keeps
// the window, the cursor and the cursor's visibility.
TEST_F(HelpLineTest, PcboardFamilyKeys) {
  s.caller.PrinterOn = -1;
  s.caller.PageBell = 0;
  s.caller.CallerAlarm = -1;
  ToggleHelpLine(s);
  EXPECT_EQ(s.display.HelpLineShown, 1);
  EXPECT_EQ(s.screen.RowText(24),
            "7 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
            "\x1b = Level- ");
  EXPECT_EQ(s.screen.RowText(25),
            "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat ");
  EXPECT_EQ(door.ScreenCell(24, 1), (Cell{'7', MakeAttribute(14, 4)}));
  EXPECT_EQ(door.ScreenCell(24, 3), (Cell{'A', kBar}));
  EXPECT_EQ(door.ScreenCell(25, 12), (Cell{'Y', kBar}));
  EXPECT_EQ(s.screen.WindowBottom(), 23);
  EXPECT_EQ(s.screen.CursorRow(), 12);
  EXPECT_EQ(s.screen.CursorColumn(), 34);
  EXPECT_TRUE(s.screen.CursorVisible());
}

// With a drop file other than PCBoard, the arrow keys get the long labels.
TEST_F(HelpLineTest, OtherDropFilesKeys) {
  s.caller.DropFileType = kDoorSys;
  s.caller.NodeNumber = 12;
  s.caller.PrinterOn = 1;  // only -1 counts as on
  s.caller.PageBell = -1;
  s.caller.CallerAlarm = 0;
  ToggleHelpLine(s);
  EXPECT_EQ(s.screen.RowText(24),
            "12 \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
            "\x1b = Subtract Level  ");
  EXPECT_EQ(s.screen.RowText(25).substr(0, 48), "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]");
}

// The second call draws the status bar again and clears HelpLineShown.
TEST_F(HelpLineTest, SecondPressBringsTheBarBack) {
  ToggleHelpLine(s);
  ToggleHelpLine(s);
  EXPECT_EQ(s.display.HelpLineShown, 0);
  EXPECT_EQ(s.screen.RowText(25).substr(0, 12), "G (12-01-96)");
}

// Showing the help leaves MinutesUsed at 0, and only the return to the bar recomputes it, to 15.
TEST_F(HelpLineTest, LocalDisplayOffDrawsNothingButTheTimeIsRecomputed) {
  s.caller.LocalDisplay = 0;
  const ScreenCopy before = s.screen.Copy();
  ToggleHelpLine(s);
  EXPECT_EQ(s.display.HelpLineShown, 1);
  EXPECT_EQ(s.caller.MinutesUsed, 0);
  ToggleHelpLine(s);
  EXPECT_EQ(s.display.HelpLineShown, 0);
  EXPECT_EQ(s.screen.Copy(), before);
  EXPECT_EQ(s.caller.MinutesUsed, 15);
  EXPECT_EQ(s.caller.TimeLeft, 55);
}

}  // namespace
}  // namespace tessaly
