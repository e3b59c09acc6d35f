#include "platform/sysop_terminal.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// With the standard streams being the caller's line nothing may be drawn,
// read or written there, whatever they are connected to.
TEST(SysopTerminal, StreamsThatAreTheLineGiveATerminalThatDoesNothing) {
  testing::internal::CaptureStderr();
  const auto terminal = OpenSysopTerminal(true);
  ScreenModel screen;
  screen.ConsoleWrite("hello\a");
  terminal->Draw(screen);
  terminal->Notice("the door could not start");
  terminal->Suspend();
  terminal->Resume();
  EXPECT_FALSE(terminal->IsDrawn());
  EXPECT_EQ(terminal->ReadKey(), "");
  EXPECT_EQ(terminal->WaitHandle(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tessaly
