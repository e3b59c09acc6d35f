// The example configuration SETUP writes starts a session: the door reads its
// four lines by number, and the notes after them change nothing.

#include <gtest/gtest.h>

#include "nexal/commands/door_folder_setup.hpp"
#include "support/test_door.hpp"
#include "tessaly/door/start_door.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

TEST(ExampleConfiguration, StartsASessionWithItsDropFile) {
  TestDoor door;
  door.files.SetFile("/srv/door/node1.cfg", nexal::ExampleConfiguration("/srv/door/DOOR.SYS"));
  door.files.SetFile("/srv/door/DOOR.SYS", "LOCAL\r\n0\r\n8\r\n1\r\n");
  door.session.start.Command = CommandLine({"/srv/door/node1.cfg"});
  EXPECT_EQ(door.RunUntilEnd([&] { StartDoor(door.session); }), std::nullopt);
  const CallerInfo& c = door.session.caller;
  EXPECT_EQ(c.DropFilePath, "/srv/door/DOOR.SYS");
  EXPECT_EQ(c.DropFileType, kDoorSys);
  EXPECT_EQ(c.BbsName, "The Example BBS");
  EXPECT_EQ(c.SysopName, "Pat Sysop");
  EXPECT_FALSE(door.files.FileBytes("TESSALY.ERR"));
}

// The test caller SETUP leaves beside node1.cfg: a remote caller on COM1 at
// node 1 with 60 minutes and colour, named in nexal.cfg's lines too.
TEST(ExampleConfiguration, SampleDoorSysIsATestCallerOnNodeOne) {
  for (const auto& config : {nexal::ExampleConfiguration("/srv/door/DOOR.SYS"),
                             nexal::SharedConfiguration("/srv/door/DOOR.SYS")}) {
    TestDoor door;
    door.files.SetFile("/srv/door/node1.cfg", config);
    door.files.SetFile("/srv/door/DOOR.SYS", nexal::SampleDoorSys("/srv/door"));
    door.session.start.Command = CommandLine({"/srv/door/node1.cfg"});
    EXPECT_EQ(door.RunUntilEnd([&] { StartDoor(door.session); }), std::nullopt);
    const CallerInfo& c = door.session.caller;
    EXPECT_EQ(c.DropFileType, kDoorSys);
    EXPECT_EQ(c.ComPort, 1);
    EXPECT_EQ(c.BaudRate, "38400");
    EXPECT_EQ(c.NodeNumber, 1);
    EXPECT_EQ(c.UserName, "Test Caller");
    EXPECT_EQ(c.TimeLeft, 60);
    EXPECT_EQ(c.ColorMode, -1);
    EXPECT_EQ(c.LogonTime, "10:05");  // none in the file: the clock's
    EXPECT_EQ(c.SysopName, "Pat Sysop");
    EXPECT_EQ(door.session.display.LocalMode, 0);
    EXPECT_FALSE(door.files.FileBytes("TESSALY.ERR"));
  }
}

// GTUSER.BBS reads lines 5 and 6 as well: the blank line and the first note
// there give port 1 and node 1, as if they were absent.
TEST(ExampleConfiguration, NotesReadAsGtUsersPortAndNodeGiveOne) {
  TestDoor door;
  door.files.SetFile("node1.cfg", nexal::ExampleConfiguration("/bbs/GTUSER.BBS"));
  door.files.SetFile("/bbs/gtuser.bbs", "A JOE X 1 2400 ANSI 06-11-94 60 45 10:00\r\n");
  door.session.start.Command = CommandLine({"node1.cfg"});
  EXPECT_EQ(door.RunUntilEnd([&] { StartDoor(door.session); }), std::nullopt);
  EXPECT_EQ(door.session.caller.ComPort, 1);
  EXPECT_EQ(door.session.caller.NodeNumber, 1);
}

}  // namespace
}  // namespace tessaly
