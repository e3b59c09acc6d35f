#include "tessaly/platform/terminal/console_server.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tessaly/platform/doubles/fake_terminal.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"

namespace tessaly {
namespace {

using namespace std::string_literals;
using console::EncodeFrame;
using console::Frame;
using console::Type;

// A door's terminal with one console on the far end of a socket pair.
class ConsoleServerTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(0); }
  // A fresh server (changes held `settle_millis` before they go) and console.
  void Open(int settle_millis) {
    server_.reset();
    CloseSocket(console_);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    auto fake = std::make_unique<FakeTerminal>(clock_);
    local_ = fake.get();
    server_ = std::make_unique<ConsoleServer>(std::move(fake), clock_, settle_millis);
    server_->AddConsole(pair[0]);
    console_ = pair[1];
  }
  void TearDown() override { CloseSocket(console_); }

  void Send(const std::string& bytes) { ASSERT_TRUE(SendAll(console_, bytes)); }

  // Every whole frame the node has sent so far; `closed` tells the node hung up.
  std::vector<Frame> Received(bool* closed = nullptr) {
    char buffer[65536];
    for (;;) {
      const long got = ReceiveSome(console_, buffer, sizeof buffer);
      if (got <= 0) {
        if (closed != nullptr) *closed = got < 0;
        break;
      }
      reader_.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    std::vector<Frame> frames;
    while (auto frame = reader_.Next()) frames.push_back(*frame);
    EXPECT_FALSE(reader_.Bad());
    return frames;
  }

  // The console's copy of the screen after `frames`.
  void Apply(const std::vector<Frame>& frames) {
    for (const Frame& f : frames)
      if (f.type == Type::kScreen) console::ApplyScreenChange(*console::DecodeScreenChange(f.payload), copy_);
  }

  VirtualClock clock_;
  FakeTerminal* local_ = nullptr;
  std::unique_ptr<ConsoleServer> server_;
  int console_ = -1;
  console::FrameReader reader_;
  ScreenModel screen_;  // the door's local screen
  ScreenModel copy_;    // the console's
};

TEST_F(ConsoleServerTest, AttachingGivesTheSummaryAndTheWholeScreen) {
  screen_.ConsoleWrite("\x1b[1;33mPress 1 to 5");
  server_->Draw(screen_);
  Send(EncodeFrame(Type::kAttach));
  EXPECT_EQ(server_->ReadKey(), "");
  const auto frames = Received();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, Type::kSummary);
  EXPECT_EQ(frames[1].type, Type::kScreen);
  Apply(frames);
  EXPECT_EQ(copy_.Copy(), screen_.Copy());
  EXPECT_EQ(copy_.CursorColumn(), 13);

  // Then only what changed, when the view is refreshed.
  screen_.ConsoleWrite("!");
  server_->Draw(screen_);
  server_->Draw(screen_);  // nothing new: nothing sent
  const auto change = Received();
  ASSERT_EQ(change.size(), 1u);
  const auto decoded = console::DecodeScreenChange(change[0].payload);
  ASSERT_EQ(decoded->runs.size(), 1u);
  EXPECT_EQ(decoded->runs[0].start, 12);
  EXPECT_EQ(decoded->runs[0].cells, (std::vector<Cell>{{'!', 0x0E}}));
  Apply(change);
  EXPECT_EQ(copy_.Copy(), screen_.Copy());
}

TEST_F(ConsoleServerTest, KeysFromTheConsoleComeOutAsTheSysopsKeysAfterTheLocalOnes) {
  Send(EncodeFrame(Type::kAttach) + EncodeFrame(Type::kKey, "\0H"s) + EncodeFrame(Type::kKey, "x"));
  local_->Press("\0D"s);
  EXPECT_EQ(server_->ReadKey(), "\0D"s);
  EXPECT_EQ(server_->ReadKey(), "\0H"s);
  EXPECT_EQ(server_->ReadKey(), "x");
  EXPECT_EQ(server_->ReadKey(), "");
}

TEST_F(ConsoleServerTest, GarbageOrAKeyBeforeAttachingDropsTheConsole) {
  for (const std::string& bytes : {"Zxx"s, EncodeFrame(Type::kKey, "a"),
                                   EncodeFrame(Type::kAttach) + "K\3\0abc"s,
                                   EncodeFrame(Type::kAttach) + EncodeFrame(Type::kScreen, "\1\1\1")}) {
    SetUp();
    Send(bytes);
    EXPECT_EQ(server_->ReadKey(), "");
    EXPECT_EQ(server_->Consoles(), 0) << testing::PrintToString(bytes);
    bool closed = false;
    Received(&closed);
    EXPECT_TRUE(closed);
  }
}

TEST_F(ConsoleServerTest, AConsoleThatVanishesMidMessageIsDropped) {
  Send(EncodeFrame(Type::kAttach) + "K\2\0\0"s);
  shutdown(console_, SHUT_WR);
  EXPECT_EQ(server_->ReadKey(), "");
  EXPECT_EQ(server_->Consoles(), 0);
}

TEST_F(ConsoleServerTest, AConsoleThatDoesNotReadMissesChangesAndCatchesUpWithTheWholeScreen) {
  Send(EncodeFrame(Type::kAttach));
  server_->ReadKey();
  // Far more than the socket and the buffer hold: a caller scrolling a long file.
  for (int n = 0; n < 600; ++n) {
    screen_.ConsoleWrite("\x1b[2J" + std::string(1900, static_cast<char>('A' + n % 26)) + "\r\n" +
                         std::to_string(n));
    server_->Draw(screen_);
  }
  // The console reads at last: the node, woken for it, sends the rest and then the whole screen.
  for (int round = 0; round < 100; ++round) {
    Apply(Received());
    server_->ReadKey();
  }
  Apply(Received());
  EXPECT_EQ(copy_.Copy(), screen_.Copy());
  EXPECT_EQ(copy_.RowText(25).substr(0, 3), "599");
}

TEST_F(ConsoleServerTest, ShellRunsAtTheConsoleThatPressedF5) {
  Send(EncodeFrame(Type::kAttach) + EncodeFrame(Type::kKey, "\0?"s));
  EXPECT_EQ(server_->ReadKey(), "\0?"s);
  // The console: told to run the shell, it runs it and says so.
  std::vector<Frame> frames;
  std::thread console([&] {
    while (frames.empty() || frames.back().type != Type::kRunShell) {
      WaitReadable(console_, -1);
      for (Frame& f : Received()) frames.push_back(std::move(f));
    }
    Send(EncodeFrame(Type::kShellEnded));
  });
  EXPECT_TRUE(server_->RunShellAtConsole());
  console.join();
  EXPECT_EQ(frames.back().type, Type::kRunShell);
  EXPECT_EQ(server_->Consoles(), 1);

  // F5 typed at the door's own keyboard is the door's to run.
  local_->Press("\0?"s);
  EXPECT_EQ(server_->ReadKey(), "\0?"s);
  EXPECT_FALSE(server_->RunShellAtConsole());
}

TEST_F(ConsoleServerTest, AShellConsoleThatGoesAwayEndsTheShell) {
  Send(EncodeFrame(Type::kAttach) + EncodeFrame(Type::kKey, "\0?"s));
  EXPECT_EQ(server_->ReadKey(), "\0?"s);
  shutdown(console_, SHUT_WR);
  EXPECT_TRUE(server_->RunShellAtConsole());
  EXPECT_EQ(server_->Consoles(), 0);
}

TEST_F(ConsoleServerTest, TheConsoleHearsHowTheSessionEnded) {
  Send(EncodeFrame(Type::kAttach));
  server_->ReadKey();
  Received();
  server_->SessionEnding(console::SessionEnd::kCarrierLost);
  server_->SessionEnding(console::SessionEnd::kError);  // the first reason holds
  server_.reset();
  bool closed = false;
  const auto frames = Received(&closed);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], (Frame{Type::kEnded, "\2"}));
  EXPECT_TRUE(closed);
}

TEST_F(ConsoleServerTest, AChangeWaitsToSettleUntilTheSessionEnds) {
  Open(60 * 1000);  // a timer that does not run out in this test
  Send(EncodeFrame(Type::kAttach));
  server_->ReadKey();
  Received();
  screen_.ConsoleWrite("Please wait");
  server_->Draw(screen_);
  EXPECT_TRUE(Received().empty());  // held for the timer: the door sleeps first
  server_->SessionEnding(console::SessionEnd::kCallerLeft);
  auto frames = Received();  // the ending sends what was held
  ASSERT_EQ(frames.size(), 1u);
  Apply(frames);
  EXPECT_EQ(copy_.Copy(), screen_.Copy());
  screen_.ConsoleWrite("!");
  server_->Draw(screen_);  // and from then on at once
  frames = Received();
  ASSERT_EQ(frames.size(), 1u);
  Apply(frames);
  EXPECT_EQ(copy_.Copy(), screen_.Copy());
}

TEST_F(ConsoleServerTest, AListRequestIsAnsweredAndClosed) {
  Send(EncodeFrame(Type::kList));
  server_->ReadKey();
  bool closed = false;
  const auto frames = Received(&closed);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, Type::kSummary);
  server_->ReadKey();
  EXPECT_EQ(server_->Consoles(), 0);
}

// More consoles beside the one the fixture added: the far ends, or -1 for
// those the node closed at once.
std::vector<int> MoreConsoles(ConsoleServer& server, int count) {
  std::vector<int> far_ends;
  for (int i = 0; i < count; ++i) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    if (server.AddConsole(pair[0])) {
      far_ends.push_back(pair[1]);
    } else {
      char byte;
      EXPECT_EQ(read(pair[1], &byte, 1), 0);  // closed: the end of the stream
      close(pair[1]);
      far_ends.push_back(-1);
    }
  }
  return far_ends;
}

TEST_F(ConsoleServerTest, AConnectionSilentForTwoSecondsIsDropped) {
  server_->ReadKey();
  clock_.Advance(ConsoleServer::kFirstMessageMillis - 1);
  server_->ReadKey();
  EXPECT_EQ(server_->Consoles(), 1);
  clock_.Advance(1);
  server_->ReadKey();
  EXPECT_EQ(server_->Consoles(), 0);
  bool closed = false;
  Received(&closed);
  EXPECT_TRUE(closed);
}

TEST_F(ConsoleServerTest, AnAttachedConsoleMayWatchInSilence) {
  Send(EncodeFrame(Type::kAttach));
  server_->ReadKey();
  clock_.Advance(3600 * 1000);
  server_->ReadKey();
  EXPECT_EQ(server_->Consoles(), 1);
}

TEST_F(ConsoleServerTest, AFewMayWaitAndTheRestAreRefusedAtOnce) {
  const auto far_ends = MoreConsoles(*server_, ConsoleServer::kMostWaiting);
  EXPECT_EQ(std::count(far_ends.begin(), far_ends.end(), -1), 1);
  EXPECT_EQ(far_ends.back(), -1);
  EXPECT_EQ(server_->Consoles(), ConsoleServer::kMostWaiting);
  // Once one has attached, its place among the waiting is free again.
  Send(EncodeFrame(Type::kAttach));
  server_->ReadKey();
  const auto one_more = MoreConsoles(*server_, 1);
  EXPECT_NE(one_more[0], -1);
  for (int fd : far_ends) CloseSocket(fd);
  CloseSocket(one_more[0]);
}

TEST_F(ConsoleServerTest, AFewMayWatchAndTheNextIsClosed) {
  Send(EncodeFrame(Type::kAttach));
  server_->ReadKey();
  std::vector<int> watching;
  for (int i = 1; i < ConsoleServer::kMostAttached; ++i) {
    const int fd = MoreConsoles(*server_, 1)[0];
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, EncodeFrame(Type::kAttach)));
    server_->ReadKey();
    watching.push_back(fd);
  }
  EXPECT_EQ(server_->Consoles(), ConsoleServer::kMostAttached);
  const int late = MoreConsoles(*server_, 1)[0];
  ASSERT_GE(late, 0);
  ASSERT_TRUE(SendAll(late, EncodeFrame(Type::kAttach)));
  server_->ReadKey();
  EXPECT_EQ(server_->Consoles(), ConsoleServer::kMostAttached);
  char buffer[16];
  EXPECT_EQ(ReceiveSome(late, buffer, sizeof buffer), -1);  // closed, nothing sent
  for (int fd : watching) CloseSocket(fd);
  CloseSocket(late);
}

// One range of node numbers: a node outside it gets no socket, and a socket
// named outside it is not listed.
TEST(ConsoleNodes, OnlyNodeNumbersGetSocketsAndListings) {
  for (const int node : {0, -1, 32768}) {
    ConsoleListener listener;
    std::string problem;
    EXPECT_FALSE(listener.Open(node, problem));
    EXPECT_EQ(problem, "node " + std::to_string(node) + " is not a node number from 1 to 32767");
  }
  char folder[] = "/tmp/nexal-nodes-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char* before = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder), 0);
  ASSERT_EQ(mkdir(kConsoleFolder, 0700), 0);
  const std::vector<std::string> names = {"node0", "node1", "node007", "node32767", "node32768",
                                          "node99999", "node-1", "node12a"};
  for (const std::string& name : names) {
    const int fd = open((std::string(kConsoleFolder) + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    close(fd);
  }
  EXPECT_EQ(NodeSockets(), (std::vector<int>{1, 32767}));
  for (const std::string& name : names) unlink((std::string(kConsoleFolder) + "/" + name).c_str());
  rmdir(kConsoleFolder);
  EXPECT_EQ(chdir(before), 0);
  free(before);
  rmdir(folder);
}

struct ReserveCase {
  int fd;
  long limit;
  bool let_in;
};

TEST(ConsoleReserve, AConsoleIsLetInOnlyWithDescriptorsToSpare) {
  constexpr int kReserve = ConsoleServer::kReservedDescriptors;
  for (const ReserveCase& c : {ReserveCase{5, 1024, true}, ReserveCase{1024 - kReserve - 1, 1024, true},
                               ReserveCase{1024 - kReserve, 1024, false}, ReserveCase{1023, 1024, false},
                               ReserveCase{12, 40, true}, ReserveCase{16, 40, false}}) {
    EXPECT_EQ(ConsoleServer::LeavesReserve(c.fd, c.limit), c.let_in) << c.fd << " of " << c.limit;
  }
}

// The credential check itself, apart from the folder's permissions: a peer
// of another user (nobody) is refused. Needs root to become nobody.
TEST(ConsolePeers, OnlyTheDoorsUserAndRootMayWatch) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "nexal-peer-test-" + std::to_string(getpid());
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: no file, no folder
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  constexpr uid_t kNobody = 65534;
  const pid_t child = fork();
  if (child == 0) {
    if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) _exit(3);
    char byte;
    (void)read(fd, &byte, 1);  // until the parent has looked
    _exit(0);
  }
  const int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_FALSE(PeerMayWatch(peer, 0));       // a door run by root: nobody may not
  EXPECT_TRUE(PeerMayWatch(peer, kNobody));  // a door run by nobody: he may
  close(peer);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(PeerMayWatch(pair[0], 12345));  // root may watch any door
  close(pair[0]);
  close(pair[1]);
  close(listener);
}

}  // namespace
}  // namespace tessaly
