#include "tessaly/platform/terminal/sysop_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace tessaly {
namespace {

const SystemClock kClock;

// Puts the given descriptors in place of standard input, output and error for
// one test, and the test runner's own back afterwards.
class StandardStreams {
 public:
  StandardStreams(int in, int out, int err) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) saved_[fd] = dup(fd);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
  }
  ~StandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved_[fd], fd);
      close(saved_[fd]);
    }
  }
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

 private:
  int saved_[3] = {-1, -1, -1};
};

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct Pair {
  Descriptor first;
  Descriptor second;
};

Pair MakePipe() {
  int fds[2] = {-1, -1};
  EXPECT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  return {Descriptor(fds[0]), Descriptor(fds[1])};
}

Pair MakeSocketPair() {
  int fds[2] = {-1, -1};
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
  return {Descriptor(fds[0]), Descriptor(fds[1])};
}

// A pseudo-terminal: the test reads what was written on its other side.
struct Pty {
  Pty() : master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    EXPECT_GE(master.get(), 0);
    EXPECT_EQ(grantpt(master.get()), 0);
    EXPECT_EQ(unlockpt(master.get()), 0);
    char name[128] = {};
    EXPECT_EQ(ptsname_r(master.get(), name, sizeof name), 0);
    path = name;
    slave = std::make_optional<int>(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    fcntl(master.get(), F_SETFL, fcntl(master.get(), F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (slave && *slave >= 0) close(*slave);
  }
  Descriptor master;
  std::string path;
  std::optional<int> slave;
};

// What is waiting to be read on `fd`, without waiting for more.
std::string Waiting(int fd) {
  std::string got;
  char chunk[4096];
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 0) <= 0 || !(watch.revents & POLLIN)) break;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// With the standard streams being the caller's line nothing may be drawn or
// read there, whatever they are connected to.
TEST(SysopTerminal, StreamsThatAreTheLineGiveATerminalThatDrawsNothing) {
  Pair line = MakeSocketPair();
  Pair errors = MakePipe();
  {
    StandardStreams streams(line.first.get(), line.first.get(), errors.second.get());
    const auto terminal = OpenSysopTerminal(true, kClock);
    ScreenModel screen;
    screen.ConsoleWrite("hello\a");
    terminal->Draw(screen);
    terminal->Suspend();
    terminal->Resume();
    EXPECT_FALSE(terminal->IsDrawn());
    EXPECT_EQ(terminal->ReadKey(), "");
    EXPECT_EQ(terminal->WaitHandle(), -1);
  }
  EXPECT_EQ(Waiting(line.second.get()), "");
}

// Where a notice goes is decided by what standard error is: the sysop's log
// (a BBS bridging the caller with socat), or the caller's line itself.
TEST(SysopTerminal, NoticesReachStandardErrorUnlessItIsTheLine) {
  Pair line = MakeSocketPair();
  Pair errors = MakePipe();
  {
    StandardStreams streams(line.first.get(), line.first.get(), errors.second.get());
    OpenSysopTerminal(true, kClock)->Notice("the door could not start");
  }
  EXPECT_EQ(Waiting(errors.first.get()), "the door could not start\n");
  {
    StandardStreams streams(line.first.get(), line.first.get(), line.first.get());
    OpenSysopTerminal(true, kClock)->Notice("the door could not start");
  }
  EXPECT_EQ(Waiting(line.second.get()), "");
}

// A caller's name from a drop file in a notice: the PC's letters as the
// sysop's terminal writes them, and nothing that could steer it.
TEST(SysopTerminal, NoticesAreWrittenInTheSysopsCharacterSet) {
  Pair line = MakeSocketPair();
  Pair errors = MakePipe();
  {
    StandardStreams streams(line.first.get(), line.first.get(), errors.second.get());
    OpenSysopTerminal(true, kClock)->Notice("Caller M\x81ller\x1b[2J\x07");
  }
  EXPECT_EQ(Waiting(errors.first.get()), "Caller M\xC3\xBCller?[2J?\n");
}

TEST(SysopTerminal, NoticesStayOffASerialLineThatIsStandardError) {
  Pair input = MakePipe();
  Pair output = MakePipe();
  Pty line;
  {
    StandardStreams streams(input.first.get(), output.second.get(), *line.slave);
    const auto terminal = OpenSysopTerminal(false, kClock);
    terminal->Notice("before");
    terminal->KeepOffLine(line.path);
    terminal->Notice("after");
  }
  EXPECT_EQ(Waiting(line.master.get()), "before\r\n");
}

// A sysop's terminal drawn with curses: here a pty the test reads.
class CursesOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* term = std::getenv("TERM")) saved_term_ = term;
    setenv("TERM", "xterm", 1);
  }
  void TearDown() override {
    if (saved_term_) {
      setenv("TERM", saved_term_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

  // Draws one frame on a terminal whose line is `line_path`; what the pty got.
  std::string DrawWithLineAt(const std::string& line_path, bool& drawn, std::string& notices) {
    Pair errors = MakePipe();
    {
      StandardStreams streams(*sysop.slave, *sysop.slave, errors.second.get());
      const auto terminal = OpenSysopTerminal(false, kClock);
      terminal->KeepOffLine(line_path);
      ScreenModel screen;
      screen.ConsoleWrite("hello");
      terminal->Draw(screen);
      terminal->ReadKey();
      terminal->Notice("a notice");
      drawn = terminal->IsDrawn();
    }
    notices = Waiting(errors.first.get());
    return Waiting(sysop.master.get());
  }

  Pty sysop;

 private:
  std::optional<std::string> saved_term_;
};

TEST_F(CursesOnPty, ATerminalThatIsNotTheLineIsDrawn) {
  Pty other;
  bool drawn = false;
  std::string notices;
  const std::string shown = DrawWithLineAt(other.path, drawn, notices);
  EXPECT_TRUE(drawn);
  EXPECT_NE(shown.find("hello"), std::string::npos);
  EXPECT_EQ(notices, "");
}

TEST_F(CursesOnPty, ATerminalThatIsTheLineIsNeverTouched) {
  bool drawn = true;
  std::string notices;
  const std::string shown = DrawWithLineAt(sysop.path, drawn, notices);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(notices, "a notice\n");
}

TEST_F(CursesOnPty, AShellBeforeTheFirstFrameLeavesTheTerminalAlone) {
  Pair errors = MakePipe();
  std::string before_first_frame;
  {
    StandardStreams streams(*sysop.slave, *sysop.slave, errors.second.get());
    const auto terminal = OpenSysopTerminal(false, kClock);
    terminal->Suspend();
    terminal->Resume();
    before_first_frame = Waiting(sysop.master.get());
  }
  EXPECT_EQ(before_first_frame, "");
}

}  // namespace
}  // namespace tessaly
