/*
 * Checks the poll-based waiter against real pipes, with a virtual clock giving the deadlines in
 * ticks. Each test passes only by returning, because a wait that blocks would hang the run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/time/event_wait.hpp"

namespace tessaly {
namespace {

// A real descriptor pair; the wait is real, so every case here must return at once.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~Pipe() {
    CloseWriter();
    close(fds_[0]);
  }
  int reader() const { return fds_[0]; }
  // Writes only the first byte of the text, which is enough to make the reader readable.
  void Write(const char* text) { ASSERT_GT(write(fds_[1], text, 1), 0); }
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    // Marking the end closed lets the destructor call this again without closing it twice.
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

constexpr Millis kFarAway = 3'600'000;  // a test that waits this long has failed

TEST(PollWaiter, ReturnsAtOnceWhenEitherHandleHasData) {
  VirtualClock clock;
  PollWaiter waiter(clock);
  Pipe line, keys;
  line.Write("x");
  waiter.WaitUntil(kFarAway, line.reader(), keys.reader());
  // -1 stands for no handle in either position.
  waiter.WaitUntil(kFarAway, -1, line.reader());
  waiter.WaitUntil(kFarAway, line.reader(), -1);
  SUCCEED();
}

TEST(PollWaiter, HangUpCountsAsSomethingToRead) {
  VirtualClock clock;
  PollWaiter waiter(clock);
  Pipe line, keys;
  line.CloseWriter();
  waiter.WaitUntil(kFarAway, line.reader(), keys.reader());
  SUCCEED();
}

TEST(PollWaiter, DeadlineAlreadyPastDoesNotWait) {
  VirtualClock clock;
  clock.Advance(5000);
  PollWaiter waiter(clock);
  Pipe line, keys;
  waiter.WaitUntil(4000, line.reader(), keys.reader());
  waiter.WaitUntil(5000, -1, -1);
  waiter.WaitUntil(0, line.reader(), -1);
  // The waiter does not move the virtual clock when it returns early.
  EXPECT_EQ(clock.Ticks(), 5000);
}

}  // namespace
}  // namespace tessaly
