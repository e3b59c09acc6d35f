/*
 * Tests the two line back ends against real kernel objects. The serial door opens the far side of
 * a pseudo-terminal named by a COMn variable in a fake environment, while the stdio back end wraps
 * descriptors it is handed. Helpers act as the caller: they write into the pty master or a pipe
 * while the door reads through CharactersWaiting and ReadChar and waits on WaitHandle, and they
 * read back what Send and FlushOutput put out. Each test opens the line with Open, may call
 * Reopen, and ends with Close; the terminal mode, the blocking flag and descriptor ownership are
 * checked around those calls. Pty, Pipe and SigpipeAs give back what they took in their
 * destructors.
 */
#include "tessaly/platform/line/line_backends.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/doubles/fake_environment.hpp"
#include "tessaly/platform/line/fd_line.hpp"

namespace tessaly {
namespace {

// Only a bound for a failing case: every wait below ends as soon as the bytes have moved.
constexpr int kPatienceMillis = 2000;
// Value Open must return when the settings set fossil and the line is usable; the tests only
// compare against it.
constexpr std::int16_t kDriverPresent = 6484;

// Port 1 settings. flow_control is a bit set that ExpectRaw reads as 1 for XON/XOFF and 2 for
// RTS/CTS, so 3 asks for both.
PortSettings Com1(int flow_control = 2) {
  PortSettings settings;
  settings.port = 1;
  settings.flow_control = flow_control;  // RTS/CTS only: XON/XOFF would swallow 0x11 and 0x13
  return settings;
}

// Every value from 0 to 255 once, in ascending order, so any byte the line rewrites, drops or
// treats as a control shows up as a mismatch.
std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Deterministic pseudo-random bytes: a linear congruential step from a fixed seed, keeping bits 16
// to 23 of each state, so every run sends the same sequence and a loss or reordering inside a long
// run still shows.
std::string Burst(std::size_t length) {
  std::string bytes;
  std::uint32_t state = 12345;
  while (bytes.size() < length) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 16));
  }
  return bytes;
}

// True when both descriptors name the same open file by device and inode, which also holds for a
// duplicate with a different number.
bool SameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// F_GETFD fails on a number that is not open, so a non-negative result means the descriptor is
// still open.
bool IsOpenDescriptor(int fd) {
  return fcntl(fd, F_GETFD) >= 0;
}

// Zero-timeout poll that never waits: returns the events ready now (POLLIN, POLLHUP and so on), or
// 0 when nothing is pending or poll fails.
short PendingEvents(int fd) {
  pollfd watch{fd, POLLIN, 0};
  return poll(&watch, 1, 0) > 0 ? watch.revents : 0;
}

// What arrives on `fd` until `count` bytes came (or nothing more comes).
std::string ReadBack(int fd, std::size_t count) {
  std::string got;
  char chunk[4096];
  while (got.size() < count) {
    pollfd watch{fd, POLLIN, 0};
    // Stops after kPatienceMillis of silence, so missing bytes show up as a short result instead
    // of a hang.
    if (poll(&watch, 1, kPatienceMillis) <= 0) break;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // End of file or an error on the non-blocking descriptor ends the read with whatever came so
    // far.
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// Writes `typed` on the caller's side (non-blocking) while the door reads,
// waiting on the line's handle as the door does, until `expected` bytes came.
std::string TypeAndRead(int caller, Comm& line, std::string_view typed, std::size_t expected) {
  std::string got;
  std::size_t sent = 0;
  // Writing and reading take turns because a 10,000-byte burst may not fit in the pty or pipe
  // buffer at once; the non-blocking write takes what fits, and the door must drain the buffer
  // before the rest can go.
  while (got.size() < expected) {
    if (sent < typed.size()) {
      const ssize_t n = write(caller, typed.data() + sent, typed.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    // Drains what the door already has, but never past expected, so leftover bytes stay with the
    // door for the next call; the Reopen and DiscardInput tests rely on this.
    while (got.size() < expected && line.CharactersWaiting()) {
      got.push_back(static_cast<char>(line.ReadChar()));
    }
    if (got.size() >= expected) break;
    // A descriptor of -1 makes poll skip the second entry, so once everything is sent only the
    // line's handle can wake the loop.
    pollfd watch[2] = {{line.WaitHandle(), POLLIN, 0},
                       {sent < typed.size() ? caller : -1, POLLOUT, 0}};
    if (poll(watch, 2, kPatienceMillis) <= 0) break;
    // A hang-up or error on the line's handle would make every later poll return at once, so the
    // loop ends instead of spinning.
    if (watch[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
  }
  return got;
}
// Reads back exactly as many bytes as were typed.
std::string TypeAndRead(int caller, Comm& line, std::string_view typed) {
  return TypeAndRead(caller, line, typed, typed.size());
}

// A pseudo-terminal: the test holds the caller's side; the door opens the other one by name.
class Pty {
 public:
  // Opens a fresh master and grants and unlocks its slave, whose name ptsname_r stores for the
  // door to open. The master is made close-on-exec and non-blocking, so a write into a full slave
  // returns a short count instead of blocking.
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    char name[128] = {};
    EXPECT_EQ(ptsname_r(master_, name, sizeof name), 0);
    name_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  // Destruction closes the master, which the door sees as a hang-up if it still holds the slave.
  ~Pty() { HangUp(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int caller() const { return master_; }
  const std::string& name() const { return name_; }
  // Closing the master hangs up every holder of the slave; a second call does nothing because
  // master_ is then -1.
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // A descriptor of the door's side, for the test to look at the line's mode.
  int OpenDoorSide() const { return open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); }

 private:
  int master_ = -1;
  std::string name_;
};

// Owns both ends of a close-on-exec pipe. Either end can be closed early to end the input or
// remove the reader, and the destructor closes only what is left.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~Pipe() {
    CloseReader();
    CloseWriter();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int reader() const { return fds_[0]; }
  int writer() const { return fds_[1]; }
  void CloseReader() { CloseEnd(0); }
  void CloseWriter() { CloseEnd(1); }

 private:
  // Setting the slot to -1 stops a later close, including the destructor's, from closing a number
  // that may have been reused.
  void CloseEnd(int end) {
    if (fds_[end] >= 0) close(fds_[end]);
    fds_[end] = -1;
  }
  int fds_[2] = {-1, -1};
};

// Sets the SIGPIPE disposition for one scope and restores the previous one on destruction, so one
// test's choice does not carry into the next.
class SigpipeAs {
 public:
  explicit SigpipeAs(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, &saved_);
  }
  ~SigpipeAs() { sigaction(SIGPIPE, &saved_, nullptr); }
  SigpipeAs(const SigpipeAs&) = delete;
  SigpipeAs& operator=(const SigpipeAs&) = delete;

 private:
  // Disposition saved by the constructor's sigaction call and put back by the destructor.
  struct sigaction saved_ {};
};

// The mode a BBS might leave on the line: cooked, echoing, hang up on close, 9600 bps.
termios CookedMode(int fd) {
  termios mode{};
  EXPECT_EQ(tcgetattr(fd, &mode), 0);
  mode.c_iflag |= ICRNL | IXON;
  mode.c_oflag |= OPOST | ONLCR;
  mode.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  mode.c_cflag |= HUPCL;
  cfsetispeed(&mode, B9600);
  cfsetospeed(&mode, B9600);
  EXPECT_EQ(tcsetattr(fd, TCSANOW, &mode), 0);
  // Reads the mode back so the returned value holds what the pty actually kept, which is what
  // Close must later restore.
  EXPECT_EQ(tcgetattr(fd, &mode), 0);
  return mode;
}

termios ModeOf(int fd) {
  termios mode{};
  EXPECT_EQ(tcgetattr(fd, &mode), 0);
  return mode;
}

// Checks the raw mode the door must set: no line editing, echo, signals or output processing, no
// input translation, eight bits without parity, no hang-up on close, and flow control exactly as
// flow_control's bits ask.
void ExpectRaw(const termios& mode, int flow_control) {
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IXANY), 0u);
  EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(mode.c_cflag & (PARENB | HUPCL), 0u);
  EXPECT_EQ((mode.c_cflag & CRTSCTS) != 0, (flow_control & 2) != 0);
  EXPECT_EQ(mode.c_iflag & (IXON | IXOFF),
            static_cast<tcflag_t>((flow_control & 1) ? (IXON | IXOFF) : 0));
  // VMIN and VTIME both zero make a read return at once, even when there is nothing to read.
  EXPECT_EQ(mode.c_cc[VMIN], 0);
  EXPECT_EQ(mode.c_cc[VTIME], 0);
  EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B9600));  // the speed is the BBS's
}

// Put back exactly as it was, HUPCL and speed included.
void ExpectRestored(const termios& now, const termios& before) {
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  // c_cc is compared as whole byte strings with its zero bytes kept, so a single failure message
  // shows any changed control character.
  EXPECT_EQ(std::string(std::begin(now.c_cc), std::end(now.c_cc)),
            std::string(std::begin(before.c_cc), std::end(before.c_cc)));
  EXPECT_EQ(cfgetispeed(&now), cfgetispeed(&before));
  EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&before));
}

// The door on COM1, COM1 naming the door's side of a pty.
class SerialLine {
 public:
  // COM1 is set to the slave's name before the line is made, so the line's Open finds the pty.
  SerialLine() {
    environment_.Set("COM1", pty.name());
    line = MakeSerialComm(environment_);
  }
  // Declared before line, so the line is destroyed first and the master closes only after the door
  // has let go of its side.
  Pty pty;
  std::unique_ptr<Comm> line;

 private:
  FakeEnvironment environment_;
};

// A port N with no COMn variable maps to /dev/ttyS(N-1), for example port 4 to /dev/ttyS3. A COMn
// variable overrides only its own port, an empty one is ignored, and port 0 has no device.
TEST(SerialComm, DeviceForEachPort) {
  struct Case {
    int port;
    const char* variable;
    const char* value;
    const char* device;
  };
  const Case cases[] = {
      {1, nullptr, nullptr, "/dev/ttyS0"},
      {4, nullptr, nullptr, "/dev/ttyS3"},
      {2, "COM2", "/dev/ttyUSB0", "/dev/ttyUSB0"},
      {1, "COM2", "/dev/ttyUSB0", "/dev/ttyS0"},
      {1, "COM1", "", "/dev/ttyS0"},
      {12, "COM12", "/dev/pts/7", "/dev/pts/7"},
      {0, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    FakeEnvironment environment;
    if (c.variable != nullptr) environment.Set(c.variable, c.value);
    EXPECT_EQ(SerialDevicePath(environment, c.port), c.device);
  }
}

// A missing device fails with ENOENT and its path; port 0 fails with ENODEV and an empty path.
// After a failed Open the line must look closed: no handle and no carrier loss.
TEST(SerialComm, OpenFailuresThrowWithTheErrno) {
  struct Case {
    int port;
    const char* device;
    int errnum;
  };
  const Case cases[] = {{1, "/nonexistent/ttyNEXAL", ENOENT}, {0, nullptr, ENODEV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    FakeEnvironment environment;
    if (c.device != nullptr) environment.Set("COM1", c.device);
    auto line = MakeSerialComm(environment);
    PortSettings settings = Com1();
    settings.port = c.port;
    try {
      line->Open(settings);
      ADD_FAILURE() << "opened";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.errnum(), c.errnum);
      EXPECT_EQ(error.path(), c.device != nullptr ? c.device : "");
    }
    EXPECT_EQ(line->WaitHandle(), -1);
    EXPECT_FALSE(line->CarrierLost());
  }
}

// Without fossil, Open returns the IRQ from the settings (5 here); with fossil it returns
// kDriverPresent. The Close between them lets the same line open again.
TEST(SerialComm, AnswersTheIrqOrAsADriver) {
  SerialLine serial;
  PortSettings direct = Com1();
  direct.irq = 5;
  EXPECT_EQ(serial.line->Open(direct), 5);
  serial.line->Close();
  PortSettings driver = Com1();
  driver.fossil = true;
  EXPECT_EQ(serial.line->Open(driver), kDriverPresent);
  EXPECT_FALSE(serial.line->CarrierLost());
}

// All 256 byte values, CR, 0x11 and 0x13 among them, must pass raw mode untouched, and a
// 10,000-byte burst then checks order under load. Once the buffer is empty, ReadChar returns 0
// instead of blocking.
TEST(SerialComm, CallerBytesArriveInOrder) {
  SerialLine serial;
  serial.line->Open(Com1());
  const std::string every = AllByteValues();
  EXPECT_EQ(TypeAndRead(serial.pty.caller(), *serial.line, every), every);
  const std::string burst = Burst(10'000);
  EXPECT_EQ(TypeAndRead(serial.pty.caller(), *serial.line, burst), burst);
  EXPECT_FALSE(serial.line->CharactersWaiting());
  EXPECT_EQ(serial.line->ReadChar(), 0);
}

TEST(SerialComm, DoorBytesArriveInOrder) {
  SerialLine serial;
  serial.line->Open(Com1());
  // 256 + 10,000 = 10,256 bytes. The pieces are 1, 4, 13, 40, 121, 364, 1093, 3280 and 9841 bytes
  // long, starting at 0, 1, 5, 18, 58, 179, 543, 1636 and 4916; substr cuts the last piece to the
  // 5,340 bytes that remain.
  const std::string expected = AllByteValues() + Burst(10'000);
  // Pieces of odd sizes, some crossing the point where output goes out by itself.
  for (std::size_t at = 0, piece = 1; at < expected.size(); at += piece, piece = piece * 3 + 1) {
    serial.line->Send(std::string_view(expected).substr(at, piece));
  }
  serial.line->FlushOutput();
  EXPECT_EQ(ReadBack(serial.pty.caller(), expected.size()), expected);
}

TEST(SerialComm, OutputIsGatheredUntilFlushedOrAChunkIsFull) {
  SerialLine serial;
  serial.line->Open(Com1());
  serial.line->Send("ab");
  serial.line->Send("c");
  // Two small sends must be held back: nothing is readable on the master until FlushOutput.
  EXPECT_EQ(PendingEvents(serial.pty.caller()), 0);
  serial.line->FlushOutput();
  EXPECT_EQ(ReadBack(serial.pty.caller(), 3), "abc");

  // The 5,000 bytes arrive with no FlushOutput, so a send this large must push the output out by
  // itself.
  const std::string page = Burst(5000);
  serial.line->Send(page);
  EXPECT_EQ(ReadBack(serial.pty.caller(), page.size()), page);
}

// For each flow-control setting the door's side starts cooked at 9600 bps; Open must make it raw
// and Close must restore it exactly. The test keeps its own descriptor on the slave to read the
// mode.
TEST(SerialComm, RawWhileOpenAndPutBackOnClose) {
  for (int flow_control : {1, 2, 3}) {
    SCOPED_TRACE(flow_control);
    SerialLine serial;
    const int side = serial.pty.OpenDoorSide();
    ASSERT_GE(side, 0);
    const termios before = CookedMode(side);
    serial.line->Open(Com1(flow_control));
    ExpectRaw(ModeOf(side), flow_control);
    serial.line->Close();
    ExpectRestored(ModeOf(side), before);
    close(side);
  }
}

// After the master closes, the handle stays open and reports POLLHUP, and CarrierLost turns true.
// A 10,000-byte send then returns without blocking, and Close clears the loss for the next Open.
TEST(SerialComm, CarrierLostWhenTheCallerHangsUp) {
  SerialLine serial;
  serial.line->Open(Com1());
  EXPECT_FALSE(serial.line->CarrierLost());
  serial.pty.HangUp();
  const int handle = serial.line->WaitHandle();
  ASSERT_GE(handle, 0);  // still watched, so that the wait wakes for the hang-up
  EXPECT_NE(PendingEvents(handle) & POLLHUP, 0);
  EXPECT_TRUE(serial.line->CarrierLost());
  serial.line->Send(Burst(10'000));  // dropped, without waiting
  serial.line->FlushOutput();
  EXPECT_FALSE(serial.line->CharactersWaiting());
  EXPECT_TRUE(serial.line->CarrierLost());
  serial.line->Close();
  EXPECT_FALSE(serial.line->CarrierLost());
}

TEST(SerialComm, ReopenKeepsTheLine) {
  SerialLine serial;
  const int side = serial.pty.OpenDoorSide();
  const termios before = CookedMode(side);
  close(side);  // from here the door alone holds its side: a gap would show as a hang-up
  serial.line->Open(Com1());

  // Only 'a' is taken, so 'bc' stays with the door, and 'xy' is output that has been gathered but
  // not flushed.
  EXPECT_EQ(TypeAndRead(serial.pty.caller(), *serial.line, "abc", 1).front(), 'a');
  serial.line->Send("xy");
  // Reopen must neither drop anything nor hang up: the master sees no POLLHUP, 'xy' arrives
  // without a flush, and the next read yields 'bcd'.
  serial.line->Reopen(Com1());

  EXPECT_EQ(PendingEvents(serial.pty.caller()) & (POLLHUP | POLLERR), 0);
  EXPECT_EQ(ReadBack(serial.pty.caller(), 2), "xy");
  EXPECT_EQ(TypeAndRead(serial.pty.caller(), *serial.line, "d", 3), "bcd");
  serial.line->Send("z");
  serial.line->FlushOutput();
  EXPECT_EQ(ReadBack(serial.pty.caller(), 1), "z");
  EXPECT_FALSE(serial.line->CarrierLost());

  // A fresh descriptor is needed because the one used for CookedMode was closed.
  const int look = serial.pty.OpenDoorSide();
  ExpectRaw(ModeOf(look), 2);
  serial.line->Close();
  ExpectRestored(ModeOf(look), before);  // as the BBS left it, not as the first handle had it
  close(look);
}

// Opens the pty's door side and notes, at each re-open, whether the previous handle was still open.
class RecordingOpener final : public LineOpener {
 public:
  // previous_open is held by reference and must outlive the opener.
  RecordingOpener(std::string device, std::vector<bool>& previous_open)
      : device_(std::move(device)), previous_open_(previous_open) {}
  LineHandle Open(const PortSettings&) override {
    // Recorded before the new open, so a true entry means the handle being replaced was still
    // open.
    if (last_ >= 0) previous_open_.push_back(IsOpenDescriptor(last_));
    last_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(last_, 0);
    // The opener never closes what it opens; closing is left to the line.
    return LineHandle{last_, last_, 0};
  }

 private:
  std::string device_;
  std::vector<bool>& previous_open_;
  int last_ = -1;
};

// One Open and two Reopens give two records, both true: each new handle is opened while the old
// one is still open, so the slave is never left without a holder.
TEST(SerialComm, ReopenOpensTheNewHandleBeforeClosingTheOld) {
  Pty pty;
  std::vector<bool> previous_open;
  auto line = MakeFdLine(std::make_unique<RecordingOpener>(pty.name(), previous_open));
  line->Open(Com1());
  line->Reopen(Com1());
  line->Reopen(Com1());
  EXPECT_EQ(previous_open, (std::vector<bool>{true, true}));
}

// Reopen after the master has closed must not throw; it reports the failure as carrier loss
// instead.
TEST(SerialComm, ReopenAfterTheCallerHungUpReportsCarrierLoss) {
  SerialLine serial;
  serial.line->Open(Com1());
  serial.pty.HangUp();  // the door's side of the pty is gone with it
  EXPECT_NO_THROW(serial.line->Reopen(Com1()));
  EXPECT_TRUE(serial.line->CarrierLost());
}

TEST(SerialComm, DiscardInputDropsReadAndPendingBytes) {
  SerialLine serial;
  serial.line->Open(Com1());
  // Only 'a' is read, leaving 'bc' buffered in the door.
  EXPECT_EQ(TypeAndRead(serial.pty.caller(), *serial.line, "abc", 1).front(), 'a');
  ASSERT_EQ(write(serial.pty.caller(), "def", 3), 3);
  pollfd watch{serial.line->WaitHandle(), POLLIN, 0};
  ASSERT_EQ(poll(&watch, 1, kPatienceMillis), 1);  // "def" is in the kernel, "bc" with the door
  // DiscardInput must drop both the door's buffer and the kernel's queue; reading just 'g'
  // afterwards shows nothing older is left.
  serial.line->DiscardInput();
  EXPECT_FALSE(serial.line->CharactersWaiting());
  EXPECT_EQ(TypeAndRead(serial.pty.caller(), *serial.line, "g"), "g");
}

// Before any Open and after Close, every call must be a no-op with neutral answers: 0 from
// ReadChar, -1 for the handles, no carrier loss. The final poll shows that 'lost' never reached
// the caller.
TEST(SerialComm, NothingHappensWithoutAnOpenPort) {
  SerialLine serial;
  auto expect_closed = [](Comm& line) {
    EXPECT_FALSE(line.CarrierLost());
    EXPECT_FALSE(line.CharactersWaiting());
    EXPECT_EQ(line.ReadChar(), 0);
    EXPECT_EQ(line.WaitHandle(), -1);
    EXPECT_EQ(line.TransferInput(), -1);
    EXPECT_EQ(line.TransferOutput(), -1);
    line.Send("lost");
    line.FlushOutput();
    line.DiscardInput();
    line.Close();
  };
  expect_closed(*serial.line);
  serial.line->Open(Com1());
  serial.line->Close();
  expect_closed(*serial.line);
  EXPECT_EQ(PendingEvents(serial.pty.caller()) & POLLIN, 0);
}

// The transfer descriptors are the open device itself: the same number as WaitHandle and the same
// file as the slave.
TEST(SerialComm, TransfersGetTheDevice) {
  SerialLine serial;
  serial.line->Open(Com1());
  const int side = serial.pty.OpenDoorSide();
  EXPECT_EQ(serial.line->TransferInput(), serial.line->WaitHandle());
  EXPECT_EQ(serial.line->TransferOutput(), serial.line->WaitHandle());
  EXPECT_TRUE(SameFile(serial.line->TransferInput(), side));
  close(side);
}

TEST(StdioComm, AnswersOnlyWhenBothEndsAreUsable) {
  Pipe in;
  Pipe out;
  Pty pty;
  const int side = pty.OpenDoorSide();
  // closed is a number freed just before, so it names no open file.
  const int closed = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(closed);
  struct Case {
    const char* name;
    int in;
    int out;
    std::int16_t answer;
  };
  // Only a readable input together with a writable output gives kDriverPresent; a closed or
  // wrong-direction end gives 0 and no handle.
  const Case cases[] = {
      {"pipes", in.reader(), out.writer(), kDriverPresent},
      {"terminal", side, side, kDriverPresent},
      {"input closed", closed, out.writer(), 0},
      {"output closed", in.reader(), closed, 0},
      {"input write-only", in.writer(), out.writer(), 0},
      {"output read-only", in.reader(), out.reader(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = MakeFdComm(c.in, c.out);
    EXPECT_EQ(line->Open(PortSettings{.fossil = true}), c.answer);
    EXPECT_EQ(line->WaitHandle() >= 0, c.answer != 0);
    EXPECT_FALSE(line->CarrierLost());
    line->Close();
  }
  close(side);
}

TEST(StdioComm, BytesBothWaysInOrder) {
  Pipe in;
  Pipe out;
  // Non-blocking, so TypeAndRead can write the 10,256 bytes in turns with the door's reading.
  fcntl(in.writer(), F_SETFL, O_NONBLOCK);
  auto line = MakeFdComm(in.reader(), out.writer());
  ASSERT_EQ(line->Open(PortSettings{.fossil = true}), kDriverPresent);
  const std::string bytes = AllByteValues() + Burst(10'000);
  EXPECT_EQ(TypeAndRead(in.writer(), *line, bytes), bytes);
  // The same bytes go back the other way through Send, with no value translated.
  line->Send(bytes);
  line->FlushOutput();
  EXPECT_EQ(ReadBack(out.reader(), bytes.size()), bytes);
  EXPECT_FALSE(line->CarrierLost());
}

// 'hi' is queued before the writer closes. Both bytes must be read before end of input counts as
// carrier loss, and the handle then shows POLLHUP.
TEST(StdioComm, EndOfInputIsCarrierLossAfterTheLastByte) {
  Pipe in;
  Pipe out;
  auto line = MakeFdComm(in.reader(), out.writer());
  line->Open(PortSettings{.fossil = true});
  ASSERT_EQ(write(in.writer(), "hi", 2), 2);
  in.CloseWriter();
  EXPECT_EQ(line->ReadChar(), 'h');
  EXPECT_EQ(line->ReadChar(), 'i');
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_NE(PendingEvents(line->WaitHandle()) & POLLHUP, 0);
}

// With SIGPIPE ignored, a write to a pipe with no reader fails instead of ending the process, and
// the line must treat that failure as carrier loss. The socket case keeps the default disposition,
// so the test process would die if that write raised SIGPIPE.
TEST(StdioComm, ClosedOutputIsCarrierLoss) {
  {
    SCOPED_TRACE("pipe");
    SigpipeAs ignored(SIG_IGN);  // as the door has it
    Pipe in;
    Pipe out;
    auto line = MakeFdComm(in.reader(), out.writer());
    line->Open(PortSettings{.fossil = true});
    out.CloseReader();
    line->Send("x");
    line->FlushOutput();
    EXPECT_TRUE(line->CarrierLost());
  }
  {
    SCOPED_TRACE("socket");
    SigpipeAs standard(SIG_DFL);  // a socket needs no ignored SIGPIPE
    Pipe in;
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto line = MakeFdComm(in.reader(), ends[0]);
    line->Open(PortSettings{.fossil = true});
    close(ends[1]);
    line->Send("x");
    line->FlushOutput();
    EXPECT_TRUE(line->CarrierLost());
    line->Close();
    close(ends[0]);
  }
}

TEST(StdioComm, TerminalModeAndBlockingComeBackAfterReopenAndClose) {
  Pty pty;
  const int side = pty.OpenDoorSide();
  ASSERT_GE(side, 0);
  const termios before = CookedMode(side);
  const int flags_before = fcntl(side, F_GETFL);
  // Starts blocking and cooked, so any change Open makes is visible.
  ASSERT_EQ(flags_before & O_NONBLOCK, 0);
  auto line = MakeFdComm(side, side);
  line->Open(PortSettings{.flow_control = 3, .fossil = true});
  EXPECT_NE(fcntl(side, F_GETFL) & O_NONBLOCK, 0);
  ExpectRaw(ModeOf(side), 3);

  // 'b' stays buffered across Reopen and is still the first byte read afterwards.
  EXPECT_EQ(TypeAndRead(pty.caller(), *line, "ab", 1).front(), 'a');
  EXPECT_EQ(line->Reopen(PortSettings{.flow_control = 3, .fossil = true}), kDriverPresent);
  EXPECT_EQ(line->ReadChar(), 'b');
  EXPECT_NE(fcntl(side, F_GETFL) & O_NONBLOCK, 0);
  ExpectRaw(ModeOf(side), 3);

  line->Close();
  // Close must restore the exact file flags, clearing O_NONBLOCK, as well as the terminal mode.
  EXPECT_EQ(fcntl(side, F_GETFL), flags_before);
  ExpectRestored(ModeOf(side), before);
  EXPECT_TRUE(IsOpenDescriptor(side));  // the handed-over line is not the door's to close
  close(side);
}

// The transfer descriptors may be other numbers but must name the handed-over files; the input one
// is the same number as WaitHandle.
TEST(StdioComm, TransfersGetTheHandedOverLine) {
  Pipe in;
  Pipe out;
  auto line = MakeFdComm(in.reader(), out.writer());
  line->Open(PortSettings{.fossil = true});
  EXPECT_TRUE(SameFile(line->TransferInput(), in.reader()));
  EXPECT_TRUE(SameFile(line->TransferOutput(), out.writer()));
  EXPECT_EQ(line->TransferInput(), line->WaitHandle());
}

}  // namespace
}  // namespace tessaly
