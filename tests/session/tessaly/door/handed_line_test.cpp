// A DOOR32.SYS hands the caller's line over as an inherited descriptor: the
// door takes it as the line, or refuses it with a clear message and a
// non-zero exit.

#include "tessaly/door/handed_line.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "support/test_door.hpp"
#include "tessaly/door/start_door.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TestDoor;

struct Handed {
  int calls = 0;
  int comm_type = -1;
  int handle = -1;
};

// The line on standard input and output, as the platform is asked for it.
struct Streams {
  int calls = 0;
  bool fossil = false;
};

// A door whose configuration names a DOOR32.SYS with `first_lines`, and whose
// platform answers a handed line with `problem` (empty: the fake line).
struct Door32Door {
  explicit Door32Door(const std::string& first_lines, const std::string& problem = {},
                      bool drawn = true)
      : door(TestDoor::kDefaultStart, drawn) {
    door.files.SetFile("door.cfg", "/bbs/door32.sys\r\nB\r\nS\r\nO\r\n");
    door.files.SetFile("/bbs/DOOR32.SYS", first_lines +
                                              "\r\n38400\r\nBBS\r\n1\r\nAnn Example\r\nann\r\n"
                                              "10\r\n60\r\n1\r\n2\r\n");
    door.session.start.Command = CommandLine({"door.cfg"});
    door.session.platform.select_handed_line = [this, problem](int type, int fd,
                                                               std::string& why) -> Comm* {
      ++handed.calls;
      handed.comm_type = type;
      handed.handle = fd;
      why = problem;
      return problem.empty() ? &door.comm : nullptr;
    };
    door.session.platform.select_line = [this](bool fossil, int) -> Comm* {
      ++streams.calls;
      streams.fossil = fossil;
      return &door.comm;
    };
  }
  std::optional<int> Start() {
    return door.RunUntilEnd([&] { StartDoor(door.session); });
  }
  std::string ErrorLog() { return door.files.FileBytes("TESSALY.ERR").value_or(""); }

  TestDoor door;
  Handed handed;
  Streams streams;
};

TEST(HandedLine, SocketAndSerialHandlesBecomeTheLine) {
  for (const auto& [comm, type] : {std::pair{"2", 2}, std::pair{"1", 1}}) {
    Door32Door d(std::string(comm) + "\r\n7");
    d.door.session.platform.comm = nullptr;
    EXPECT_EQ(d.Start(), std::nullopt) << comm;
    EXPECT_EQ(d.handed.calls, 1);
    EXPECT_EQ(d.handed.comm_type, type);
    EXPECT_EQ(d.handed.handle, 7);
    EXPECT_EQ(d.door.session.platform.comm, &d.door.comm);
    EXPECT_EQ(d.door.session.display.LocalMode, 0);
    EXPECT_EQ(d.door.session.caller.NodeNumber, 2);
  }
}

// A board that cannot hand a socket over (ENiGMA: comm type 2, handle -1)
// runs the door on a pty: with /FD that is the line, whatever the file says.
TEST(HandedLine, WithFdTheStandardStreamsAreTheLineWhateverTheHandle) {
  for (const char* lines : {"2\r\n-1", "2\r\n7", "1\r\n-1", "2\r\nsocket", "5\r\n"}) {
    Door32Door d(lines);
    d.door.session.start.Command = CommandLine({"door.cfg", "/FD"});
    d.door.session.platform.comm = nullptr;
    EXPECT_EQ(d.Start(), std::nullopt) << lines;
    EXPECT_EQ(d.handed.calls, 0) << lines;
    EXPECT_EQ(d.streams.calls, 1) << lines;
    EXPECT_TRUE(d.streams.fossil) << lines;
    EXPECT_EQ(d.door.session.platform.comm, &d.door.comm) << lines;
    EXPECT_TRUE(d.door.comm.is_open()) << lines;
    EXPECT_TRUE(d.door.comm.last_settings().fossil) << lines;
    EXPECT_EQ(d.door.session.display.LocalMode, 0) << lines;
    EXPECT_EQ(d.door.session.caller.UserName, "Ann Example") << lines;
    EXPECT_EQ(d.ErrorLog(), "") << lines;
  }
}

// Without /FD, no handle is refused: the sysop reads why on his screen, on
// standard error and in the log, and the caller (on standard output, as the
// board put him there) gets the same one line before the door ends.
TEST(HandedLine, NoHandleWithoutFdIsRefusedAndTheCallerHearsWhy) {
  const std::string why =
      "/bbs/door32.sys hands over no line (no handle on line 2): add /FD to the door's "
      "command line to take the line on standard input and output";
  for (const char* lines : {"2\r\n-1", "1\r\n-1", "2\r\nsocket", "2\r\n"}) {
    Door32Door d(lines, {}, /*drawn=*/false);
    EXPECT_EQ(d.Start(), kExitStartFailure) << lines;
    EXPECT_EQ(d.handed.calls, 0) << lines;
    EXPECT_EQ(d.streams.calls, 1) << lines;
    EXPECT_TRUE(d.streams.fossil) << lines;
    EXPECT_EQ(d.door.comm.sent(), "nexal: " + why + "\r\n") << lines;
    EXPECT_EQ(d.door.comm.closes(), 1) << lines;
    EXPECT_FALSE(d.door.comm.is_open()) << lines;
    EXPECT_EQ(d.door.session.screen.RowText(2) + d.door.ScreenRow(3), why) << lines;
    EXPECT_THAT(d.door.terminal.notices(), ElementsAre("nexal: " + why)) << lines;
    EXPECT_THAT(SplitTextLines(d.ErrorLog()),
                ElementsAre(HasSubstr("ERROR #  52  in Line 99  ON"), why))
        << lines;
  }
}

TEST(HandedLine, LocalCommTypeTakesNoHandle) {
  Door32Door d("0\r\n");
  EXPECT_EQ(d.Start(), std::nullopt);
  EXPECT_EQ(d.handed.calls, 0);
  EXPECT_EQ(d.door.session.display.LocalMode, 1);
}

struct RefusedCase {
  const char* name;
  const char* lines;
  const char* problem;
  const char* message;
  int calls;
};

void PrintTo(const RefusedCase& k, std::ostream* out) { *out << k.name; }

class HandedLineRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HandedLineRefused, ClearMessageLogAndNonZeroExit) {
  const RefusedCase& k = GetParam();
  Door32Door d(k.lines, k.problem);
  const Millis start = d.door.clock.Ticks();
  EXPECT_EQ(d.Start(), kExitStartFailure);
  EXPECT_EQ(d.handed.calls, k.calls);
  EXPECT_EQ(d.door.ScreenRow(2), k.message);
  EXPECT_EQ(d.door.session.screen.Bells(), 1);
  EXPECT_EQ(d.door.clock.Ticks() - start, 3000);
  EXPECT_THAT(SplitTextLines(d.ErrorLog()),
              ElementsAre(HasSubstr("ERROR #  52  in Line 99  ON"), k.message));
  EXPECT_TRUE(d.door.comm.sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Handles, HandedLineRefused,
    ::testing::Values(
        RefusedCase{"NotOpen", "2\r\n1564", "is not open", "DOOR32.SYS: handle 1564 is not open",
                    1},
        RefusedCase{"NotASocket", "2\r\n0", "is not a socket",
                    "DOOR32.SYS: handle 0 is not a socket", 1},
        RefusedCase{"NotASerialLine", "1\r\n4", "is not a serial line",
                    "DOOR32.SYS: handle 4 is not a serial line", 1},
        RefusedCase{"UnknownCommType", "5\r\n7", "",
                    "DOOR32.SYS: line 1 is not a comm type of 0 (local), 1 (serial) or 2 (telnet)",
                    0}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(HandedLine, ASysopWithoutADrawnScreenIsToldWhy) {
  Door32Door d("2\r\n1564", "is not open", /*drawn=*/false);
  EXPECT_EQ(d.Start(), kExitStartFailure);
  EXPECT_THAT(d.door.terminal.notices(), ElementsAre("nexal: DOOR32.SYS: handle 1564 is not open"));
}

}  // namespace
}  // namespace tessaly
