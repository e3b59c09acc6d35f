#include "tessaly/platform/processes/stop_signals.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tessaly/platform/time/clock.hpp"
#include "tessaly/platform/time/event_wait.hpp"

namespace tessaly {
namespace {

// The handlers are tried in a child process: the first stop signal stays
// recorded for the rest of a process's life.
class StopSignalsInAChild : public ::testing::Test {
 protected:
  void SetUp() override {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      InstallStopSignals();
      close(ready[0]);
      if (write(ready[1], "r", 1) != 1) _exit(3);
      // Goes on as the door would after a first stop signal: still ending.
      for (;;) pause();
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
  }
  void TearDown() override {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  // The child's wait status once it ended, or -1 when it is still there after a while.
  int EndedStatus() {
    for (int tries = 0; tries < 250; ++tries) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        ended_ = true;
        return status;
      }
      poll(nullptr, 0, 20);
    }
    return -1;
  }
  bool StillThere() {
    int status = 0;
    poll(nullptr, 0, 100);
    return waitpid(child_, &status, WNOHANG) == 0;
  }

  pid_t child_ = -1;
  bool ended_ = false;
};

TEST_F(StopSignalsInAChild, ASecondTerminateEndsTheProcessAtOnce) {
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  EXPECT_TRUE(StillThere());  // the first one only asks the door to end in order
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  const int status = EndedStatus();
  ASSERT_NE(status, -1) << "still running after the second SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(StopSignalsInAChild, TerminateAfterAHangUpEndsTheProcessAtOnce) {
  ASSERT_EQ(kill(child_, SIGHUP), 0);
  EXPECT_TRUE(StillThere());
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  const int status = EndedStatus();
  ASSERT_NE(status, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status));
}

// A stop signal that lands after the door last looked, but before its wait
// begins, still wakes the wait: else the node sleeps on until the next thing due.
TEST(StopSignalWake, ASignalJustBeforeAWaitEndsTheWaitAtOnce) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallStopSignals();
    raise(SIGTERM);  // handled now, before the wait starts
    SystemClock clock;
    PollWaiter waiter(clock);
    waiter.WaitUntil(clock.Ticks() + 3'600'000, -1, -1);
    waiter.WaitUntil(clock.Ticks() + 50, -1, -1);  // woken once, then waits as usual
    _exit(StopRequested() == StopSignal::kTerminate ? 0 : 4);
  }
  int status = -1;
  for (int tries = 0; tries < 250 && waitpid(child, &status, WNOHANG) != child; ++tries) {
    status = -1;
    poll(nullptr, 0, 20);
  }
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_NE(status, -1) << "the wait slept on after the signal";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tessaly
