// The folder the door works in: the current one when it holds the door's
// files, else the configuration file's; otherwise the door ends having made
// nothing, and says which folders it looked at.

#include "nexal/cards/store/door_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_door.hpp"

namespace nexal {
namespace {

using ::testing::ElementsAre;
using tessaly::CommandLine;
using tessaly::testing::TestDoor;

constexpr const char* kNotHere =
    "nexal: the current folder /door is not a door folder (no card.dat, 1.ans or 1.asc)";

struct Case {
  const char* name;
  std::vector<std::string> files;  // stored as named: relative ones are in the current folder
  std::vector<std::string> words;
  const char* folder;                      // the current folder afterwards
  std::optional<std::string> config_path;  // afterwards, when the door starts
  std::optional<std::string> refusal;      // the message when it does not
};

TEST(DoorFolder, TheCurrentFolderThenTheConfigurationFilesOrNone) {
  const std::string not_here = kNotHere;
  for (const Case& k : {
           Case{"cards here", {"card.dat", "/bbs/cards/card.dat"}, {"/bbs/cards/node1.cfg"},
                "/door", "/bbs/cards/node1.cfg", std::nullopt},
           Case{"only a plain menu here", {"1.ASC"}, {"node1.cfg"}, "/door", "node1.cfg",
                std::nullopt},
           Case{"LOCAL here", {"1.ans"}, {"LOCAL"}, "/door", "", std::nullopt},
           Case{"a drop file here", {"card.dat"}, {"/bbs/node1/DOOR32.SYS", "/FD"}, "/door",
                "/bbs/node1/DOOR32.SYS", std::nullopt},
           Case{"the configuration file's folder", {"/bbs/cards/1.ANS", "/bbs/cards/node1.cfg"},
                {"/bbs/cards/node1.cfg", "/FD"}, "/bbs/cards", "node1.cfg", std::nullopt},
           Case{"a relative configuration folder", {"cards/card.dat"}, {"cards/node2.cfg"},
                "/door/cards", "node2.cfg", std::nullopt},
           Case{"LOCAL beside a configuration file", {"/bbs/cards/card.dat"},
                {"/bbs/cards/node1.cfg", "LOCAL"}, "/bbs/cards", "node1.cfg", std::nullopt},
           Case{"neither", {"/bbs/cards/node1.cfg"}, {"/bbs/cards/node1.cfg"}, "/door",
                std::nullopt,
                not_here + ", nor is /bbs/cards, the configuration file's folder"},
           Case{"neither, relative", {"2.ans"}, {"cards/node1.cfg"}, "/door", std::nullopt,
                not_here + ", nor is /door/cards, the configuration file's folder"},
           Case{"a configuration file in the current folder", {"node1.cfg"}, {"node1.cfg"},
                "/door", std::nullopt, not_here},
           Case{"LOCAL", {}, {"LOCAL"}, "/door", std::nullopt, not_here},
           Case{"DELETE", {"/bbs/cards/card.dat"}, {"DELETE"}, "/door", std::nullopt, not_here},
           Case{"a drop file elsewhere", {"/bbs/node1/card.dat"}, {"/bbs/node1/DOOR.SYS"},
                "/door", std::nullopt,
                not_here +
                    "; with a drop file on the command line the door works in the folder it is "
                    "started in"},
       }) {
    TestDoor door(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
    tessaly::Session& s = door.session;
    for (const std::string& name : k.files) door.files.SetFile(name, "x");
    const std::vector<std::string> before = door.files.Names();
    s.start.Command = CommandLine(k.words);
    const std::optional<int> ended = door.RunUntilEnd([&] { EnterDoorFolder(s); });
    EXPECT_EQ(door.files.CurrentFolder(), k.folder) << k.name;
    EXPECT_EQ(door.files.Names(), before) << k.name;
    if (k.refusal) {
      EXPECT_EQ(ended, tessaly::kExitStartFailure) << k.name;
      EXPECT_THAT(door.terminal.notices(), ElementsAre(*k.refusal)) << k.name;
      EXPECT_EQ(s.screen.Bells(), 1) << k.name;
    } else {
      EXPECT_EQ(ended, std::nullopt) << k.name;
      EXPECT_EQ(s.start.Command.ConfigPath(), *k.config_path) << k.name;
      EXPECT_TRUE(door.terminal.notices().empty()) << k.name;
    }
    EXPECT_EQ(door.comm.sent(), "") << k.name;
  }
}

// With /FD the caller is on standard input and output: he hears why too, in
// one plain line; without it nothing reaches the line.
TEST(DoorFolder, ARefusalReachesACallerOnTheStandardStreams) {
  for (const bool fd : {true, false}) {
    TestDoor door;
    int asked = 0;
    door.session.platform.select_line = [&](bool fossil, int) -> tessaly::Comm* {
      ++asked;
      EXPECT_TRUE(fossil);
      return &door.comm;
    };
    door.session.start.Command =
        fd ? CommandLine({"node1.cfg", "/FD"}) : CommandLine({"node1.cfg"});
    const tessaly::Millis start = door.clock.Ticks();
    EXPECT_EQ(door.RunUntilEnd([&] { EnterDoorFolder(door.session); }),
              tessaly::kExitStartFailure);
    EXPECT_EQ(door.clock.Ticks() - start, 3000);
    // The sysop's screen has the message; standard error and the caller get it as nexal's.
    EXPECT_EQ(door.ScreenRow(1), std::string(kNotHere).substr(7, 80));
    EXPECT_EQ(asked, fd ? 1 : 0);
    EXPECT_EQ(door.comm.sent(), fd ? std::string(kNotHere) + "\r\n" : "");
    EXPECT_FALSE(door.comm.is_open());
    EXPECT_TRUE(door.files.Names().empty());
  }
}

}  // namespace
}  // namespace nexal
