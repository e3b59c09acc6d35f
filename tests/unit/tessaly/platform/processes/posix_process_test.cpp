#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/processes/process.hpp"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// Runs the program with its standard output into a pipe; returns the exit code
// and what it wrote. The outputs here are far smaller than a pipe's buffer.
ProgramRun Program(std::string program, std::vector<std::string> args) {
  ProgramRun run;
  run.program = std::move(program);
  run.args = std::move(args);
  return run;
}

struct Outcome {
  int code;
  std::string output;
};

Outcome RunCapturing(ProgramRun run) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  run.stdout_fd = fds[1];
  PosixProcessRunner runner;
  Outcome outcome{-1, {}};
  try {
    outcome.code = runner.Run(run);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, n);
  close(fds[0]);
  return outcome;
}

class PosixProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nexal-process-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteScript(const std::string& name, const std::string& body, bool executable) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << body;
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }

  fs::path dir_;
};

TEST_F(PosixProcess, ArgumentsPassUnchangedWithNoShell) {
  const Outcome out = RunCapturing(Program("/bin/echo", {"a b; rm -rf x", "$HOME", "`id`|*"}));
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.output, "a b; rm -rf x $HOME `id`|*\n");
}

TEST_F(PosixProcess, ExitStatusAndSignal) {
  EXPECT_EQ(RunCapturing(Program("/bin/sh", {"-c", "exit 3"})).code, 3);
  EXPECT_EQ(RunCapturing(Program("/bin/sh", {"-c", "kill -TERM $$"})).code, 128 + 15);
}

TEST_F(PosixProcess, StandardErrorFollowsRedirectedOutput) {
  EXPECT_EQ(RunCapturing(Program("/bin/sh", {"-c", "echo out; echo err >&2"})).output,
            "out\nerr\n");
}

TEST_F(PosixProcess, StandardInputAndWorkingDirectory) {
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(write(in[1], "line from the caller\n", 21), 21);
  close(in[1]);
  ProgramRun run = Program("/bin/sh", {"-c", "read x; echo \"$x\"; pwd"});
  run.stdin_fd = in[0];
  run.working_directory = dir_.string();
  const Outcome out = RunCapturing(run);
  close(in[0]);
  EXPECT_EQ(out.output, "line from the caller\n" + fs::canonical(dir_).string() + "\n");
}

TEST_F(PosixProcess, ScriptWithoutExecuteBitRunsThroughTheShell) {
  const fs::path script = WriteScript("XDOWN.BAT", "echo \"[$1] [$2]\"\nexit 4\n", false);
  const Outcome out = RunCapturing(Program(script.string(), {"/dev/ttyS0", "two words"}));
  EXPECT_EQ(out.code, 4);
  EXPECT_EQ(out.output, "[/dev/ttyS0] [two words]\n");
}

TEST_F(PosixProcess, ExecutableScriptRunsItself) {
  const fs::path script = WriteScript("up", "#!/bin/sh\necho \"$0\" \"$#\"\n", true);
  EXPECT_EQ(RunCapturing(Program(script.string(), {"a"})).output, script.string() + " 1\n");
}

TEST_F(PosixProcess, ProgramThatCannotStartThrows) {
  const std::string missing = (dir_ / "no-such-program").string();
  try {
    RunCapturing(Program(missing, {}));
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.errnum(), ENOENT);
    EXPECT_EQ(e.path(), missing);
  }
  ProgramRun bad_directory = Program("/bin/true", {});
  bad_directory.working_directory = (dir_ / "missing-dir").string();
  EXPECT_THROW(RunCapturing(bad_directory), PlatformError);
  EXPECT_THROW(RunCapturing(Program(dir_.string(), {})), PlatformError);  // a directory
}

TEST_F(PosixProcess, LineLeftNonBlockingAsTheDoorHadIt) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  ProgramRun run = Program("/bin/sh", {"-c", "echo hi"});
  run.stdout_fd = fds[1];
  EXPECT_EQ(PosixProcessRunner().Run(run), 0);
  EXPECT_TRUE(fcntl(fds[1], F_GETFL) & O_NONBLOCK);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// A caller who hangs up mid-transfer: the program, and what it started in its
// group, are ended; nothing is left holding the line.
TEST_F(PosixProcess, AHungUpLineEndsTheProgramAndItsGroup) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  int held[2];
  ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
  // The caller hangs up once the program and its helper are running.
  std::thread caller([&] {
    char ready[6];
    ASSERT_EQ(read(held[0], ready, sizeof ready), 6);
    close(line[1]);
  });
  ProgramRun run = Program("/bin/sh", {"-c", "sleep 60 & echo ready; exec sleep 60"});
  run.stdout_fd = held[1];
  run.watch_line = line[0];
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Run(run), ProcessRunner::kInterrupted);
  caller.join();
  close(held[1]);
  close(line[0]);
  // Every holder of the pipe's writing end has ended: it reads as closed.
  pollfd closed{held[0], POLLIN, 0};
  ASSERT_EQ(poll(&closed, 1, 5000), 1);
  char byte;
  EXPECT_EQ(read(held[0], &byte, 1), 0);
  close(held[0]);
}

// A local transfer reads the sysop's terminal, the door's controlling one:
// in its own process group it must be given the foreground, or its first
// read would stop it for good.
TEST_F(PosixProcess, AProgramMayReadTheDoorsControllingTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_path = ptsname(master);
  const pid_t door = fork();
  ASSERT_GE(door, 0);
  if (door == 0) {
    // A door started from that terminal: a session of its own, the terminal its input.
    setsid();
    const int slave = open(slave_path.c_str(), O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || dup2(slave, STDIN_FILENO) < 0) _exit(3);
    PosixProcessRunner runner;
    const int code = runner.Run(Program("/bin/sh", {"-c", "read line && test \"$line\" = hello"}));
    _exit(code == 0 ? 0 : 1);
  }
  ASSERT_EQ(write(master, "hello\n", 6), 6);
  int status = -1;
  for (int tries = 0; tries < 250 && waitpid(door, &status, WNOHANG) == 0; ++tries) {
    status = -1;
    poll(nullptr, 0, 20);
  }
  if (status == -1) {
    kill(-door, SIGKILL);
    waitpid(door, nullptr, 0);
  }
  close(master);
  ASSERT_NE(status, -1) << "the program was stopped reading the terminal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tessaly
