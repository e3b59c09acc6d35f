// DOOR32.SYS as a pure reader: lines in, CallerInfo out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace tessaly {
namespace {

// Fixed clock for the reader. The first sample's LogonTime of 10:05 matches this clock, and its
// LogonMinute of 605 is 10 × 60 + 5.
constexpr CivilTime kNow{1996, 12, 10, 10, 5, 0, 0};

std::string Sample(const std::string& name) {
  // The four parent_path calls climb from this file to the tests directory, so samples resolve
  // from there to data/dropfiles whatever the working directory.
  const auto path =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
      "data" / "dropfiles" / name;
  // Binary mode keeps CR bytes for SplitTextLines. A missing file fails the test but still returns
  // an empty string, which parses like an empty drop file.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Read {
  CallerInfo c;
  // Starts at -5, a value no case expects, so a test can tell whether ParseDoor32Sys set
  // LocalMode.
  std::int16_t local = -5;
};

Read ReadBytes(const std::string& bytes) {
  Read r;
  // LocalMode travels in the context rather than in CallerInfo, so it is seeded from r.local and
  // copied back after parsing.
  ReaderContext ctx{.now = kNow, .LocalMode = r.local};
  ParseDoor32Sys(SplitTextLines(bytes), ctx, r.c);
  r.local = ctx.LocalMode;
  return r;
}

TEST(Door32Sys, TelnetCallerFromABoardWithATwelfthBlankLine) {
  const Read r = ReadBytes(Sample("elebbs/DOOR32.SYS"));
  const CallerInfo& c = r.c;
  EXPECT_EQ(c.Door32Comm, kDoor32Socket);
  EXPECT_EQ(c.Door32Handle, 1564);
  // A socket comm type is a remote caller, so LocalMode is 0 and the speed line is kept.
  EXPECT_EQ(r.local, 0);
  EXPECT_EQ(c.BaudRate, "115200");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.BoardName, "EleBBS/W32 v20130208.d");
  EXPECT_EQ(c.UserRecord, 1);
  EXPECT_EQ(c.UserName, "Morgan Pelletier");
  EXPECT_EQ(c.UserAlias, "Shadowfax");
  EXPECT_EQ(c.SecurityLevel, 500);
  EXPECT_EQ(c.TimeAllowed, 586);
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.NodeNumber, 2);
  EXPECT_EQ(c.LogonTime, "10:05");
  EXPECT_EQ(c.LogonMinute, 605);
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.LocalDisplay, -1);
}

TEST(Door32Sys, LocalCallerWithAnEmptyHandleLine) {
  const Read r = ReadBytes(Sample("renegade/DOOR32.SYS"));
  EXPECT_EQ(r.c.Door32Comm, kDoor32Local);
  // An empty handle line yields -1, and a local comm type makes the speed read as LOCAL.
  EXPECT_EQ(r.c.Door32Handle, -1);
  EXPECT_EQ(r.local, 1);
  EXPECT_EQ(r.c.BaudRate, "LOCAL");
  EXPECT_EQ(r.c.ComPort, 0);
  EXPECT_EQ(r.c.UserName, "John Smith");
  EXPECT_EQ(r.c.SecurityLevel, 255);
  EXPECT_EQ(r.c.NodeNumber, 6);
}

// The comm types and handles as boards write them, and garbage in their place.
struct LineCase {
  const char* name;
  const char* comm;
  const char* handle;
  std::int16_t comm_type;
  std::int32_t fd;
  std::int16_t local;
};

class Door32Handles : public ::testing::TestWithParam<LineCase> {};

TEST_P(Door32Handles, CommTypeAndHandle) {
  const LineCase& k = GetParam();
  // Eleven lines: comm type, handle, speed, board, user record, name, alias, level, minutes,
  // emulation, node.
  const Read r = ReadBytes(std::string(k.comm) + "\r\n" + k.handle +
                           "\r\n38400\r\nBBS\r\n7\r\nAnn\r\nann\r\n10\r\n60\r\n1\r\n3\r\n");
  EXPECT_EQ(r.c.Door32Comm, k.comm_type);
  EXPECT_EQ(r.c.Door32Handle, k.fd);
  EXPECT_EQ(r.local, k.local);
  EXPECT_EQ(r.c.BaudRate, k.local ? "LOCAL" : "38400");
}

// Only comm types 0, 1 and 2 are recognised. A handle counts only when the whole blank-trimmed
// line is a number that fits; text, a trailing tail, overflow or an empty line give -1.
INSTANTIATE_TEST_SUITE_P(
    Lines, Door32Handles,
    ::testing::Values(LineCase{"Local", "0", "0", kDoor32Local, 0, 1},
                      LineCase{"Serial", "1", "5", kDoor32Serial, 5, 0},
                      LineCase{"Telnet", "2", "12", kDoor32Socket, 12, 0},
                      LineCase{"PaddedWithBlanks", " 2 ", " 7 ", kDoor32Socket, 7, 0},
                      LineCase{"CommTypeThree", "3", "7", kDoor32Unknown, 7, 0},
                      LineCase{"CommTypeText", "telnet", "7", kDoor32Unknown, 7, 0},
                      LineCase{"CommTypeEmpty", "", "7", kDoor32Unknown, 7, 0},
                      LineCase{"HandleNegative", "2", "-1", kDoor32Socket, -1, 0},
                      LineCase{"HandleText", "2", "sock", kDoor32Socket, -1, 0},
                      LineCase{"HandleWithTail", "2", "12abc", kDoor32Socket, -1, 0},
                      LineCase{"HandleHuge", "2", "99999999999999", kDoor32Socket, -1, 0},
                      LineCase{"HandleEmpty", "2", "", kDoor32Socket, -1, 0}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Door32Sys, LfOnlyLineEndsReadAsCrLf) {
  const std::string crlf = "2\r\n9\r\n19200\r\nB\r\n3\r\nAnn Ex\r\nax\r\n20\r\n45\r\n1\r\n4\r\n";
  std::string lf = crlf;
  // Erases every CR so the same file has LF-only line ends, and both copies must parse alike.
  for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  const Read a = ReadBytes(crlf);
  const Read b = ReadBytes(lf);
  EXPECT_EQ(b.c.Door32Handle, 9);
  EXPECT_EQ(b.c.BaudRate, "19200");
  EXPECT_EQ(b.c.UserName, a.c.UserName);
  EXPECT_EQ(b.c.TimeAllowed, 45);
  EXPECT_EQ(b.c.NodeNumber, 4);
}

// What the file leaves out or gets wrong takes a sound value.
TEST(Door32Sys, MissingAndGarbageLinesTakeSoundValues) {
  // Ten lines: no node line.
  Read r = ReadBytes("2\r\n9\r\n\r\nB\r\n\r\n\r\nax\r\nlots\r\n-30\r\n0\r\n");
  EXPECT_EQ(r.c.NodeNumber, 1);
  EXPECT_EQ(r.c.BaudRate, "115200");  // a telnet caller without a speed
  EXPECT_EQ(r.c.UserName, "ax");      // no real name: the alias
  EXPECT_EQ(r.c.SecurityLevel, 0);
  EXPECT_EQ(r.c.TimeAllowed, 0);  // never below nothing
  EXPECT_EQ(r.c.ColorMode, 0);    // emulation 0: ASCII

  // With only three lines, a speed line of 0 still gives 115200, and with no alias line the user
  // name stays empty.
  r = ReadBytes("1\r\n4\r\n0\r\n");
  EXPECT_EQ(r.c.BaudRate, "115200");
  EXPECT_EQ(r.c.NodeNumber, 1);
  EXPECT_EQ(r.c.ColorMode, 0);
  EXPECT_EQ(r.c.UserName, "");

  // An empty file leaves the comm type unknown, the handle -1 and the node 1.
  r = ReadBytes("");
  EXPECT_EQ(r.c.Door32Comm, kDoor32Unknown);
  EXPECT_EQ(r.c.Door32Handle, -1);
  EXPECT_EQ(r.c.NodeNumber, 1);

  // Unreadable speed bytes fall back to 115200, minutes of 999999 clamp to 32767, emulation 9
  // gives colour -1, and node -4 becomes 1.
  r = ReadBytes(std::string("2\r\n5\r\n\xff\xfe\r\n\x01\x02\r\n99999999\r\nA\r\nB\r\n") +
                "1e9\r\n999999\r\n9\r\n-4\r\n\r\nextra\r\n");
  EXPECT_EQ(r.c.Door32Handle, 5);
  EXPECT_EQ(r.c.BaudRate, "115200");
  EXPECT_EQ(r.c.TimeAllowed, 32767);
  EXPECT_EQ(r.c.ColorMode, -1);
  EXPECT_EQ(r.c.NodeNumber, 1);
}

}  // namespace
}  // namespace tessaly
