// The text drop files as pure functions: lines in, CallerInfo out, lines back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "support/case_names.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr CivilTime kNow{1996, 12, 10, 10, 5, 0, 0};

std::string Sample(const std::string& name) {
  const auto path =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
      "data" / "dropfiles" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& bytes) {
  return SplitTextLines(bytes);
}

// A file's lines written out one by one in the test.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return {lines.begin(), lines.end()};
}

// --- The conventions every line format shares -------------------------------------------

TEST(DropFileLines, TablePadsTrimsAndKeepsWhatItIsAskedTo) {
  EXPECT_THAT(LineTable({"  a  ", "b"}, 4), ElementsAre("a", "b", "", ""));
  EXPECT_THAT(LineTable({"  a  ", "b", "c"}, 2), ElementsAre("a", "b"));
  EXPECT_THAT(LineTable({"  a  "}, 2, /*trim=*/false), ElementsAre("  a  ", ""));
}

struct PortCase {
  const char* text;
  std::int16_t port;
  bool local;
};

TEST(DropFileLines, PortRuleOutsideOneToFifteenIsLocal) {
  for (const PortCase& p :
       {PortCase{"COM1:", 1, false}, PortCase{"COM2", 2, false}, PortCase{"COM15", 15, false},
        PortCase{"COM0:", 0, true}, PortCase{"COM16", 0, true}, PortCase{"COM", 0, true},
        PortCase{"", 0, true}, PortCase{"COM-3", 0, true}}) {
    CallerInfo c;
    c.BaudRate = "2400";
    ReaderContext ctx;
    TakePort(p.text, c, ctx);
    EXPECT_EQ(c.ComPort, p.port) << p.text;
    EXPECT_EQ(ctx.LocalMode, p.local ? 1 : 0) << p.text;
    EXPECT_EQ(c.BaudRate, p.local ? "LOCAL" : "2400") << p.text;
  }
}

TEST(DropFileLines, MinuteOfDayFromFirstAndLastTwoCharacters) {
  EXPECT_EQ(MinuteOfDay("13:05"), 785);
  EXPECT_EQ(MinuteOfDay("00:00"), 0);
  EXPECT_EQ(MinuteOfDay("4:59 pm"), 240);  // "4:" and "pm"
  EXPECT_EQ(MinuteOfDay(""), 0);
  EXPECT_EQ(MinuteOfDay("7"), 427);  // "7" is both ends
}

// --- DOOR.SYS -----------------------------------------------------------------------------

CallerInfo ReadDoorSysLines(const std::vector<std::string>& lines, ReaderContext& ctx) {
  CallerInfo c;
  ctx.now = kNow;
  ParseDoorSys(lines, ctx, c);
  return c;
}

struct DoorSysRoundTrip {
  const char* sample;
  std::size_t lines_back;
  std::map<std::size_t, std::string> changed;  // line number -> what comes back instead
  bool local;
};

void PrintTo(const DoorSysRoundTrip& t, std::ostream* os) {
  *os << t.sample;
}

class DoorSysSamples : public ::testing::TestWithParam<DoorSysRoundTrip> {};

// Read, the caller's time goes down, write: every other line comes back as the
// BBS wrote it, trimmed, except where the format normalises it.
TEST_P(DoorSysSamples, RoundTripChangesOnlyTheTimeLeftAndNormalForms) {
  const DoorSysRoundTrip& t = GetParam();
  const std::vector<std::string> in = Lines(Sample(t.sample));
  ReaderContext ctx;
  CallerInfo c = ReadDoorSysLines(in, ctx);
  EXPECT_EQ(ctx.LocalMode, t.local ? 1 : 0);
  EXPECT_EQ(c.BaudRate == "LOCAL", t.local);
  c.TimeLeft = 57;

  std::vector<std::string> expected = LineTable(in, t.lines_back);
  for (const auto& [line, text] : t.changed) expected[line - 1] = text;
  EXPECT_THAT(DoorSysLines(c), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, DoorSysSamples,
    ::testing::Values(
        DoorSysRoundTrip{"renegade/DOOR.SYS", 52, {{17, "10-02-09"}, {19, "57"}}, true},
        DoorSysRoundTrip{"board-1994/DOOR.SYS", 52, {{17, "11-23-94"}, {19, "57"}}, true},
        DoorSysRoundTrip{"mystic/DOOR.SYS", 52, {{17, "03-19-26"}, {19, "57"}}, false},
        DoorSysRoundTrip{"maximus/DOOR.SYS", 32, {{17, "01-01-90"}, {19, "57"}}, true},
        DoorSysRoundTrip{"com4-lf-only/DOOR.SYS", 32, {{19, "57"}}, false}),
    testing::NamedBy(&DoorSysRoundTrip::sample));

TEST(DoorSysFormat, RealFilesFillTheCallerRecord) {
  ReaderContext ctx;
  CallerInfo c = ReadDoorSysLines(Lines(Sample("mystic/DOOR.SYS")), ctx);
  EXPECT_EQ(c.ComPortText, "COM1:");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.BaudRate, "38400");
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.UserName, "Dana Example");
  EXPECT_EQ(c.SecurityLevel, 255);
  EXPECT_EQ(c.TimesOn, 150);
  EXPECT_EQ(c.LastCallDate, "03-19-26");
  EXPECT_EQ(c.TimeAllowed, 999);
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(c.PrinterOn, 0);
  EXPECT_EQ(c.ErrorCorrecting, -1);
  EXPECT_EQ(c.LogonTime, "00:00");
  EXPECT_EQ(c.MessagesLeft, 1);

  CallerInfo old = ReadDoorSysLines(Lines(Sample("board-1994/DOOR.SYS")), ctx);
  EXPECT_EQ(old.LogonTime, "4:59 pm");
  EXPECT_EQ(old.LogonMinute, 240);

  CallerInfo lf = ReadDoorSysLines(Lines(Sample("com4-lf-only/DOOR.SYS")), ctx);
  EXPECT_EQ(lf.ComPort, 4);
  EXPECT_EQ(lf.BaudRate, "19200");
  EXPECT_EQ(lf.LogonTime, "10:05");  // no line 44: the clock
  EXPECT_EQ(lf.LogonMinute, 605);
}

TEST(DoorSysFormat, LocalLineOneInAnyCase) {
  for (const char* local : {"LOCAL", "local", "Local"}) {
    ReaderContext ctx;
    CallerInfo c = ReadDoorSysLines(Lines({local, "0"}), ctx);
    EXPECT_EQ(c.ComPortText, "COM0:") << local;
    EXPECT_EQ(c.ComPort, 0);
    EXPECT_EQ(c.BaudRate, "LOCAL");
    EXPECT_EQ(ctx.LocalMode, 1);
    c.TimeLeft = 10;
    EXPECT_EQ(DoorSysLines(c)[0], "COM0:");
    EXPECT_EQ(DoorSysLines(c)[1], "0");  // the speed goes back as the BBS wrote it
  }
}

TEST(DoorSysFormat, RemotePortAndSpeedGoBackAsRead) {
  ReaderContext ctx;
  CallerInfo c = ReadDoorSysLines(Lines({"COM2:", "2400"}), ctx);
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.BaudRate, "2400");
  EXPECT_EQ(ctx.LocalMode, 0);
  const std::vector<std::string> back = DoorSysLines(c);
  EXPECT_EQ(back[0], "COM2:");
  EXPECT_EQ(back[1], "2400");
}

TEST(DoorSysFormat, GraphicsColourOnlyForGrAndRip) {
  for (const auto& [line, colour] : std::vector<std::pair<const char*, int>>{
           {"GR", -1}, {"RIP", -1}, {"rip", -1}, {"NG", 0}, {"", 0}, {"GRX", 0}}) {
    std::vector<std::string> lines(20, "");
    lines[19] = line;
    ReaderContext ctx;
    EXPECT_EQ(ReadDoorSysLines(lines, ctx).ColorMode, colour) << line;
  }
}

TEST(DoorSysFormat, YesFlagsAreAnExactCapitalY) {
  ReaderContext ctx;
  CallerInfo c =
      ReadDoorSysLines(Lines({"COM1:", "2400", "8", "1", "2400", "y", "Y", "YES", "Y"}), ctx);
  EXPECT_EQ(c.LocalDisplay, 0);
  EXPECT_EQ(c.PrinterOn, -1);
  EXPECT_EQ(c.PageBell, 0);
  EXPECT_EQ(c.CallerAlarm, -1);
}

TEST(DoorSysFormat, FileEndsWhereTheDirectoriesAreEmpty) {
  ReaderContext ctx;
  std::vector<std::string> lines(52, "x");
  lines[32] = "";  // no main directory
  EXPECT_EQ(DoorSysLines(ReadDoorSysLines(lines, ctx)).size(), 32u);
  lines[32] = "C:\\BBS\\";
  lines[33] = "";  // no GEN directory
  EXPECT_EQ(DoorSysLines(ReadDoorSysLines(lines, ctx)).size(), 33u);
  lines[33] = "C:\\BBS\\GEN\\";
  EXPECT_EQ(DoorSysLines(ReadDoorSysLines(lines, ctx)).size(), 52u);
}

TEST(DoorSysFormat, NumbersRoundHalfToEvenAndGarbageIsZero) {
  std::vector<std::string> lines(52, "");
  lines[14] = "12.5";                  // security level
  lines[15] = "13.5";                  // times on
  lines[18] = "forty";                 // minutes left
  lines[27] = "99999999999999999999";  // uploads: clamped
  lines[25] = "-99999";                // user record: clamped
  ReaderContext ctx;
  CallerInfo c = ReadDoorSysLines(lines, ctx);
  EXPECT_EQ(c.SecurityLevel, 12);
  EXPECT_EQ(c.TimesOn, 14);
  EXPECT_EQ(c.TimeAllowed, 0);
  EXPECT_EQ(c.Uploads, 2147483647);
  EXPECT_EQ(c.UserRecord, -32768);
}

TEST(DoorSysFormat, ConferenceGoesBackWithoutLeadingBlanks) {
  CallerInfo c;
  c.Conference = "  7";
  EXPECT_EQ(DoorSysLines(c)[23], "7");
}

// --- USERINFO.DAT --------------------------------------------------------------------------

TEST(UserInfoFormat, OverridesDoorSysAndRoundTrips) {
  ReaderContext ctx;
  std::vector<std::string> door(52, "");
  door[18] = "60";
  door[9] = "FROM DOOR SYS";
  CallerInfo c = ReadDoorSysLines(door, ctx);
  const std::vector<std::string> info =
      Lines({"JOHN EXAMPLE", "14400", "  SYSOP  ", "Y", "Y", "13:05 06/11/94", "x7", "45", "x9",
             "3", "11.5", "x12", "13", "x14", "Johnny", "x16", "170000", "-18", "06/01/94"});
  ParseUserInfo(info, c);
  EXPECT_EQ(c.TimeAllowed, 45);
  EXPECT_EQ(c.UserName, "JOHN EXAMPLE");
  EXPECT_EQ(c.BaudRate, "14400");
  EXPECT_EQ(c.ErrorCorrecting, -1);
  EXPECT_EQ(c.LogonTime, "13:05");
  EXPECT_EQ(c.LogonMinute, 785);
  EXPECT_EQ(c.LastConference, 3);
  EXPECT_EQ(c.UserAlias, "Johnny");

  c.TimeLeft = 40;
  EXPECT_THAT(
      UserInfoLines(c),
      ElementsAre("JOHN EXAMPLE", "14400", "SYSOP", "Y", "Y", "13:05 06/11/94", "x7", "40", "x9",
                  "3", "12", "x12", "13", "x14", "Johnny", "x16", "170000", "-18", "06/01/94"));
}

TEST(UserInfoFormat, ShortFileGivesEmptyLinesAndZeros) {
  CallerInfo c;
  ParseUserInfo(Lines({"ONLY A NAME"}), c);
  EXPECT_THAT(UserInfoLines(c), ElementsAre("ONLY A NAME", "", "", "", "N", "", "", "0", "", "0",
                                            "0", "", "0", "", "", "", "0", "0", ""));
}

// --- CALLINFO.BBS --------------------------------------------------------------------------

// As a BBS writes it.
const std::vector<std::string> kCallInfo = Lines(R"(JOHN EXAMPLE
0
SPRINGFIELD, IL
30
60
COLOR
SECRET
123
5
1
13:05 06/11/94
1,2,3
0
1024
12
0
217-555-0100
06/11/94 13:05
NOVICE
Z
06/11/94
17
24
0
3
9
8N1
REMOTE
COM1
01/01/60
2400
FALSE
MNP/V.42bis
0
3
0
)");

TEST(CallInfoFormat, RoundTripOfAFullFile) {
  ReaderContext ctx;
  CallerInfo c;
  ParseCallInfo(kCallInfo, ctx, c);
  EXPECT_EQ(c.BaudRate, "2400");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(ctx.LocalMode, 0);
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.LogonTime, "13:05");
  EXPECT_EQ(c.LastCallDate, "06-11-94");
  EXPECT_EQ(c.ErrorCorrecting, -1);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.PortRate, "2400");
  EXPECT_EQ(c.LocalDisplay, -1);

  c.TimeLeft = 48;
  std::vector<std::string> expected = kCallInfo;
  expected[4] = "48";
  EXPECT_THAT(CallInfoLines(c), ElementsAreArray(expected));
}

TEST(CallInfoFormat, SpeedCodesBothWays) {
  const std::vector<std::pair<const char*, const char*>> codes = {
      {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"}};
  for (const auto& [code, speed] : codes) {
    EXPECT_EQ(SpeedOfCode(code), speed);
    EXPECT_EQ(CodeOfSpeed(speed), code);
  }
  EXPECT_EQ(SpeedOfCode("38400"), "38400");
  EXPECT_EQ(CodeOfSpeed("38400"), "38400");
}

TEST(CallInfoFormat, LocalFromTheSpeedCodeLine28OrThePort) {
  struct Case {
    std::size_t line;
    const char* text;
  };
  for (const Case& k : {Case{2, "5"}, Case{28, "local"}, Case{29, "COM0"}, Case{29, "COM16"}}) {
    std::vector<std::string> lines = kCallInfo;
    lines[k.line - 1] = k.text;
    ReaderContext ctx;
    CallerInfo c;
    ParseCallInfo(lines, ctx, c);
    EXPECT_EQ(c.BaudRate, "LOCAL") << k.line << " " << k.text;
    EXPECT_EQ(ctx.LocalMode, 1);
    EXPECT_EQ(CallInfoLines(c)[1], "5");
    EXPECT_EQ(CallInfoLines(c)[k.line - 1], k.line == 2 ? "5" : k.text);
  }
}

TEST(CallInfoFormat, ThirtyLinesGiveNodeOneAndAllThirtySixBack) {
  ReaderContext ctx;
  CallerInfo c;
  ParseCallInfo(std::vector<std::string>(kCallInfo.begin(), kCallInfo.begin() + 30), ctx, c);
  EXPECT_EQ(c.PortRate, "");
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.ErrorCorrecting, 0);
  const std::vector<std::string> back = CallInfoLines(c);
  ASSERT_EQ(back.size(), 36u);
  EXPECT_EQ(back[34], "1");
  EXPECT_EQ(back[17], "06/11/94 13:05");
}

TEST(CallInfoFormat, NodeBelowOneBecomesOne) {
  std::vector<std::string> lines = kCallInfo;
  lines[34] = "-4";
  ReaderContext ctx;
  CallerInfo c;
  ParseCallInfo(lines, ctx, c);
  EXPECT_EQ(c.NodeNumber, 1);
}

// --- SFDOORS.DAT ---------------------------------------------------------------------------

// As a BBS writes it.
const std::vector<std::string> kSfDoors = Lines(R"(42
JANE EXAMPLE
PASSWORD
JANE
9600
2
45
47400
C:\SF\
TRUE
50
4
12
60
47100
30
FALSE
FALSE
FALSE
0
TRUE
C:\SF\FILES\
C:\SF\TEMP\
2
0
1
500
100
250
1200
555-0123
ANYTOWN, ST
0
)");

TEST(SfDoorsFormat, RoundTripOfAFullFile) {
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseSfDoors(kSfDoors, ctx, c);
  EXPECT_EQ(c.BaudRate, "9600");
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.AnsiMode, -1);
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.LogonTime, "13:5");
  EXPECT_EQ(c.LogonMinute, 605);  // from the clock
  EXPECT_EQ(c.LastCallDate, "12-10-96");
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.ErrorCorrecting, -1);
  EXPECT_EQ(c.NodeNumber, 2);

  c.TimeLeft = 44;
  std::vector<std::string> expected = kSfDoors;
  expected[6] = "44";
  EXPECT_THAT(SfDoorsLines(c), ElementsAreArray(expected));
}

TEST(SfDoorsFormat, SpeedZeroIsLocalAndGoesBackAsZero) {
  std::vector<std::string> lines = kSfDoors;
  lines[4] = "0";
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseSfDoors(lines, ctx, c);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(SfDoorsLines(c)[4], "0");
}

TEST(SfDoorsFormat, LogonSecondsAndMissingLines) {
  for (const auto& [seconds, text] : std::vector<std::pair<const char*, const char*>>{
           {"3600", "1:0"}, {"", "0:0"}, {"86399", "23:59"}, {"47100", "13:5"}}) {
    std::vector<std::string> lines(15, "");
    lines[14] = seconds;
    ReaderContext ctx{.now = kNow};
    CallerInfo c;
    ParseSfDoors(lines, ctx, c);
    EXPECT_EQ(c.LogonTime, text) << seconds;
    EXPECT_EQ(SfDoorsLines(c).size(), 32u);  // no line 33
  }
}

TEST(SfDoorsFormat, AnsiWordInAnyCaseAndFalseLeavesDetection) {
  for (const auto& [word, ansi] : std::vector<std::pair<const char*, int>>{
           {"true", -1}, {"TrUe", -1}, {"FALSE", 0}, {"", 0}}) {
    std::vector<std::string> lines(10, "");
    lines[9] = word;
    ReaderContext ctx{.now = kNow};
    CallerInfo c;
    ParseSfDoors(lines, ctx, c);
    EXPECT_EQ(c.AnsiMode, ansi) << word;
    EXPECT_EQ(c.ColorMode, ansi) << word;
    EXPECT_EQ(SfDoorsLines(c)[9], word);
  }
}

// --- DORINFOx.DEF --------------------------------------------------------------------------

struct DorInfoRoundTrip {
  const char* sample;
  std::size_t lines_back;
};

void PrintTo(const DorInfoRoundTrip& t, std::ostream* os) {
  *os << t.sample;
}

class DorInfoSamples : public ::testing::TestWithParam<DorInfoRoundTrip> {};

TEST_P(DorInfoSamples, LocalRoundTrip) {
  const std::vector<std::string> in = Lines(Sample(GetParam().sample));
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseDorInfo(in, "/bbs/DORINFO1.DEF", ctx, c);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(ctx.LocalMode, 1);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.LastCallDate, "01-01-80");
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.LogonTime, "10:05");

  c.TimeLeft = 30;
  std::vector<std::string> expected = LineTable(in, GetParam().lines_back);
  expected[10] = " " + expected[10];  // the level with its sign place
  expected[11] = " 30";
  EXPECT_THAT(DorInfoLines(c, WriterContext{.LocalMode = 1}), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(RealFiles, DorInfoSamples,
                         ::testing::Values(DorInfoRoundTrip{"renegade/DORINFO1.DEF", 13},
                                           DorInfoRoundTrip{"twelve-line/DORINFO1.DEF", 12}),
                         testing::NamedBy(&DorInfoRoundTrip::sample));

TEST(DorInfoFormat, RemoteCallerOnNodeThree) {
  const std::vector<std::string> lines =
      Lines({"EXAMPLE BBS", "PAT", "SYSOP", "COM2", "2400 BAUD,N,8,1", "0", "JOHN", "DOE",
             "ANYTOWN", "1", "50", "30"});
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseDorInfo(lines, "/bbs/node3/dorinfo3.def", ctx, c);
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.BaudRate, "2400");
  EXPECT_EQ(c.PortRate, "2400");
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.UserName, "JOHN DOE");
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(ctx.LocalMode, 0);
  c.TimeLeft = 30;
  const std::vector<std::string> back = DorInfoLines(c, WriterContext{.LocalMode = 0});
  EXPECT_EQ(back[3], "COM2");
  EXPECT_EQ(back[11], " 30");
  EXPECT_EQ(back.size(), 12u);
}

TEST(DorInfoFormat, SpeedWithoutABlankLeavesTheSpeedEmpty) {
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseDorInfo(Lines({"B", "S", "O", "COM1", "2400"}), "DORINFO1.DEF", ctx, c);
  EXPECT_EQ(c.BaudRate, "");
  EXPECT_EQ(c.ComPort, 1);
}

TEST(DorInfoFormat, NodeFromTheNameBelowOneIsOne) {
  EXPECT_EQ(DorInfoNode("DORINFO1.DEF"), 1);
  EXPECT_EQ(DorInfoNode("/srv/bbs/dorinfo7.def"), 7);
  EXPECT_EQ(DorInfoNode("C:\\BBS\\DORINFOA.DEF"), 1);
  EXPECT_EQ(DorInfoNode("DORINFO0.DEF"), 1);
  EXPECT_EQ(DorInfoNode("DORINFO"), 1);
  EXPECT_EQ(DorInfoNode(""), 1);
}

TEST(DorInfoFormat, GraphicsOffOnlyForZero) {
  for (const auto& [text, colour] :
       std::vector<std::pair<const char*, int>>{{"0", 0}, {"1", -1}, {"2", -1}, {"", -1}}) {
    std::vector<std::string> lines(10, "");
    lines[9] = text;
    ReaderContext ctx{.now = kNow};
    CallerInfo c;
    ParseDorInfo(lines, "DORINFO1.DEF", ctx, c);
    EXPECT_EQ(c.ColorMode, colour) << text;
  }
}

// --- TRIBBS.SYS ----------------------------------------------------------------------------

// As a BBS writes it.
const std::vector<std::string> kTriBbs = Lines(R"(7
Ann Example
HUSH
100
N
Y
53
555-555-0142
Somewhere, ST
04/01/70
2
1
14400
19200
DTE
Y
The Example Board
Pat Q Sysop
)");

TEST(TriBbsFormat, RoundTripAndTheSysopsNames) {
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  c.SysopFirstName = "Configured";
  c.SysopLastName = "Name";
  c.SysopName = "Configured Name";
  ParseTriBbs(kTriBbs, ctx, c);
  EXPECT_EQ(c.UserFirstName, "Ann");
  EXPECT_EQ(c.AnsiMode, -1);
  EXPECT_EQ(c.ErrorCorrecting, -1);
  EXPECT_EQ(c.NodeNumber, 2);
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.BaudRate, "14400");
  EXPECT_EQ(c.PortRate, "19200");
  EXPECT_EQ(c.SysopName, "Pat Q Sysop");
  EXPECT_EQ(c.SysopFirstName, "Pat");
  EXPECT_EQ(c.SysopLastName, "Q Sysop");
  EXPECT_EQ(c.LastCallDate, "01-01-80");

  c.TimeLeft = 50;
  std::vector<std::string> expected = kTriBbs;
  expected[6] = "50";
  EXPECT_THAT(TriBbsLines(c), ElementsAreArray(expected));
}

TEST(TriBbsFormat, SpeedZeroIsLocalForBothSpeeds) {
  std::vector<std::string> lines = kTriBbs;
  lines[12] = "0";
  lines[13] = "0";
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseTriBbs(lines, ctx, c);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(c.PortRate, "LOCAL");
  EXPECT_EQ(TriBbsLines(c)[12], "0");
  EXPECT_EQ(TriBbsLines(c)[13], "0");
}

TEST(TriBbsFormat, LinesAreTakenUntrimmedExceptTheFlagsAndSysop) {
  std::vector<std::string> lines = kTriBbs;
  lines[1] = "  Ann Example ";
  lines[4] = " N ";
  lines[5] = " Y ";
  lines[17] = "  Solo  ";
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  c.SysopFirstName = "Kept";
  ParseTriBbs(lines, ctx, c);
  EXPECT_EQ(c.UserName, "  Ann Example ");
  EXPECT_EQ(c.UserFirstName, "");  // before the first blank: nothing
  EXPECT_EQ(c.ExpertMode, "N");
  EXPECT_EQ(c.AnsiMode, -1);
  EXPECT_EQ(c.SysopName, "Solo");
  EXPECT_EQ(c.SysopFirstName, "Kept");  // one word: the configured names stay
}

TEST(TriBbsFormat, LongerFilesAreReadToLineEighteen) {
  std::vector<std::string> lines = kTriBbs;
  lines.push_back("19");
  lines.push_back("20");
  ReaderContext ctx{.now = kNow};
  CallerInfo c;
  ParseTriBbs(lines, ctx, c);
  EXPECT_EQ(TriBbsLines(c).size(), 18u);
}

// --- GTUSER.BBS ----------------------------------------------------------------------------

TEST(GtUserFormat, LevelFromTheFirstCharacter) {
  for (const auto& [ch, level] : std::vector<std::pair<char, int>>{{'0', 62},
                                                                   {'9', 53},
                                                                   {'A', 52},
                                                                   {'Z', 27},
                                                                   {'a', 26},
                                                                   {'z', 1},
                                                                   {'#', 63},
                                                                   {'\xff', 63}}) {
    EXPECT_EQ(GtUserLevel(ch), level) << ch;
  }
}

CallerInfo ReadGtUserAt(const std::string& line, CivilTime now, ReaderContext* out = nullptr) {
  ReaderContext ctx{.now = now};
  CallerInfo c;
  ParseGtUser(line, ctx, c);
  if (out) *out = ctx;
  return c;
}

TEST(GtUserFormat, FieldsOfARealisticLine) {
  ReaderContext ctx;
  const CallerInfo c = ReadGtUserAt("  a JOHN VAN;DYKE 7 19200,2400 ANSI 06-11-94 60 45 09:55  ",
                                    CivilTime{1996, 12, 10, 10, 5, 0, 0}, &ctx);
  EXPECT_EQ(c.SecurityLevel, 26);
  EXPECT_EQ(c.UserFirstName, "JOHN");
  EXPECT_EQ(c.UserLastName, "VAN DYKE");
  EXPECT_EQ(c.UserName, "JOHN VAN DYKE");
  EXPECT_EQ(c.PortRate, "19200");
  EXPECT_EQ(c.BaudRate, "2400");
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.LastCallDate, "06-11-94");
  EXPECT_EQ(c.LogonTime, "09:55");
  EXPECT_EQ(c.TimeAllowed, 35);  // the lower limit, 45, less 10 minutes on
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(ctx.LocalMode, 0);
}

TEST(GtUserFormat, TimeAcrossMidnightAndTheLowerLimit) {
  const CivilTime after_midnight{1996, 12, 11, 0, 5, 0, 0};
  EXPECT_EQ(ReadGtUserAt("A JOE X 1 2400 NONE 06-11-94 60 90 23:55", after_midnight).TimeAllowed,
            50);
  EXPECT_EQ(ReadGtUserAt("A JOE X 1 2400 NONE 06-11-94 90 60 23:55", after_midnight).TimeAllowed,
            50);
  const CallerInfo c = ReadGtUserAt("A JOE X 1 2400 NONE 06-11-94 90 60 23:55", after_midnight);
  EXPECT_EQ(c.ColorMode, 0);
}

TEST(GtUserFormat, LocalSpeedField) {
  ReaderContext ctx;
  const CallerInfo c = ReadGtUserAt("Z SYS OP 1 LOCAL ANSI 01-01-96 999 999 10:00", kNow, &ctx);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(ctx.LocalMode, 1);
  EXPECT_EQ(c.SecurityLevel, 27);
}

TEST(GtUserFormat, TooFewFieldsIsARunTimeError) {
  for (const char* line : {"", "   ", "A", "A JOHN", "A JOHN DOE 1 2400 ANSI"}) {
    try {
      ReadGtUserAt(line, kNow);
      ADD_FAILURE() << '"' << line << '"';
    } catch (const DoorFailure& e) {
      EXPECT_EQ(e.code(), 5) << line;
    }
  }
}

}  // namespace
}  // namespace tessaly
