/*
 * Tests how a protocol reply picks a transfer script and how that script is run.
 * `ProtocolScriptName` turns a one-letter reply into a script name for a direction.
 * `RunProtocolScript` checks the reply, the file name and whether the script exists before
 * anything runs. It then starts the script through the session's process runner with the port and
 * the file name as two arguments, and reports an outcome and the exit status. Most tests use the
 * fake door's files and runner; the last fixture runs a real script in a temporary folder.
 */
#include "nexal/cards/menus/protocol_scripts.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/test_door.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/processes/process.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;

// Only X, Y and Z, in either case, name a script, always in lower case plus "down.bat" or
// "up.bat"; the empty reply, other letters, "-1" and two letters give no name.
TEST(ProtocolScripts, ScriptNames) {
  const struct {
    const char* reply;
    std::optional<std::string> down, up;
  } cases[] = {
      {"X", "xdown.bat", "xup.bat"},      {"x", "xdown.bat", "xup.bat"},
      {"Y", "ydown.bat", "yup.bat"},      {"z", "zdown.bat", "zup.bat"},
      {"A", std::nullopt, std::nullopt},  {"Q", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},   {"-1", std::nullopt, std::nullopt},
      {"XY", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProtocolScriptName(c.reply, Transfer::kDownload), c.down) << c.reply;
    EXPECT_EQ(ProtocolScriptName(c.reply, Transfer::kUpload), c.up) << c.reply;
  }
}

class ProtocolScriptsTest : public ::testing::Test {
 protected:
  ProtocolScriptsTest() {
    // The scripts are stored in different cases, and the run tests expect each to be found and run
    // by its name as stored, such as "./XDOWN.BAT".
    door.files.SetFile("XDOWN.BAT", "#!/bin/sh\n");
    door.files.SetFile("zup.bat", "#!/bin/sh\n");
    // The port number becomes the script's first argument, "1" here.
    door.session.caller.ComPort = 1;
  }
  TestDoor door;
  tessaly::Session& s = door.session;
};

TEST_F(ProtocolScriptsTest, RunsTheScriptWithPortAndNameAsTwoArgumentsOnTheLine) {
  door.StartRemote();
  // A remote session passes the line's descriptors to the script as stdin and stdout; without this
  // call the next test sees -1.
  door.comm.set_transfer_descriptors(7, 7);
  const ScriptResult result = RunProtocolScript(s, "x", Transfer::kDownload, "14050906.CCC");
  EXPECT_EQ(result.outcome, ScriptOutcome::kRan);
  ASSERT_EQ(door.processes.Runs().size(), 1u);
  const tessaly::ProgramRun& run = door.processes.Runs()[0];
  EXPECT_EQ(run.program, "./XDOWN.BAT");
  EXPECT_EQ(run.args, (std::vector<std::string>{"1", "14050906.CCC"}));
  EXPECT_EQ(run.stdin_fd, 7);
  EXPECT_EQ(run.stdout_fd, 7);
  EXPECT_EQ(run.working_directory, "");
  EXPECT_EQ(door.terminal.suspends(), 0);  // the sysop keeps watching a remote caller
}

TEST_F(ProtocolScriptsTest, ExitStatusIsPassedOn) {
  door.StartRemote();
  // The fake runner's exit code reaches exit_status unchanged.
  door.processes.SetExitCode(3);
  EXPECT_EQ(RunProtocolScript(s, "Z", Transfer::kUpload, "10050012.CCC").exit_status, 3);
  EXPECT_EQ(door.processes.Runs().at(0).program, "./zup.bat");
  EXPECT_EQ(door.processes.Runs().at(0).stdin_fd, -1);
}

TEST_F(ProtocolScriptsTest, ALocalSessionHandsTheSysopsTerminalOver) {
  door.StartLocal();
  // Port 0 for the local session, which the run callback expects as the first argument "0".
  s.caller.ComPort = 0;
  bool suspended_while_running = false;
  // The callback runs during the script, so reading suspended() there shows the terminal's state
  // mid-run; afterwards, one suspend and not suspended means it was handed back.
  door.processes.OnRun([&](const tessaly::ProgramRun& run) {
    suspended_while_running = door.terminal.suspended();
    EXPECT_EQ(run.args.at(0), "0");
  });
  EXPECT_EQ(RunProtocolScript(s, "x", Transfer::kDownload, "a.ccc").outcome, ScriptOutcome::kRan);
  EXPECT_TRUE(suspended_while_running);
  EXPECT_EQ(door.terminal.suspends(), 1);
  EXPECT_FALSE(door.terminal.suspended());
}

// The door does not carry on after a transfer that a stop signal or a
// hang-up ended: the session ends there, the drop file written back.
TEST_F(ProtocolScriptsTest, AStopDuringTheTransferEndsTheSessionAfterIt) {
  // Each kind of stop gets a fresh door, because each run ends its session and closes the line,
  // and closes() must count exactly one close.
  for (const std::string stop : {"terminate", "hang-up signal", "carrier lost"}) {
    SCOPED_TRACE(stop);
    TestDoor fresh;
    fresh.files.SetFile("XDOWN.BAT", "#!/bin/sh\n");
    fresh.StartRemote();
    fresh.processes.OnRun([&](const tessaly::ProgramRun& run) {
      // The runner is given the fake line's handle to watch while the script runs.
      EXPECT_EQ(run.watch_line, tessaly::FakeComm::kLineHandle);
      if (stop == "terminate") fresh.signals.Raise(tessaly::StopSignal::kTerminate);
      if (stop == "hang-up signal") fresh.signals.Raise(tessaly::StopSignal::kHangUp);
      if (stop == "carrier lost") fresh.comm.LoseCarrier();
    });
    // The script reports the runner's interrupted code, as a process stopped by the stop would.
    fresh.processes.SetExitCode(tessaly::ProcessRunner::kInterrupted);
    // Ended there (with no drop file here, as a failed write-back).
    EXPECT_TRUE(fresh.RunUntilEnd([&] {
                       RunProtocolScript(fresh.session, "x", Transfer::kDownload, "a.ccc");
                     }).has_value());
    EXPECT_EQ(fresh.comm.closes(), 1);
  }
}

TEST_F(ProtocolScriptsTest, AScriptThatCannotStartIsNoFailure) {
  door.StartLocal();
  // The process cannot start; the outcome says so, and the terminal is not left suspended for the
  // sysop.
  door.processes.SetStartFailure(EACCES);
  EXPECT_EQ(RunProtocolScript(s, "x", Transfer::kDownload, "a.ccc").outcome,
            ScriptOutcome::kNotStarted);
  EXPECT_FALSE(door.terminal.suspended());
}

TEST_F(ProtocolScriptsTest, NothingRunsForAMissingScriptAnOtherReplyOrABadName) {
  // No ydown.bat exists, so "Y" is a known protocol with a missing script, while "A" and "-1" name
  // no protocol at all.
  door.StartRemote();
  EXPECT_EQ(RunProtocolScript(s, "Y", Transfer::kDownload, "a.ccc").outcome,
            ScriptOutcome::kScriptMissing);
  EXPECT_EQ(RunProtocolScript(s, "A", Transfer::kDownload, "a.ccc").outcome,
            ScriptOutcome::kNoSuchProtocol);
  EXPECT_EQ(RunProtocolScript(s, "-1", Transfer::kUpload, "a.ccc").outcome,
            ScriptOutcome::kNoSuchProtocol);
  // These names are refused even though XDOWN.BAT exists: an absolute path, a parent folder, a
  // leading dot, empty, a blank, and 13 characters where "14050906.CCC" has 12.
  for (const char* name : {"/etc/passwd", "../x", ".hidden", "", "a b", "1234567890123"}) {
    EXPECT_EQ(RunProtocolScript(s, "X", Transfer::kDownload, name).outcome,
              ScriptOutcome::kNameRefused)
        << name;
  }
  EXPECT_TRUE(door.processes.Runs().empty());
}

// A real script in a real folder: the name reaches it as one argument, shell
// characters and all, because no shell command line is ever built.
class ProtocolScriptsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the Xs in place, so the pattern must be a writable array; on failure it
    // returns nullptr, and the ASSERT stops the test.
    char pattern[] = "/tmp/nexal-scripts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The script is run as a path relative to the current folder, so the test moves into the
    // temporary folder; TearDown moves back before removing it.
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  std::filesystem::path saved_;
};

TEST_F(ProtocolScriptsOnDisk, ArgumentsArriveAsGiven) {
  {
    std::ofstream script("XUP.BAT");
    // The script writes its argument count, then its first and second arguments, joined by '|',
    // into args.txt.
    script << "#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > args.txt\n";
  }
  // Mode 0755 lets the process runner execute the script.
  ASSERT_EQ(chmod("XUP.BAT", 0755), 0);

  TestDoor door;
  tessaly::PosixFileSystem files;
  tessaly::PosixProcessRunner processes;
  // A real file system and process runner go into the session, while the clock, terminal and line
  // stay fakes.
  tessaly::Session s(tessaly::Platform{door.clock, files, processes, door.environment,
                                       door.terminal, door.waiter, &door.comm});
  s.caller.ComPort = 2;
  // The expected "2|2|a;b$(x).CCC" shows two arguments arrived, port 2 and the name unchanged, and
  // the check that follows confirms no file named x appeared in the folder.
  const ScriptResult result = RunProtocolScript(s, "x", Transfer::kUpload, "a;b$(x).CCC");
  EXPECT_EQ(result.outcome, ScriptOutcome::kRan);
  EXPECT_EQ(result.exit_status, 0);
  std::ifstream args("args.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), "2|2|a;b$(x).CCC");
  EXPECT_FALSE(std::filesystem::exists("x"));
}

}  // namespace
}  // namespace nexal
