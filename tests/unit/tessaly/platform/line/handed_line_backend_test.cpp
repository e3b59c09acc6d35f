// The line a DOOR32.SYS hands over: an inherited socket or serial descriptor,
// checked for what it is, used through copies, never shut down.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tessaly/platform/line/line_backends.hpp"

namespace tessaly {
namespace {

// Used as the poll timeout; a passing case gets its data well before this.
constexpr int kPatienceMillis = 2000;  // only a bound for a failing case

// Owns both ends of a local stream pair and closes whichever are still open; an end marked -1 is
// already closed. Copying is deleted so that no end is closed twice.
class SocketPair {
 public:
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
  ~SocketPair() {
    for (int fd : ends_)
      if (fd >= 0) close(fd);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  int bbs() const { return ends_[0]; }  // what the BBS handed the door
  int caller() const { return ends_[1]; }
  // Closing the caller's end gives the BBS end end-of-file; the -1 keeps the destructor from
  // closing the number again.
  void HangUpCaller() {
    close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// Reads until at least count bytes arrive, poll times out, or read returns 0 or an error. It can
// return fewer than count, or more when over count is waiting in one read of up to 256 bytes.
std::string ReadSome(int fd, std::size_t count) {
  std::string got;
  char chunk[256];
  while (got.size() < count) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, kPatienceMillis) <= 0) break;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// Takes whatever the line already holds through CharactersWaiting and ReadChar, and only when that
// runs dry does it poll the line's WaitHandle. It returns short if nothing more comes within
// kPatienceMillis.
std::string ReadFromLine(Comm& line, std::size_t count) {
  std::string got;
  while (got.size() < count) {
    while (got.size() < count && line.CharactersWaiting())
      got.push_back(static_cast<char>(line.ReadChar()));
    if (got.size() >= count) break;
    pollfd watch{line.WaitHandle(), POLLIN, 0};
    if (poll(&watch, 1, kPatienceMillis) <= 0) break;
  }
  return got;
}

TEST(HandedLineProblem, SaysWhatTheDescriptorIsNot) {
  SocketPair sockets;
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  const int pty = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(pty, 0);
  // The number just freed by close is a descriptor known not to be open.
  const int closed = dup(pipe_ends[0]);
  close(closed);

  // An empty string means the descriptor fits the kind it was handed as.
  EXPECT_EQ(HandedLineProblem(sockets.bbs(), HandedKind::kSocket), "");
  // A pseudo-terminal is accepted as a serial line.
  EXPECT_EQ(HandedLineProblem(pty, HandedKind::kSerial), "");
  EXPECT_EQ(HandedLineProblem(closed, HandedKind::kSocket), "is not open");
  EXPECT_EQ(HandedLineProblem(-1, HandedKind::kSerial), "is not open");
  EXPECT_EQ(HandedLineProblem(pipe_ends[0], HandedKind::kSocket), "is not a socket");
  EXPECT_EQ(HandedLineProblem(pty, HandedKind::kSocket), "is not a socket");
  EXPECT_EQ(HandedLineProblem(sockets.bbs(), HandedKind::kSerial), "is not a serial line");
  EXPECT_EQ(HandedLineProblem(pipe_ends[1], HandedKind::kSerial), "is not a serial line");
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  close(pty);
}

// Only a stream with someone at the other end carries a caller.
TEST(HandedLineProblem, ASocketMustBeAConnectedStream) {
  // The port is left at zero, so the kernel chooses one; only the listening state matters here.
  const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  const int datagram = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // A stream socket that never connected, so it has no peer.
  const int unconnected = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int local_datagrams[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, local_datagrams), 0);

  EXPECT_EQ(HandedLineProblem(listening, HandedKind::kSocket),
            "is a listening socket, not a connection");
  EXPECT_EQ(HandedLineProblem(datagram, HandedKind::kSocket), "is not a stream socket");
  EXPECT_EQ(HandedLineProblem(local_datagrams[0], HandedKind::kSocket), "is not a stream socket");
  EXPECT_EQ(HandedLineProblem(unconnected, HandedKind::kSocket), "is not a connected socket");
  for (int fd : {listening, datagram, unconnected, local_datagrams[0], local_datagrams[1]}) close(fd);
}

TEST(HandedLine, BytesBothWaysAndTheSocketStaysTheBbss) {
  SocketPair sockets;
  {
    auto line = MakeHandedLine(sockets.bbs());
    EXPECT_EQ(line->Open(PortSettings{.port = 1, .irq = 0}), 0);
    // Reopen with fossil set returns a value different from Open's 0, and the test pins it.
    EXPECT_EQ(line->Reopen(PortSettings{.port = 1, .fossil = true}), 6484);
    std::string all;
    // All 256 byte values go each way, so any byte that is translated or dropped shows up as a
    // mismatch.
    for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));
    ASSERT_EQ(write(sockets.caller(), all.data(), all.size()), 256);
    EXPECT_EQ(ReadFromLine(*line, 256), all);
    line->Send(all);
    line->FlushOutput();
    EXPECT_EQ(ReadSome(sockets.caller(), 256), all);
    EXPECT_FALSE(line->CarrierLost());
    line->Close();
  }
  // The door let go: the BBS's descriptor is open, blocking as it was, and
  // the connection carries on both ways.
  EXPECT_EQ(fcntl(sockets.bbs(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(sockets.bbs(), F_GETFD) & FD_CLOEXEC, 0);
  // A shutdown on any copy would stop the shared connection, so traffic both ways shows none
  // happened.
  ASSERT_EQ(write(sockets.bbs(), "back to the board\r\n", 19), 19);
  EXPECT_EQ(ReadSome(sockets.caller(), 19), "back to the board\r\n");
  ASSERT_EQ(write(sockets.caller(), "k", 1), 1);
  EXPECT_EQ(ReadSome(sockets.bbs(), 1), "k");
}

TEST(HandedLine, ASerialHandleRunsRawAndIsPutBackAsFound) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int serial = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(serial, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(serial, &before), 0);
  // Canonical mode, echo and CR-to-NL are switched on first, so that raw mode has something to
  // clear and the restore has something to check.
  before.c_lflag |= ICANON | ECHO;
  before.c_iflag |= ICRNL;
  ASSERT_EQ(tcsetattr(serial, TCSANOW, &before), 0);
  {
    auto line = MakeHandedLine(serial);
    line->Open(PortSettings{.port = 1, .flow_control = 2});
    termios raw{};
    ASSERT_EQ(tcgetattr(serial, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    // With ICRNL still set, this carriage return would arrive as a line feed.
    ASSERT_EQ(write(master, "\r", 1), 1);
    EXPECT_EQ(ReadFromLine(*line, 1), "\r");  // not turned into a line feed
    line->Close();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(serial, &after), 0);
  // After Close the flags are back to what they were before the line was made.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(fcntl(serial, F_GETFL) & O_NONBLOCK, 0);
  close(serial);
  close(master);
}

TEST(HandedLine, CallerHangUpIsCarrierLoss) {
  SocketPair sockets;
  auto line = MakeHandedLine(sockets.bbs());
  line->Open(PortSettings{.port = 1});
  // The byte is queued before the hang-up; it must still be read before the end-of-file counts as
  // carrier loss.
  ASSERT_EQ(write(sockets.caller(), "x", 1), 1);
  sockets.HangUpCaller();
  EXPECT_EQ(ReadFromLine(*line, 1), "x");
  EXPECT_TRUE(line->CarrierLost());
  line->Close();
}

TEST(HandedLine, ResetConnectionIsCarrierLoss) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int bbs = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(bbs, 0);
  {
    auto line = MakeHandedLine(bbs);
    line->Open(PortSettings{.port = 1});
    // Linger on with a zero timeout makes close send a reset instead of an orderly end.
    linger abort_close{1, 0};  // closing sends a reset
    setsockopt(caller, SOL_SOCKET, SO_LINGER, &abort_close, sizeof abort_close);
    close(caller);
    pollfd watch{line->WaitHandle(), POLLIN, 0};
    // This waits until the reset can be seen on the line; a timeout only bounds a failing run.
    poll(&watch, 1, kPatienceMillis);
    EXPECT_TRUE(line->CarrierLost());
    // Send and FlushOutput on a reset connection must return normally, so that Close is still
    // reached.
    line->Send("gone");
    line->FlushOutput();
    line->Close();
  }
  // The line never closes the descriptor it was handed, so the test closes it.
  close(bbs);
  close(listener);
}

}  // namespace
}  // namespace tessaly
