// A DOOR32.SYS hands the caller's line over as an inherited descriptor: the
// door takes it as the line, or refuses it with a clear message and a
// non-zero exit.

#include "door/handed_line.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "door/start_door.hpp"
#include "platform/text_files.hpp"
#include "support/test_door.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TestDoor;

// Records what the door asked of the platform's select_handed_line stub: how many calls, and the
// last comm type and descriptor; both stay -1 until it is asked.
struct Handed {
  int calls = 0;
  int comm_type = -1;
  int handle = -1;
};

// A door whose configuration names a DOOR32.SYS with `first_lines`, and whose
// platform answers a handed line with `problem` (empty: the fake line).
struct Door32Door {
  // The configuration names /bbs/door32.sys while the file is stored as DOOR32.SYS, so these tests
  // also rely on the door finding it in spite of the case.
  explicit Door32Door(const std::string& first_lines, const std::string& problem = {},
                      bool drawn = true)
      : door(TestDoor::kDefaultStart, drawn) {
    door.files.SetFile("door.cfg", "/bbs/door32.sys\r\nB\r\nS\r\nO\r\n");
    // first_lines gives the comm type and handle lines; the fixed rest ends with 2, the node
    // number the first test expects.
    door.files.SetFile("/bbs/DOOR32.SYS", first_lines +
                                              "\r\n38400\r\nBBS\r\n1\r\nAnn Example\r\nann\r\n"
                                              "10\r\n60\r\n1\r\n2\r\n");
    door.session.start.Command = CommandLine({"door.cfg"});
    // Records the call, hands the door problem as its reason, and returns the fake line only when
    // problem is empty; a nullptr is the refusal.
    door.session.platform.select_handed_line = [this, problem](int type, int fd,
                                                               std::string& why) -> Comm* {
      ++handed.calls;
      handed.comm_type = type;
      handed.handle = fd;
      why = problem;
      return problem.empty() ? &door.comm : nullptr;
    };
  }
  // Gives nullopt when StartDoor returns without ending the run, and otherwise the exit code it
  // ended with.
  std::optional<int> Start() {
    return door.RunUntilEnd([&] { StartDoor(door.session); });
  }
  std::string ErrorLog() { return door.files.FileBytes("TESSALY.ERR").value_or(""); }

  TestDoor door;
  Handed handed;
};

TEST(HandedLine, SocketAndSerialHandlesBecomeTheLine) {
  // platform.comm is cleared first, so finding the fake line there afterwards shows that the
  // handed line was installed.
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

// Comm type 0 is local: no handle is asked for, and the session runs in local mode.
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

// Each refusal gives the start-failure exit, the message on screen row 2, one bell, a 3000 ms
// pause, error 52 and the message in TESSALY.ERR, and nothing sent down the line.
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

// The platform's reason completes "DOOR32.SYS: handle N ". The last two cases are refused before
// the platform is asked, so their calls is 0.
INSTANTIATE_TEST_SUITE_P(
    Handles, HandedLineRefused,
    ::testing::Values(
        RefusedCase{"NotOpen", "2\r\n1564", "is not open", "DOOR32.SYS: handle 1564 is not open",
                    1},
        RefusedCase{"NotASocket", "2\r\n0", "is not a socket",
                    "DOOR32.SYS: handle 0 is not a socket", 1},
        RefusedCase{"NotASerialLine", "1\r\n4", "is not a serial line",
                    "DOOR32.SYS: handle 4 is not a serial line", 1},
        RefusedCase{"NoHandleNumber", "2\r\nsocket", "",
                    "DOOR32.SYS: line 2 is not the number of an open handle", 0},
        RefusedCase{"UnknownCommType", "5\r\n7", "",
                    "DOOR32.SYS: line 1 is not a comm type of 0 (local), 1 (serial) or 2 (telnet)",
                    0}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Without a drawn screen, the same message reaches the sysop as a terminal notice with "nexal: "
// in front.
TEST(HandedLine, ASysopWithoutADrawnScreenIsToldWhy) {
  Door32Door d("2\r\n1564", "is not open", /*drawn=*/false);
  EXPECT_EQ(d.Start(), kExitStartFailure);
  EXPECT_THAT(d.door.terminal.notices(), ElementsAre("nexal: DOOR32.SYS: handle 1564 is not open"));
}

}  // namespace
}  // namespace tessaly
