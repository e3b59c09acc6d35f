// The start of a session: command line, configuration file, the reader chosen
// by the drop file's name, the local or remote decision.

#include "tessaly/door/start_door.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_door.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/screen/banner.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TestDoor;

// The type is chosen from the file name alone, in any case and under either kind of folder
// separator; a longer name such as door.sys.bak, an empty path and an unlisted name all give
// kNoDropFile. Any single character after DORINFO, digit or letter, gives kDorInfoDef.
TEST(DropFileSelection, EveryRowOfTheTableWhateverTheCase) {
  const std::vector<std::pair<const char*, int>> rows = {
      {"C:\\PCB\\PCBOARD.SYS", kPcboardSys},
      {"/bbs/pcboard.sys", kPcboardSys},
      {"/bbs/USERS.SYS", kUsersSys},
      {"/bbs/door.sys", kDoorSys},
      {"/bbs/CallInfo.Bbs", kCallInfoBbs},
      {"/bbs/DORINFO1.DEF", kDorInfoDef},
      {"/bbs/dorinfo2.def", kDorInfoDef},
      {"/bbs/DORINFOA.DEF", kDorInfoDef},
      {"/bbs/SFDOORS.DAT", kSfDoorsDat},
      {"/bbs/userinfo.dat", kUserInfoDat},
      {"/bbs/GTUSER.BBS", kGtUserBbs},
      {"/bbs/tribbs.sys", kTriBbsSys},
      {"/bbs/Door32.Sys", kDoor32Sys},
      {"/bbs/door.sys.bak", kNoDropFile},
      {"", kNoDropFile},
      {"/bbs/CHAIN.TXT", kNoDropFile},
  };
  for (const auto& [path, type] : rows) EXPECT_EQ(DropFileTypeForPath(path), type) << path;
}

// Only the last path component is judged, and it must be a whole known name.
TEST(DropFileNames, OnlyTheNamesBoardsGiveTheirDropFiles) {
  for (const char* path :
       {"/bbs/node1/DOOR.SYS", "door32.sys", "/bbs/Door32.Sys", "PCBOARD.SYS", "users.sys",
        "CALLINFO.BBS", "/bbs/DORINFO1.DEF", "dorinfoa.def", "SFDOORS.DAT", "USERINFO.DAT",
        "GTUSER.BBS", "TRIBBS.SYS"}) {
    EXPECT_TRUE(IsDropFileName(path)) << path;
  }
  // DORINFO needs exactly one digit or letter before .DEF, so a missing character, two digits or a
  // dash are refused; /bbs/DOOR.SYS/door.cfg fails because its last component is door.cfg.
  for (const char* path : {"node1.cfg", "nexal.cfg", "/bbs/door.sys.bak", "/bbs/MYDOOR.SYS",
                           "DORINFO.DEF", "DORINFO10.DEF", "DORINFO-.DEF", "/bbs/DOOR.SYS/door.cfg",
                           "CHAIN.TXT", ""}) {
    EXPECT_FALSE(IsDropFileName(path)) << path;
  }
}

// Marker names match in any case and are looked up in the environment. Each marker is replaced
// only where it first occurs, so the second %PCBNODE% in "/n%PCBNODE%/%PCBNODE%" stays as written.
// An unset variable becomes empty text.
TEST(ConfigurationMarkers, ExpandedAtTheirFirstOccurrenceInAnyCase) {
  FakeEnvironment env;
  env.Set("PCBDRIVE", "C:");
  env.Set("PCBDIR", "\\PCB\\");
  env.Set("PCBNODE", "3");
  EXPECT_EQ(ExpandMarkers("%PCBDRIVE%%PCBDIR%PCBOARD.SYS", env), "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(ExpandMarkers("/srv/Node%pcbnode%/door.sys", env), "/srv/Node3/door.sys");
  EXPECT_EQ(ExpandMarkers("/n%PCBNODE%/%PCBNODE%", env), "/n3/%PCBNODE%");
  EXPECT_EQ(ExpandMarkers("/bbs/%WCNODEID%/DOOR.SYS", env), "/bbs//DOOR.SYS");  // unset: empty
}

// The interrupt comes from a word after the configuration path that starts with / or * and holds a
// number or a %IRQ% marker. /FD, a bare *, a marker without a prefix and a missing word all give
// 0. Switches such as /TELNET and /utf8 may come before the number.
TEST(CommandLineInterrupt, SlashNumberIrqVariableOrNothing) {
  FakeEnvironment env;
  env.Set("IRQ", "5");
  struct Case {
    std::vector<std::string> words;
    std::int16_t irq;
  };
  for (const Case& k :
       {Case{{"door.cfg", "/3"}, 3}, Case{{"door.cfg", "/FD"}, 0}, Case{{"door.cfg", "/10"}, 10},
        Case{{"door.cfg", "*%IRQ%"}, 5}, Case{{"door.cfg", "/%irq%"}, 5},
        Case{{"door.cfg", "%IRQ%"}, 0}, Case{{"/srv/bbs/door.cfg"}, 0}, Case{{"door.cfg", "*"}, 0},
        Case{{"door.cfg"}, 0}, Case{{"door.cfg", "/TELNET", "/3"}, 3},
        Case{{"door.cfg", "/utf8", "/TELNET", "/10"}, 10}, Case{{"door.cfg", "/TELNET"}, 0}}) {
    EXPECT_EQ(InterruptLine(CommandLine(k.words), env), k.irq) << CommandLine(k.words).Text();
  }
}

// Shared fixture: Command replaces the start command line, Config writes a configuration file as
// joined text lines, and Start runs StartDoor to its end. Every successful start in this file
// expects std::nullopt from Start.
class StartDoorTest : public ::testing::Test {
 protected:
  TestDoor door;
  Session& s = door.session;
  CallerInfo& c = s.caller;

  void Command(std::vector<std::string> words) { s.start.Command = CommandLine(words); }
  void Config(const std::string& path, const std::vector<std::string>& lines) {
    door.files.SetFile(path, JoinTextLines(lines));
  }
  std::optional<int> Start() {
    return door.RunUntilEnd([&] { StartDoor(s); });
  }
  // Empty when the door wrote no error log.
  std::string ErrorLog() { return door.files.FileBytes("TESSALY.ERR").value_or(""); }
};

// LOCAL fills the caller with fixed defaults and touches no file. LogonMinute 605 is 10 * 60 + 5
// from the fake clock's 10:05. The same moment starts the door's time and the last-activity mark,
// and the time left equals the 999 minutes allowed.
TEST_F(StartDoorTest, LocalOnTheCommandLineNeedsNoFiles) {
  Command({"LOCAL"});
  EXPECT_EQ(Start(), std::nullopt);
  EXPECT_EQ(c.UserName, "SysOp");
  EXPECT_EQ(c.UserFirstName, "SysOp");
  EXPECT_EQ(c.TimeAllowed, 999);
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.BbsName, "Local");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(c.LogonTime, "10:05");
  EXPECT_EQ(c.LogonMinute, 605);
  EXPECT_EQ(c.LastCallDate, "121096");
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(c.PortRate, "LOCAL");
  EXPECT_EQ(c.AnsiMode, -1);
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.DropFileType, kNoDropFile);
  EXPECT_EQ(s.display.LocalMode, 1);
  EXPECT_EQ(s.time.DoorStartMinute, 605);
  EXPECT_EQ(SecondsToday(s), 10 * 3600 + 5 * 60);
  EXPECT_EQ(s.input.LastActivity, SessionSeconds(s));
  EXPECT_EQ(c.TimeLeft, 999);
  EXPECT_TRUE(door.files.Names().empty());
}

// With no configuration file named, the door draws its banner, prints the message on row 20 after
// 19 spaces, rings once, pauses 3000 ms and ends with the start-failure code, creating no file.
TEST_F(StartDoorTest, NoConfigurationFileNamed) {
  Command({});
  const Millis start = door.clock.Ticks();
  EXPECT_EQ(Start(), tessaly::kExitStartFailure);
  EXPECT_EQ(door.ScreenRow(20), std::string(19, ' ') + "No Configuration file has been specified!");
  EXPECT_EQ(door.ScreenCell(kBannerRow, kBannerColumn), (Cell{'#', kBannerAttribute}));
  EXPECT_EQ(s.screen.Bells(), 1);
  EXPECT_EQ(door.clock.Ticks() - start, 3000);
  EXPECT_TRUE(door.files.Names().empty());
}

// When the sysop cannot see the local screen, each message line becomes its own notice prefixed
// "nexal: ", including every line of the list of known drop files.
TEST(StartDoorNotice, ASysopWithoutADrawnScreenIsToldWhy) {
  TestDoor background(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
  background.session.start.Command = CommandLine({});
  background.RunUntilEnd([&] { StartDoor(background.session); });
  EXPECT_THAT(background.terminal.notices(),
              ElementsAre("nexal: No Configuration file has been specified!"));

  TestDoor unknown(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
  unknown.files.SetFile("door.cfg", "/bbs/CHAIN.TXT\r\nB\r\nS\r\nO\r\n");
  unknown.session.start.Command = CommandLine({"door.cfg"});
  unknown.RunUntilEnd([&] { StartDoor(unknown.session); });
  EXPECT_THAT(
      unknown.terminal.notices(),
      ElementsAre("nexal: Configuration error!  You must specify the path to one of the following:",
                  HasSubstr("nexal: USERS.SYS"), HasSubstr("nexal: DORINFOx.DEF")));
}

TEST_F(StartDoorTest, ConfigurationLinesAndTheMarkersExample) {
  door.environment.Set("PCBDRIVE", "C:");
  door.environment.Set("PCBDIR", "\\PCB\\");
  Config("door.cfg",
         {"  %PCBDRIVE%%pcbdir%PCBOARD.SYS  ", "  The Example BBS ", " Pat ", " Sysop "});
  Command({"door.cfg"});
  EXPECT_EQ(Start(), tessaly::kExitFailure);  // no such PCBOARD.SYS here
  EXPECT_EQ(c.DropFilePath, "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(c.DropFileType, kPcboardSys);
  EXPECT_EQ(c.BbsName, "The Example BBS");
  EXPECT_EQ(c.SysopName, "Pat Sysop");
  EXPECT_THAT(ErrorLog(), HasSubstr("ERROR #  53  in Line 50  ON"));
}

// The drop file path is kept exactly as the configuration gives it, mixed case included.
TEST_F(StartDoorTest, PathsKeepTheirCase) {
  Config("/Srv/BBS/door.cfg", {"/Srv/Node1/Door.Sys", "B", "S", "O"});
  door.files.SetFile("/Srv/Node1/Door.Sys", "LOCAL\r\n0\r\n8\r\n1\r\n");
  Command({"/Srv/BBS/door.cfg"});
  EXPECT_EQ(Start(), std::nullopt);
  EXPECT_EQ(c.DropFilePath, "/Srv/Node1/Door.Sys");
  EXPECT_EQ(c.DropFileType, kDoorSys);
}

// Every row of the type table starts its own reader: with the drop file missing,
// the reader's own checkpoint shows which one ran.
TEST_F(StartDoorTest, EachNameStartsItsReader) {
  // line is the checkpoint the reader logs with error 53 when its drop file is missing.
  struct Row {
    const char* name;
    int type;
    int line;
  };
  for (const Row& row : {Row{"PCBOARD.SYS", kPcboardSys, 50}, Row{"USERS.SYS", kUsersSys, 80},
                         Row{"DOOR.SYS", kDoorSys, 30}, Row{"CALLINFO.BBS", kCallInfoBbs, 20},
                         Row{"DORINFO1.DEF", kDorInfoDef, 40}, Row{"dorinfo2.def", kDorInfoDef, 40},
                         Row{"DORINFOA.DEF", kDorInfoDef, 40}, Row{"SFDOORS.DAT", kSfDoorsDat, 120},
                         Row{"USERINFO.DAT", kDoorSys, 30},  // DOOR.SYS first
                         Row{"GTUSER.BBS", kGtUserBbs, 45}, Row{"TRIBBS.SYS", kTriBbsSys, 73},
                         Row{"door32.sys", kDoor32Sys, 125}}) {
    TestDoor fresh;
    fresh.files.SetFile("door.cfg", std::string("/bbs/") + row.name + "\r\nB\r\nS\r\nO\r\n");
    fresh.session.start.Command = CommandLine({"door.cfg"});
    EXPECT_EQ(fresh.RunUntilEnd([&] { StartDoor(fresh.session); }), tessaly::kExitFailure)
        << row.name;
    EXPECT_EQ(fresh.session.caller.DropFileType, row.type) << row.name;
    EXPECT_THAT(fresh.files.FileBytes("TESSALY.ERR").value_or(""),
                HasSubstr("ERROR #  53  in Line" + NumberText(row.line) + "  ON"))
        << row.name;
  }
}

// The configuration names USERINFO.DAT while the files are stored in lower case, so both are found
// regardless of case. DOOR.SYS supplies the port and the node; USERINFO.DAT supplies the time
// allowed and the caller's name.
TEST_F(StartDoorTest, UserInfoReadsDoorSysFromTheSameFolderFirst) {
  Config("door.cfg", {"/bbs/USERINFO.DAT", "B", "S", "O"});
  door.files.SetFile("/bbs/door.sys",
                     "COM2:\r\n2400\r\n8\r\n4\r\n" + std::string(14, '\n') + "60\r\n");
  door.files.SetFile("/bbs/userinfo.dat",
                     "JOHN EXAMPLE\r\n2400\r\n\r\n\r\nN\r\n13:05\r\n\r\n45\r\n");
  Command({"door.cfg"});
  EXPECT_EQ(Start(), std::nullopt);
  EXPECT_EQ(c.DropFileType, kUserInfoDat);
  EXPECT_EQ(c.TimeAllowed, 45);
  EXPECT_EQ(c.NodeNumber, 4);  // from DOOR.SYS
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.UserFirstName, "JOHN");
  EXPECT_EQ(s.display.LocalMode, 0);

  // Here DOOR.SYS opens but USERINFO.DAT is missing, so the USERINFO reader fails at its own
  // checkpoint 75.
  TestDoor missing;
  missing.files.SetFile("door.cfg", "/bbs/USERINFO.DAT\r\nB\r\nS\r\nO\r\n");
  missing.files.SetFile("/bbs/DOOR.SYS", "COM1:\r\n2400\r\n");
  missing.session.start.Command = CommandLine({"door.cfg"});
  EXPECT_EQ(missing.RunUntilEnd([&] { StartDoor(missing.session); }), tessaly::kExitFailure);
  EXPECT_THAT(missing.files.FileBytes("TESSALY.ERR").value_or(""),
              HasSubstr("ERROR #  53  in Line 75  ON"));
}

TEST_F(StartDoorTest, GtUserTakesPortAndNodeFromTheConfiguration) {
  struct Case {
    std::vector<std::string> extra;
    std::int16_t port;
    std::int16_t node;
  };
  for (const Case& k :
       {Case{{}, 1, 1}, Case{{"3", "2"}, 3, 2}, Case{{"0", "-5"}, 1, 1}, Case{{"4"}, 4, 1}}) {
    TestDoor fresh;
    std::vector<std::string> lines = {"/bbs/GTUSER.BBS", "B", "S", "O"};
    lines.insert(lines.end(), k.extra.begin(), k.extra.end());
    fresh.files.SetFile("door.cfg", JoinTextLines(lines));
    fresh.files.SetFile("/bbs/gtuser.bbs", "A JOE X 1 2400 ANSI 06-11-94 60 45 10:00\r\n");
    fresh.session.start.Command = CommandLine({"door.cfg"});
    EXPECT_EQ(fresh.RunUntilEnd([&] { StartDoor(fresh.session); }), std::nullopt);
    EXPECT_EQ(fresh.session.caller.ComPort, k.port);
    EXPECT_EQ(fresh.session.caller.NodeNumber, k.node);
    EXPECT_EQ(fresh.session.caller.TimeAllowed, 40);
    EXPECT_EQ(fresh.session.display.LocalMode, 0);
  }
}

// A zero speed makes the session local even though the drop file names COM port 2.
TEST_F(StartDoorTest, TheSpeedDecidesLocalEvenWithAPortNumber) {
  Config("door.cfg", {"/bbs/TRIBBS.SYS", "B", "S", "O"});
  door.files.SetFile(
      "/bbs/TRIBBS.SYS",
      "1\r\nAnn Example\r\nPW\r\n10\r\nN\r\nY\r\n30\r\n\r\n\r\n\r\n1\r\n2\r\n0\r\n0\r\n");
  Command({"door.cfg"});
  EXPECT_EQ(Start(), std::nullopt);
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(s.display.LocalMode, 1);
  EXPECT_EQ(c.UserFirstName, "Ann");
}

// /FD sets FossilMode 1 and, not being a number, leaves the interrupt at 0. The status bar on row
// 24 shows the caller, and the door's own record of the cursor is left matching the real screen
// cursor.
TEST_F(StartDoorTest, RemoteDoorSysWithTheStatusBarDrawn) {
  Config("door.cfg", {"/bbs/DOOR.SYS", "B", "S", "O"});
  door.files.SetFile("/bbs/DOOR.SYS",
                     "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nY\r\nY\r\n"
                     "Dana Example\r\n");
  Command({"door.cfg", "/FD"});
  EXPECT_EQ(Start(), std::nullopt);
  EXPECT_EQ(s.display.LocalMode, 0);
  EXPECT_EQ(s.start.FossilMode, 1);
  EXPECT_EQ(s.start.ComIrq, 0);
  EXPECT_EQ(c.UserFirstName, "Dana");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_THAT(door.ScreenRow(24), HasSubstr("Dana Example"));
  EXPECT_EQ(s.display.CursorRow, s.screen.CursorRow());
  EXPECT_EQ(s.display.CursorColumn, s.screen.CursorColumn());
}

// The node numbers a console can ask for; a drop file with another is refused.
TEST(StartDoorNode, ADropFileWithAnotherNodeNumberIsRefused) {
  // 32767 is the largest std::int16_t; node 0 and negative nodes end the start with the
  // start-failure code.
  struct Case {
    const char* node;
    std::optional<int> ended;
  };
  for (const Case& k : {Case{"1", std::nullopt}, Case{"32767", std::nullopt},
                        Case{"0", tessaly::kExitStartFailure}, Case{"-3", tessaly::kExitStartFailure}}) {
    TestDoor door;
    door.files.SetFile("door.cfg", "/bbs/DOOR.SYS\r\nB\r\nS\r\nO\r\n");
    door.files.SetFile("/bbs/DOOR.SYS", "COM1:\r\n38400\r\n8\r\n" + std::string(k.node) +
                                            "\r\n38400\r\nY\r\nN\r\nY\r\nY\r\nDana Example\r\n");
    door.session.start.Command = CommandLine({"door.cfg", "/FD"});
    EXPECT_EQ(door.RunUntilEnd([&] { StartDoor(door.session); }), k.ended) << k.node;
    if (!k.ended) continue;
    std::string screen;
    // The refusal's row is not fixed, so every screen row is joined and searched.
    for (int row = 1; row <= kScreenRows; ++row) screen += door.ScreenRow(row) + "\n";
    EXPECT_THAT(screen, HasSubstr("/bbs/DOOR.SYS: node " + std::string(k.node) +
                                  " is not a node number from 1 to 32767"));
  }
}

// An unknown drop file name lists the known names over rows 2 to 4, rings once and pauses 3000 ms.
// No error log is written, unlike when a file cannot be opened.
TEST_F(StartDoorTest, UnknownDropFileShowsWhatIsKnown) {
  Config("door.cfg", {"/bbs/CHAIN.TXT", "B", "S", "O"});
  Command({"door.cfg"});
  const Millis start = door.clock.Ticks();
  EXPECT_EQ(Start(), tessaly::kExitStartFailure);
  EXPECT_EQ(door.ScreenRow(2),
            "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(door.ScreenRow(3), "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(door.ScreenRow(4), "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS");
  EXPECT_EQ(s.screen.Bells(), 1);
  EXPECT_EQ(door.clock.Ticks() - start, 3000);
  EXPECT_EQ(ErrorLog(), "");
}

// A missing configuration file is error 53 and one with fewer than four lines is error 62; both
// are logged at checkpoint 10.
TEST_F(StartDoorTest, ConfigurationFileMissingOrShort) {
  Command({"door.cfg"});
  EXPECT_EQ(Start(), tessaly::kExitFailure);
  EXPECT_THAT(ErrorLog(), HasSubstr("ERROR #  53  in Line 10  ON"));

  TestDoor shorter;
  shorter.files.SetFile("door.cfg", "/bbs/DOOR.SYS\r\nB\r\n");
  shorter.session.start.Command = CommandLine({"door.cfg"});
  EXPECT_EQ(shorter.RunUntilEnd([&] { StartDoor(shorter.session); }), tessaly::kExitFailure);
  EXPECT_THAT(shorter.files.FileBytes("TESSALY.ERR").value_or(""),
              HasSubstr("ERROR #  62  in Line 10  ON"));
}

// A drop file named on the command line serves every node: the BBS's and the
// sysop's names come from nexal.cfg in the door's folder, else from the drop
// file where its form gives them, else plain ones.
TEST(DropFileOnTheCommandLine, NamesFromTheSharedConfigurationTheDropFileOrPlain) {
  // Node 1 on line 4, the sysop on line 35.
  const std::string door_sys = "COM0:\r\n0\r\n\r\n1\r\n" + std::string(30, '\n') + "Pat Q Sysop\r\n";
  const std::string dorinfo =
      "Dorinfo Board\r\nDana\r\nBoardop\r\nCOM0\r\n0 BAUD\r\n\r\nAnn\r\nCaller\r\n";
  const std::string tribbs = "1\r\nAnn Caller\r\nPW\r\n10\r\nN\r\nY\r\n30\r\n\r\n\r\n\r\n"
                             "1\r\n0\r\n0\r\n0\r\n\r\nN\r\nTri Board\r\nTerry Tribbs\r\n";
  const std::string door32 = "0\r\n-1\r\n0\r\nSoftware 1.0\r\n1\r\nAnn Caller\r\n";
  struct Case {
    const char* name;
    const char* path;
    std::string bytes;
    std::optional<std::string> shared;  // nexal.cfg's bytes
    const char* bbs;
    const char* first;
    const char* last;
    const char* sysop;
  };
  // A shared file's names win, and its first line is ignored: node9 there still leaves node1 as
  // the path. When nothing names the sysop, the first name is "Sysop" with an empty last name;
  // when nothing names the BBS, it is "the BBS". DOOR.SYS's sysop line "Pat Q Sysop" splits at its
  // first space into "Pat" and "Q Sysop".
  for (const Case& k : {
           Case{"shared over DOOR.SYS", "/bbs/node1/DOOR.SYS", door_sys,
                "/bbs/node9/DOOR.SYS\r\n The Example BBS \r\n Pat \r\n Sysop \r\n",
                "The Example BBS", "Pat", "Sysop", "Pat Sysop"},
           Case{"shared over DORINFO", "/bbs/node2/DORINFO2.DEF", dorinfo,
                "\r\nThe Example BBS\r\nPat\r\nSysop\r\n", "The Example BBS", "Pat", "Sysop",
                "Pat Sysop"},
           Case{"a shared file with only the BBS", "/bbs/DOOR32.SYS", door32,
                "x\r\nThe Example BBS\r\n", "The Example BBS", "Sysop", "", "Sysop"},
           Case{"DOOR.SYS names the sysop", "/bbs/node1/door.sys", door_sys, std::nullopt,
                "the BBS", "Pat", "Q Sysop", "Pat Q Sysop"},
           Case{"DORINFO names both", "/bbs/DORINFO1.DEF", dorinfo, std::nullopt,
                "Dorinfo Board", "Dana", "Boardop", "Dana Boardop"},
           Case{"TRIBBS names both", "/bbs/TRIBBS.SYS", tribbs, std::nullopt, "Tri Board", "Terry",
                "Tribbs", "Terry Tribbs"},
           Case{"DOOR32 names only the software", "/bbs/DOOR32.SYS", door32, std::nullopt,
                "the BBS", "Sysop", "", "Sysop"},
       }) {
    TestDoor fresh;
    fresh.files.SetFile(k.path, k.bytes);
    if (k.shared) fresh.files.SetFile("nexal.cfg", *k.shared);
    fresh.session.start.SharedConfigName = "nexal.cfg";
    // PHASE1 is an extra word after the path, and the start must still succeed with it there.
    fresh.session.start.Command = CommandLine({k.path, "PHASE1"});
    EXPECT_EQ(fresh.RunUntilEnd([&] { StartDoor(fresh.session); }), std::nullopt) << k.name;
    const CallerInfo& c = fresh.session.caller;
    EXPECT_EQ(c.DropFilePath, k.path) << k.name;
    EXPECT_EQ(c.DropFileType, DropFileTypeForPath(k.path)) << k.name;
    EXPECT_EQ(c.BbsName, k.bbs) << k.name;
    EXPECT_EQ(c.SysopFirstName, k.first) << k.name;
    EXPECT_EQ(c.SysopLastName, k.last) << k.name;
    EXPECT_EQ(c.SysopName, k.sysop) << k.name;
    EXPECT_EQ(fresh.files.FileBytes("TESSALY.ERR"), std::nullopt) << k.name;
  }
}

TEST(DropFileOnTheCommandLine, GtUserTakesPortAndNodeFromTheSharedConfiguration) {
  TestDoor fresh;
  fresh.files.SetFile("/bbs/GTUSER.BBS", "A JOE X 1 2400 ANSI 06-11-94 60 45 10:00\r\n");
  fresh.files.SetFile("NEXAL.CFG", "\r\nThe Example BBS\r\nPat\r\nSysop\r\n3\r\n2\r\n");
  fresh.session.start.SharedConfigName = "nexal.cfg";
  fresh.session.start.Command = CommandLine({"/bbs/GTUSER.BBS"});
  EXPECT_EQ(fresh.RunUntilEnd([&] { StartDoor(fresh.session); }), std::nullopt);
  EXPECT_EQ(fresh.session.caller.ComPort, 3);
  EXPECT_EQ(fresh.session.caller.NodeNumber, 2);
  EXPECT_EQ(fresh.session.caller.BbsName, "The Example BBS");
}

// Without a configuration file, a missing drop file is still error 53 at the DOOR.SYS reader's
// checkpoint 30.
TEST(DropFileOnTheCommandLine, AMissingDropFileIsReportedAsFromAConfigurationFile) {
  TestDoor fresh;
  fresh.session.start.SharedConfigName = "nexal.cfg";
  fresh.session.start.Command = CommandLine({"/bbs/node3/DOOR.SYS", "/FD"});
  EXPECT_EQ(fresh.RunUntilEnd([&] { StartDoor(fresh.session); }), kExitFailure);
  EXPECT_EQ(fresh.session.caller.DropFilePath, "/bbs/node3/DOOR.SYS");
  EXPECT_THAT(fresh.files.FileBytes("TESSALY.ERR").value_or(""),
              HasSubstr("ERROR #  53  in Line 30  ON"));
}

// What failed is named with the system's reason, on stderr and under the
// report on the local screen; the error log's record keeps its form.
TEST(StartDoorNamedFailures, TheFileAndTheReason) {
  struct Case {
    const char* name;
    const char* config;  // nullptr: no configuration file
    std::string failure;
    std::string code_and_line;
  };
  const Case cases[] = {
      {"MissingConfiguration", nullptr,
       "cannot open the configuration file /door/door.cfg: No such file or directory",
       "53 in Line 10"},
      {"ShortConfiguration", "/bbs/DOOR.SYS\r\nB\r\n",
       "the configuration file /door/door.cfg has fewer than 4 lines", "62 in Line 10"},
      {"MissingDropFile", "/bbs/DOOR.SYS\r\nB\r\nS\r\nO\r\n",
       "cannot open the drop file /bbs/DOOR.SYS: No such file or directory", "53 in Line 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoor door(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
    if (c.config != nullptr) door.files.SetFile("door.cfg", c.config);
    door.session.start.Command = CommandLine({"door.cfg"});
    EXPECT_EQ(door.RunUntilEnd([&] { StartDoor(door.session); }), tessaly::kExitFailure);
    // The notice adds the code and checkpoint in brackets after the failure; the screen's row 22
    // shows the failure alone.
    EXPECT_THAT(door.terminal.notices(),
                ElementsAre("nexal: " + c.failure + " (ERROR # " + c.code_and_line + ")"));
    EXPECT_EQ(door.ScreenRow(22), c.failure);
    const std::string code = std::string(c.code_and_line).substr(0, 2);
    const std::string line = std::string(c.code_and_line).substr(11);
    // The log record pads the code and the line with two spaces and allows any seconds digit,
    // since the start takes some fake time.
    EXPECT_THAT(door.files.FileBytes("TESSALY.ERR").value_or(""),
                ::testing::MatchesRegex("Tessaly: ERROR #  " + code + "  in Line " + line +
                                        "  ON 12-10-1996 AT 10:05:0[0-9]\r\n"));
  }
}

// A door that cannot write what it must refuses before the caller is let in,
// naming each file, its owner and the user it runs as.
TEST(StartDoorRights, RefusesNamingTheFileItsOwnerAndTheDoorsUser) {
  struct Refused {
    const char* path;
    const char* owner;
  };
  struct Case {
    const char* name;
    std::vector<Refused> refused;
    std::vector<std::string> lines;  // empty: the door starts
  };
  // The hint line follows every refusal.
  const std::string hint =
      "nexal: The door's files must belong to the user it runs as: chown -R bbs /door";
  const std::string denied = ": Permission denied (";
  // A refused path the door does not need (DOOR.SYS.BAK) does not stop the start. card.dat exists,
  // so a refused folder is reported for itself and for the two files it cannot create, card.idx
  // and TESSALY.ERR.
  const Case cases[] = {
      {"Writable", {{"/bbs/DOOR.SYS.BAK", "root"}}, {}},
      {"CardFile",
       {{"card.dat", "root"}},
       {"nexal: cannot write /door/card.dat" + denied + "it belongs to root; the door runs as bbs)",
        hint}},
      {"Folder",
       {{".", "root"}},
       {"nexal: cannot write in the folder /door" + denied +
            "it belongs to root; the door runs as bbs)",
        "nexal: cannot create /door/card.idx" + denied +
            "the folder /door belongs to root; the door runs as bbs)",
        "nexal: cannot create /door/TESSALY.ERR" + denied +
            "the folder /door belongs to root; the door runs as bbs)",
        hint}},
      {"DropFile",
       {{"/bbs/DOOR.SYS", "sysop"}},
       {"nexal: cannot write /bbs/DOOR.SYS" + denied + "it belongs to sysop; the door runs as bbs)",
        hint}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoor door(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
    door.session.program.WrittenFiles = {"card.dat", "card.idx"};
    door.files.SetFile("door.cfg", "/bbs/DOOR.SYS\r\nB\r\nS\r\nO\r\n");
    door.files.SetFile("/bbs/DOOR.SYS", "COM0:\r\n0\r\n\r\n1\r\n");
    door.files.SetFile("card.dat", "");
    for (const Refused& r : c.refused) door.files.RefuseWrites(r.path, EACCES, r.owner);
    door.session.start.Command = CommandLine({"door.cfg"});
    const std::optional<int> end = door.RunUntilEnd([&] { StartDoor(door.session); });
    if (c.lines.empty()) {
      EXPECT_EQ(end, std::nullopt);
      continue;
    }
    EXPECT_EQ(end, tessaly::kExitStartFailure);
    EXPECT_EQ(door.terminal.notices(), c.lines);
    // Row 2 shows the first notice with its 7-character "nexal: " prefix removed, cut to 80
    // columns.
    EXPECT_EQ(door.ScreenRow(2), c.lines[0].substr(7, 80));
    // Refusal comes before the caller is let in: nothing is sent and no error log is written.
    EXPECT_TRUE(door.comm.sent().empty());
    EXPECT_FALSE(door.files.FileBytes("TESSALY.ERR"));
  }
}

// The default and version 3 both pass without a bell. Version 2 is refused with a message on row 2
// and two bells, and the program ends with exit code 0.
TEST_F(StartDoorTest, DosVersionCheck) {
  EXPECT_EQ(kDosMajorVersion, 7);
  s.start.Command = CommandLine({"LOCAL"});
  EXPECT_EQ(door.RunUntilEnd([&] { CheckDosVersion(s); }), std::nullopt);
  EXPECT_EQ(door.RunUntilEnd([&] { CheckDosVersion(s, 3); }), std::nullopt);
  EXPECT_EQ(s.screen.Bells(), 0);

  EXPECT_EQ(door.RunUntilEnd([&] { CheckDosVersion(s, 2); }), 0);
  EXPECT_EQ(door.ScreenRow(2), "This program requires the use of DOS 3.x and above!!");
  EXPECT_EQ(s.screen.Bells(), 2);
}

}  // namespace
}  // namespace tessaly
