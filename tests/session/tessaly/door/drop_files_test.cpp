// The drop-file readers and writers over files: what they find whatever the
// case of the names, what they write back and how they fail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include "support/test_door.hpp"
#include "tessaly/door/drop_file_reading.hpp"
#include "tessaly/door/drop_file_writeback.hpp"
#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/screen/banner.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TestDoor;

std::string Int16Bytes(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// The sysop's terminal that keeps every frame drawn, to see what a message
// showed before the next one replaced it. Keys come from the test door's terminal.
class FrameKeeper final : public SysopTerminal {
 public:
  explicit FrameKeeper(FakeTerminal& keys) : keys_(keys) {}
  bool IsDrawn() const override { return true; }
  void Draw(const ScreenModel& screen) override { frames.push_back(screen); }
  std::string ReadKey() override { return keys_.ReadKey(); }
  int WaitHandle() const override { return FakeTerminal::kKeyHandle; }
  void Suspend() override {}
  void Resume() override {}
  void Notice(const std::string&) override {}
  std::vector<ScreenModel> frames;

 private:
  FakeTerminal& keys_;
};

class DropFileSession : public ::testing::Test {
 protected:
  TestDoor door;
  Session& s = door.session;
  CallerInfo& c = s.caller;

  std::optional<int> Run(const std::function<void()>& body) { return door.RunUntilEnd(body); }
  std::string ErrorLog() { return door.files.FileBytes("TESSALY.ERR").value_or(""); }
};

// --- A missing drop file ------------------------------------------------------------------

TEST_F(DropFileSession, MissingDoorSysShowsTheMessageThenErrorFiftyThreeAtLineThirty) {
  FrameKeeper frames(door.terminal);
  Session watched(Platform{door.clock, door.files, door.processes, door.environment, frames,
                           door.waiter, &door.comm});
  watched.caller.DropFilePath = "/bbs/DOOR.SYS";
  const Millis start = door.clock.Ticks();

  EXPECT_EQ(door.RunUntilEnd([&] { ReadDoorSys(watched); }), tessaly::kExitFailure);

  ASSERT_FALSE(frames.frames.empty());
  const ScreenModel& shown = frames.frames.front();
  EXPECT_EQ(shown.RowText(19),
            std::string(19, ' ') + "Error reading System File!!" + std::string(80 - 19 - 27, ' '));
  EXPECT_EQ(shown.At(19, 20), (Cell{'E', MakeAttribute(12, 0)}));
  EXPECT_EQ(shown.RowText(1), std::string(80, ' '));
  EXPECT_EQ(shown.Bells(), 1);
  // 4 seconds for the message, 2 for the error report.
  EXPECT_EQ(door.clock.Ticks() - start, 6000);
  EXPECT_EQ(ErrorLog(), "Tessaly: ERROR #  53  in Line 30  ON 12-10-1996 AT 10:05:06\r\n");
  EXPECT_EQ(watched.caller.DropFileType, kDoorSys);
}

TEST_F(DropFileSession, AKeyCutsTheMessageShort) {
  c.DropFilePath = "DOOR.SYS";
  door.terminal.Press("x", 1000);
  Run([&] { ReadDoorSys(s); });
  EXPECT_EQ(ErrorLog(), "Tessaly: ERROR #  53  in Line 30  ON 12-10-1996 AT 10:05:03\r\n");
}

struct MissingCase {
  void (*reader)(Session&);
  const char* name;
  int line;
};

TEST_F(DropFileSession, EveryReaderReportsItsOwnTag) {
  for (const MissingCase& m : {
           MissingCase{ReadPcboardSys, "PCBOARD.SYS", 50},
           MissingCase{ReadUsersSys, "USERS.SYS",
                       80},  // no test of its own: the companion's open fails
           MissingCase{ReadDoorSys, "DOOR.SYS", 30},
           MissingCase{ReadCallInfo, "CALLINFO.BBS", 20},
           MissingCase{ReadDorInfo, "DORINFO1.DEF", 40},
           MissingCase{ReadSfDoors, "SFDOORS.DAT", 120},
           MissingCase{ReadUserInfo, "USERINFO.DAT", 75},
           MissingCase{ReadGtUser, "GTUSER.BBS", 45},
           MissingCase{ReadTriBbs, "TRIBBS.SYS", 73},
           MissingCase{ReadDoor32Sys, "door32.sys", 125},
       }) {
    TestDoor fresh;
    fresh.session.caller.DropFilePath = std::string("/bbs/") + m.name;
    EXPECT_EQ(fresh.RunUntilEnd([&] { m.reader(fresh.session); }), tessaly::kExitFailure) << m.name;
    EXPECT_THAT(fresh.files.FileBytes("TESSALY.ERR").value_or(""),
                HasSubstr("ERROR #  53  in Line" + NumberText(m.line) + "  ON"))
        << m.name;
  }
}

// --- Text files through the file system ---------------------------------------------------

TEST_F(DropFileSession, DoorSysFoundWhateverItsCaseAndReplacedUnderItsOwnName) {
  const std::string original =
      "COM2:\r\n2400\r\n8\r\n1\r\n2400\r\nY\r\nN\r\nY\r\nY\r\nJohn Example\r\n";
  door.files.SetFile("/bbs/node1/door.sys", original);
  c.DropFilePath = "/bbs/node1/DOOR.SYS";
  ReadDoorSys(s);
  EXPECT_EQ(c.DropFileType, kDoorSys);
  EXPECT_EQ(c.UserName, "John Example");
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(s.display.LocalMode, 0);

  c.TimeLeft = 33;
  EXPECT_TRUE(WriteBackDropFile(s));
  EXPECT_THAT(door.files.Names(), ElementsAre("/bbs/node1/door.sys"));
  const std::vector<std::string> back =
      SplitTextLines(door.files.FileBytes("/bbs/node1/door.sys").value());
  ASSERT_EQ(back.size(), 32u);
  EXPECT_EQ(back[0], "COM2:");
  EXPECT_EQ(back[9], "John Example");
  EXPECT_EQ(back[18], "33");
  EXPECT_EQ(back[16], "--");  // no date line: what its rearrangement gives
}

TEST_F(DropFileSession, ReaderTakesTheLocalModeItDecides) {
  door.files.SetFile("DOOR.SYS", "LOCAL\r\n0\r\n");
  c.DropFilePath = "DOOR.SYS";
  ReadDoorSys(s);
  EXPECT_EQ(s.display.LocalMode, 1);
  EXPECT_EQ(c.BaudRate, "LOCAL");
}

TEST_F(DropFileSession, AFullDiskLeavesTheDropFileWholeAndIsReported) {
  const std::string original = "COM1:\r\n2400\r\n";
  door.files.SetFile("DOOR.SYS", original);
  c.DropFilePath = "DOOR.SYS";
  ReadDoorSys(s);
  door.files.FailWritesWith(ENOSPC);
  EXPECT_EQ(Run([&] { WriteBackDropFile(s); }), tessaly::kExitFailure);
  door.files.FailWritesWith(0);
  EXPECT_EQ(door.files.FileBytes("DOOR.SYS"), original);
  // The log cannot be written on a full disk either; the report is on the screen.
  EXPECT_EQ(door.ScreenRow(20), std::string(19, ' ') + "Disk Full  Aborting.......");
  EXPECT_THAT(door.files.Names(), ::testing::Each(::testing::Not(HasSubstr(".tmp"))));
}

TEST_F(DropFileSession, EveryLineFormatWritesBackUnderItsType) {
  struct Case {
    void (*reader)(Session&);
    const char* name;
    const char* bytes;
    std::size_t lines_back;
  };
  for (const Case& k : {
           Case{ReadCallInfo, "CALLINFO.BBS", "JOHN\r\n5\r\n", 36},
           Case{ReadDorInfo, "DORINFO2.DEF", "BBS\r\nA\r\nB\r\nCOM0\r\n0 BAUD\r\n", 12},
           Case{ReadSfDoors, "SFDOORS.DAT", "1\r\nJOHN\r\n", 32},
           Case{ReadTriBbs, "TRIBBS.SYS", "1\r\nJOHN\r\n", 18},
       }) {
    TestDoor fresh;
    fresh.files.SetFile(std::string("/bbs/") + k.name, k.bytes);
    fresh.session.caller.DropFilePath = std::string("/bbs/") + k.name;
    k.reader(fresh.session);
    EXPECT_TRUE(WriteBackDropFile(fresh.session)) << k.name;
    EXPECT_EQ(SplitTextLines(fresh.files.FileBytes(std::string("/bbs/") + k.name).value()).size(),
              k.lines_back)
        << k.name;
  }
}

// A board's file may hold lines the writer would not write: after a blank
// main directory, or beyond the lines a format defines. They come back as read.
TEST_F(DropFileSession, NoLineTheBoardWroteIsDropped) {
  struct Case {
    const char* case_name;
    void (*reader)(Session&);
    const char* name;
    std::size_t lines;
    std::size_t blank;            // a line left blank (numbered from 1), 0 for none
    std::size_t written_by_door;  // lines the writer makes from the caller record
  };
  for (const Case& k : {
           Case{"DOOR.SYS, blank main directory", ReadDoorSys, "DOOR.SYS", 52, 33, 32},
           Case{"DOOR.SYS, blank GEN directory", ReadDoorSys, "DOOR.SYS", 52, 34, 33},
           Case{"DOOR.SYS with lines after its 52", ReadDoorSys, "DOOR.SYS", 55, 0, 52},
           Case{"TRIBBS.SYS of 19 lines", ReadTriBbs, "TRIBBS.SYS", 19, 0, 18},
           Case{"TRIBBS.SYS of 20 lines", ReadTriBbs, "TRIBBS.SYS", 20, 0, 18},
           Case{"SFDOORS.DAT of 35 lines", ReadSfDoors, "SFDOORS.DAT", 35, 0, 33},
           Case{"SFDOORS.DAT, blank line 33", ReadSfDoors, "SFDOORS.DAT", 34, 33, 32},
           Case{"CALLINFO.BBS of 37 lines", ReadCallInfo, "CALLINFO.BBS", 37, 0, 36},
           Case{"DORINFO1.DEF of 14 lines", ReadDorInfo, "DORINFO1.DEF", 14, 0, 13},
       }) {
    SCOPED_TRACE(k.case_name);
    std::vector<std::string> lines;
    for (std::size_t n = 1; n <= k.lines; ++n) {
      lines.push_back(n == k.blank ? "" : "  line " + std::to_string(n) + " as written  ");
    }
    TestDoor fresh;
    const std::string path = std::string("/bbs/") + k.name;
    fresh.files.SetFile(path, JoinTextLines(lines));
    fresh.session.caller.DropFilePath = path;
    k.reader(fresh.session);
    EXPECT_TRUE(WriteBackDropFile(fresh.session));
    const std::vector<std::string> back = SplitTextLines(fresh.files.FileBytes(path).value());
    ASSERT_EQ(back.size(), lines.size());
    for (std::size_t n = k.written_by_door + 1; n <= lines.size(); ++n) {
      EXPECT_EQ(back[n - 1], lines[n - 1]) << "line " << n;
    }
  }
}

TEST_F(DropFileSession, UserInfoIsWrittenBackAndDoorSysLeftAsTheBbsWroteIt) {
  const std::string door_sys = "COM1:\r\n2400\r\n";
  door.files.SetFile("/bbs/DOOR.SYS", door_sys);
  door.files.SetFile("/bbs/USERINFO.DAT", "JOHN\r\n2400\r\n");
  c.DropFilePath = "/bbs/USERINFO.DAT";
  ReadDoorSys(s, "/bbs/DOOR.SYS");
  ReadUserInfo(s);
  EXPECT_EQ(c.DropFileType, kUserInfoDat);
  c.TimeLeft = 5;
  EXPECT_TRUE(WriteBackDropFile(s));
  EXPECT_EQ(door.files.FileBytes("/bbs/DOOR.SYS"), door_sys);
  EXPECT_EQ(SplitTextLines(door.files.FileBytes("/bbs/USERINFO.DAT").value())[7], "5");
}

TEST_F(DropFileSession, NothingIsWrittenBackForGtUserDoor32OrTypeFive) {
  for (std::int16_t type : {std::int16_t{5}, std::int16_t{kGtUserBbs}, std::int16_t{kDoor32Sys}}) {
    TestDoor fresh;
    fresh.files.SetFile("GTUSER.BBS", "A JOE X 1 2400 ANSI 06-11-94 60 45 10:00");
    fresh.session.caller.DropFilePath = "GTUSER.BBS";
    fresh.session.caller.DropFileType = type;
    EXPECT_TRUE(WriteBackDropFile(fresh.session));
    EXPECT_EQ(fresh.files.FileBytes("GTUSER.BBS"), "A JOE X 1 2400 ANSI 06-11-94 60 45 10:00");
    EXPECT_THAT(fresh.files.Names(), ElementsAre("GTUSER.BBS"));
  }
}

TEST_F(DropFileSession, NoDropFileReadMeansNothingToWriteBack) {
  for (std::int16_t type : {0, 12, -1}) {
    c.DropFileType = type;
    EXPECT_FALSE(WriteBackDropFile(s)) << type;
  }
  EXPECT_TRUE(door.files.Names().empty());
}

// --- GTUSER.BBS -----------------------------------------------------------------------------

TEST_F(DropFileSession, GtUserKeepsThePortAndNodeItWasGiven) {
  door.files.SetFile("gtuser.bbs", "A JOE X 1 2400 ANSI 06-11-94 60 45 10:00\r\n");
  c.DropFilePath = "GTUSER.BBS";
  c.ComPort = 3;
  c.NodeNumber = 2;
  ReadGtUser(s);
  EXPECT_EQ(c.DropFileType, kGtUserBbs);
  EXPECT_EQ(c.ComPort, 3);
  EXPECT_EQ(c.NodeNumber, 2);
  EXPECT_EQ(c.TimeAllowed, 40);
}

TEST_F(DropFileSession, GtUserEmptyOrShortIsARunTimeError) {
  for (const auto& [bytes, code] :
       std::vector<std::pair<const char*, int>>{{"", 62}, {"A JOHN DOE\r\n", 5}, {"\r\n", 5}}) {
    TestDoor fresh;
    fresh.files.SetFile("GTUSER.BBS", bytes);
    fresh.session.caller.DropFilePath = "GTUSER.BBS";
    EXPECT_EQ(fresh.RunUntilEnd([&] { ReadGtUser(fresh.session); }), tessaly::kExitFailure);
    EXPECT_THAT(fresh.files.FileBytes("TESSALY.ERR").value_or(""),
                HasSubstr("ERROR # " + NumberText(code) + "  in Line 45  ON"))
        << '"' << bytes << '"';
  }
}

// --- PCBoard --------------------------------------------------------------------------------

std::string Patterned(std::size_t length, int seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 29 + seed) & 0xFF);
  return bytes;
}

std::string PcboardSysBytes(const std::string& speed = "2400 ") {
  std::string r = Patterned(128, 5);
  r.replace(0, 13, "-1 0-1 0 -1Y ");
  r.replace(13, 10, "2400 " + speed);
  r.replace(23, 2, Int16Bytes(2));  // the caller is record 2
  r.replace(25, 15, "JOHN           ");
  r.replace(52, 2, Int16Bytes(600));
  r.replace(54, 2, Int16Bytes(5));
  r.replace(56, 5, "10:00");
  r.replace(63, 2, Int16Bytes(100));
  r.replace(80, 4, "    ");
  r.replace(84, 25, "JOHN EXAMPLE             ");
  r.replace(109, 2, Int16Bytes(60));
  r[111] = 1;
  r[125] = '1';
  return r;
}

std::string UserRecordBytes(int seed) {
  std::string r = Patterned(400, seed);
  r.replace(25, 24, "ANYTOWN, ST             ");
  r.replace(87, 6, "940611");
  r[107] = 20;  // level
  r[110] = 23;  // page length
  r.replace(185, 6, "950611");
  return r;
}

std::string PcboardDat(const std::string& users_file) {
  std::string dat;
  for (int line = 1; line <= 119; ++line)
    dat += (line == 29 ? users_file : "line " + std::to_string(line)) + "\r\n";
  return dat;
}

class PcboardSession : public DropFileSession {
 protected:
  void SetUp() override {
    door.files.SetFile("/bbs/pcb/pcboard.sys", PcboardSysBytes());
    door.files.SetFile("/bbs/pcb/PCBOARD.DAT", PcboardDat("/bbs/main/USERS"));
    door.files.SetFile("/bbs/main/USERS", users_);
  }
  const std::string users_ = UserRecordBytes(1) + UserRecordBytes(2) + UserRecordBytes(3);
};

TEST_F(PcboardSession, ReadsTheCallersRecordsAndWritesThemBackInPlace) {
  c.DropFilePath = "/bbs/pcb/PCBOARD.SYS";
  ReadPcboardSys(s);
  EXPECT_EQ(c.DropFileType, kPcboardSys);
  EXPECT_EQ(c.PcbDatPath, "/bbs/pcb/PCBOARD.DAT");
  EXPECT_EQ(c.UsersFilePath, "/bbs/main/USERS");
  EXPECT_EQ(c.UserName, "JOHN EXAMPLE");
  EXPECT_EQ(c.City, "ANYTOWN, ST");
  EXPECT_EQ(c.LastCallDate, "06-11-94");
  EXPECT_EQ(c.SecurityLevel, 20);
  EXPECT_EQ(c.BaudRate, "2400");

  c.TimeLeft = 42;
  c.SecurityLevel = 21;
  EXPECT_TRUE(WriteBackDropFile(s));

  std::string users = users_;
  users[400 + 107] = 21;
  EXPECT_EQ(door.files.FileBytes("/bbs/main/USERS"), users);
  std::string sys = PcboardSysBytes();
  sys.replace(109, 2, Int16Bytes(42));
  EXPECT_EQ(door.files.FileBytes("/bbs/pcb/pcboard.sys"), sys);
  EXPECT_THAT(door.files.Names(),
              ElementsAre("/bbs/main/USERS", "/bbs/pcb/PCBOARD.DAT", "/bbs/pcb/pcboard.sys"));
}

TEST_F(PcboardSession, PcbDatFromTheEnvironment) {
  door.files.SetFile("/etc/pcb/PCBOARD.DAT", PcboardDat("/bbs/main/USERS"));
  door.files.Remove("/bbs/pcb/PCBOARD.DAT");
  door.environment.Set("PCBDAT", "/etc/pcb/PCBOARD.DAT");
  c.DropFilePath = "/bbs/pcb/PCBOARD.SYS";
  ReadPcboardSys(s);
  EXPECT_EQ(c.PcbDatPath, "/etc/pcb/PCBOARD.DAT");
  EXPECT_EQ(c.UsersFilePath, "/bbs/main/USERS");
}

TEST_F(PcboardSession, LocalSpeedStillWritesBack) {
  door.files.SetFile("/bbs/pcb/pcboard.sys", PcboardSysBytes("LOCAL"));
  c.DropFilePath = "/bbs/pcb/PCBOARD.SYS";
  ReadPcboardSys(s);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  c.TimeLeft = 7;
  EXPECT_TRUE(WriteBackDropFile(s));
  EXPECT_EQ(door.files.FileBytes("/bbs/pcb/pcboard.sys").value().substr(109, 2), Int16Bytes(7));
}

TEST_F(PcboardSession, BlankSpeedEndsTheProgramSilently) {
  door.files.SetFile("/bbs/pcb/pcboard.sys", PcboardSysBytes("     "));
  c.DropFilePath = "/bbs/pcb/PCBOARD.SYS";
  EXPECT_EQ(Run([&] { ReadPcboardSys(s); }), 0);
  EXPECT_EQ(s.screen.Bells(), 0);
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(door.files.FileBytes("/bbs/main/USERS"), users_);
}

struct PcbFailure {
  const char* what;
  std::function<void(TestDoor&)> spoil;
  int code;
  int line;
};

TEST_F(PcboardSession, DamagedFilesEndThroughTheTrap) {
  for (const PcbFailure& f : std::vector<PcbFailure>{
           {"short PCBOARD.SYS",
            [](TestDoor& d) { d.files.SetFile("/bbs/pcb/pcboard.sys", "-1 0"); }, 62, 50},
           {"no PCBOARD.DAT", [](TestDoor& d) { d.files.Remove("/bbs/pcb/PCBOARD.DAT"); }, 53, 60},
           {"short PCBOARD.DAT",
            [](TestDoor& d) { d.files.SetFile("/bbs/pcb/PCBOARD.DAT", "a\r\n"); }, 62, 60},
           {"no users file", [](TestDoor& d) { d.files.Remove("/bbs/main/USERS"); }, 53, 70},
           {"record past the end",
            [](TestDoor& d) { d.files.SetFile("/bbs/main/USERS", UserRecordBytes(1)); }, 63, 70},
       }) {
    TestDoor fresh;
    fresh.files.SetFile("/bbs/pcb/pcboard.sys", PcboardSysBytes());
    fresh.files.SetFile("/bbs/pcb/PCBOARD.DAT", PcboardDat("/bbs/main/USERS"));
    fresh.files.SetFile("/bbs/main/USERS", users_);
    f.spoil(fresh);
    fresh.session.caller.DropFilePath = "/bbs/pcb/PCBOARD.SYS";
    EXPECT_EQ(fresh.RunUntilEnd([&] { ReadPcboardSys(fresh.session); }), tessaly::kExitFailure)
        << f.what;
    EXPECT_THAT(
        fresh.files.FileBytes("TESSALY.ERR").value_or(""),
        HasSubstr("ERROR # " + NumberText(f.code) + "  in Line" + NumberText(f.line) + "  ON"))
        << f.what;
  }
}

TEST_F(PcboardSession, ALevelThatDoesNotFitStopsBeforeAnythingIsWritten) {
  c.DropFilePath = "/bbs/pcb/PCBOARD.SYS";
  ReadPcboardSys(s);
  c.SecurityLevel = 300;
  EXPECT_EQ(Run([&] { WriteBackDropFile(s); }), tessaly::kExitFailure);
  EXPECT_THAT(ErrorLog(), HasSubstr("ERROR #  5  in Line 270  ON"));
  EXPECT_EQ(door.files.FileBytes("/bbs/main/USERS"), users_);
  EXPECT_EQ(door.files.FileBytes("/bbs/pcb/pcboard.sys"), PcboardSysBytes());
}

std::string UsersSysBytes(int version) {
  std::string r = Patterned(version < 1500 ? 258 : 285, 9);
  r.replace(0, 2, Int16Bytes(version));
  r.replace(40, 26, std::string("JOHN DOE") + std::string(18, '\0'));
  r.replace(145, 2, Int16Bytes(20));
  r[149] = 23;
  r.replace(220, 2, Int16Bytes(30));
  if (version >= 1500) r[258] = '0';
  return r;
}

TEST_F(PcboardSession, UsersSysWithItsCompanionWhateverTheirCase) {
  for (int version : {1450, 1500}) {
    TestDoor fresh;
    fresh.files.SetFile("/bbs/pcb/pcboard.sys", PcboardSysBytes());
    fresh.files.SetFile("/bbs/pcb/pcboard.dat", PcboardDat("/bbs/main/USERS"));
    fresh.files.SetFile("/bbs/main/USERS", users_);
    fresh.files.SetFile("/bbs/pcb/users.sys", UsersSysBytes(version) + "more records");
    CallerInfo& caller = fresh.session.caller;
    caller.DropFilePath = "/bbs/pcb/USERS.SYS";
    ReadUsersSys(fresh.session);
    EXPECT_EQ(caller.DropFileType, kUsersSys);
    EXPECT_EQ(caller.UserName, "JOHN DOE");
    EXPECT_EQ(caller.UsersSysVersion, version);
    EXPECT_EQ(caller.ExpirationDate, "950611");

    caller.TimeLeft = 15;
    fresh.session.time.TimeAdjust = 4;
    EXPECT_TRUE(WriteBackDropFile(fresh.session));
    const std::string back = fresh.files.FileBytes("/bbs/pcb/users.sys").value();
    ASSERT_EQ(back.size(), UsersSysBytes(version).size() + 12) << version;
    EXPECT_EQ(back.substr(220, 4), Int16Bytes(34) + Int16Bytes(34860));
    EXPECT_EQ(back.substr(134, 6), "10:05 ");
    EXPECT_EQ(back.substr(back.size() - 12), "more records");
    EXPECT_EQ(fresh.files.FileBytes("/bbs/pcb/pcboard.sys").value().substr(109, 2), Int16Bytes(15));
  }
}

TEST_F(PcboardSession, ShortCompanionEndsWithItsOwnMessage) {
  door.files.SetFile("/bbs/pcb/pcboard.sys", "-1 0");
  door.files.SetFile("/bbs/pcb/USERS.SYS", UsersSysBytes(1450));
  c.DropFilePath = "/bbs/pcb/USERS.SYS";
  const Millis start = door.clock.Ticks();
  EXPECT_EQ(Run([&] { ReadUsersSys(s); }), tessaly::kExitStartFailure);
  EXPECT_EQ(door.ScreenRow(1), "Error reading PCBOARD.SYS");
  EXPECT_EQ(s.screen.Bells(), 1);
  EXPECT_EQ(door.clock.Ticks() - start, 4000);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(PcboardSession, MissingUsersSysIsARunTimeError) {
  c.DropFilePath = "/bbs/pcb/USERS.SYS";
  EXPECT_EQ(Run([&] { ReadUsersSys(s); }), tessaly::kExitFailure);
  EXPECT_THAT(ErrorLog(), HasSubstr("ERROR #  53  in Line 105  ON"));
}

// --- Garbage never crashes -----------------------------------------------------------------

TEST_F(DropFileSession, RandomBytesInEveryFormatGiveValuesOrAClearError) {
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 3000), '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    for (auto reader : {ReadDoorSys, ReadCallInfo, ReadDorInfo, ReadSfDoors, ReadTriBbs, ReadGtUser,
                        ReadPcboardSys, ReadUsersSys, ReadUserInfo, ReadDoor32Sys}) {
      TestDoor fresh;
      fresh.files.SetFile("/bbs/DROP", bytes);
      fresh.files.SetFile("/bbs/PCBOARD.SYS", bytes);
      fresh.files.SetFile("/bbs/PCBOARD.DAT", bytes);
      fresh.session.caller.DropFilePath = "/bbs/DROP";
      const auto end = fresh.RunUntilEnd([&] {
        reader(fresh.session);
        WriteBackDropFile(fresh.session);
      });
      EXPECT_TRUE(!end || *end == tessaly::kExitNormal || *end == tessaly::kExitFailure ||
                  *end == tessaly::kExitStartFailure);
    }
  }
}

TEST_F(DropFileSession, AHugeFileIsReadOnlyAsFarAsItsLines) {
  std::string huge(3 << 20, '9');  // one line of three million digits
  door.files.SetFile("DOOR.SYS", "COM1:\r\n" + huge + "\r\n");
  c.DropFilePath = "DOOR.SYS";
  ReadDoorSys(s);
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_LE(c.BaudText.size(), kMaxDropFileBytes);
  EXPECT_EQ(c.DataBits, 0);
}

}  // namespace
}  // namespace tessaly
