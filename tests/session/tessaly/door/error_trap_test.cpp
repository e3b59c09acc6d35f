#include "tessaly/door/error_trap.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "support/test_door.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/screen/banner.hpp"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using testing::TestDoor;

TEST(ErrorLogRecord, ByteForByte) {
  const CivilTime when{1996, 12, 10, 10, 5, 0, 0};
  EXPECT_EQ(ErrorLogRecord(53, 30, when),
            "Tessaly: ERROR #  53  in Line 30  ON 12-10-1996 AT 10:05:00");
  EXPECT_EQ(ErrorLogRecord(27, 0, CivilTime{2001, 1, 2, 23, 59, 58, 0}),
            "Tessaly: ERROR #  27  in Line 0  ON 01-02-2001 AT 23:59:58");
  EXPECT_EQ(ErrorLogRecord(5, 1140, when),
            "Tessaly: ERROR #  5  in Line 1140  ON 12-10-1996 AT 10:05:00");
}

TEST(ErrorTexts, TableAndUnknownCodes) {
  EXPECT_EQ(ErrorText(53), "File not found");
  EXPECT_EQ(ErrorText(61), "Disk Full");
  EXPECT_EQ(ErrorText(76), "Path not found");
  EXPECT_EQ(ErrorText(27), "Undefined error");
  EXPECT_EQ(ErrorText(0), "Undefined error");
}

TEST(ErrorClassification, FailuresBecomeCodes) {
  auto code_of = [](auto failure) { return ClassifyFailure(std::make_exception_ptr(failure)); };
  EXPECT_EQ(code_of(DoorFailure(53, "drop file missing")), 53);
  EXPECT_EQ(code_of(PlatformError(ENOENT, "open", "DOOR.SYS")), 53);
  EXPECT_EQ(code_of(PlatformError(ENOSPC, "write", "card.dat")), 61);
  EXPECT_EQ(code_of(PlatformError(EACCES, "open", "card.dat")), 70);
  EXPECT_EQ(code_of(std::bad_alloc()), 7);
  EXPECT_EQ(code_of(std::out_of_range("index")), 9);
  EXPECT_EQ(code_of(std::overflow_error("too big")), 6);
  EXPECT_EQ(code_of(std::runtime_error("anything")), 5);
}

class DoorErrorTest : public ::testing::Test {
 protected:
  TestDoor door;
  Session& s = door.session;

  std::optional<int> Fail(std::int16_t code, std::int16_t checkpoint) {
    return door.RunUntilEnd([&] { DoorError(s, code, checkpoint); });
  }
};

TEST_F(DoorErrorTest, ShowsBannerAndMessageOnTheLocalScreenOnly) {
  door.StartRemote();
  door.comm.TakeSent();
  s.screen.ConsoleWrite("caller's screen text");

  EXPECT_EQ(Fail(53, 30), tessaly::kExitFailure);

  // Top left of the "E": a lit dot in blinking bright white on red.
  EXPECT_EQ(door.ScreenCell(kBannerRow, kBannerColumn), (Cell{'#', 207}));
  EXPECT_EQ(door.ScreenRow(1), "");  // cleared
  EXPECT_EQ(door.ScreenRow(20), std::string(19, ' ') + "File not found  Aborting.......");
  EXPECT_EQ(door.ScreenCell(20, 20), (Cell{'F', MakeAttribute(12, 0, true)}));
  EXPECT_EQ(door.ScreenCell(20, 34), (Cell{' ', MakeAttribute(15, 0)}));
  EXPECT_EQ(door.ScreenCell(20, 36), (Cell{'A', MakeAttribute(15, 0)}));
  EXPECT_EQ(s.screen.Bells(), 1);
  EXPECT_EQ(door.comm.sent(), "");
}

TEST_F(DoorErrorTest, BannerSpellsErrorInBlockLetters) {
  Fail(5, 0);
  const std::string indent(19, ' ');
  EXPECT_EQ(door.ScreenRow(8), indent + "####### ######  ######   #####  ######     ##");
  EXPECT_EQ(door.ScreenRow(11), indent + "######  ######  ######  ##   ## ######     ##");
  EXPECT_EQ(door.ScreenRow(13), indent + "##      ##  ##  ##  ##  ##   ## ##  ##");
  EXPECT_EQ(door.ScreenRow(14), indent + "####### ##   ## ##   ##  #####  ##   ##    ##");
  EXPECT_EQ(door.ScreenRow(15), "");
  EXPECT_EQ(door.ScreenCell(14, 20 + 5 * 8 + 3), (Cell{'#', 207}));
}

TEST_F(DoorErrorTest, AppendsOneRecordPerErrorOldestFirst) {
  // Each record carries the time it is written: after the report's 2-second pause.
  Fail(53, 30);
  door.clock.Advance(60'000);
  Fail(27, 1140);
  EXPECT_EQ(door.files.FileBytes("TESSALY.ERR"),
            "Tessaly: ERROR #  53  in Line 30  ON 12-10-1996 AT 10:05:02\r\n"
            "Tessaly: ERROR #  27  in Line 1140  ON 12-10-1996 AT 10:06:04\r\n");
}

TEST_F(DoorErrorTest, WaitsTwoSecondsUnlessAKeyCutsItShort) {
  const Millis start = door.clock.Ticks();
  Fail(53, 30);
  EXPECT_EQ(door.clock.Ticks() - start, 2000);

  door.terminal.Press("x", door.clock.Ticks() + 300);
  const Millis second = door.clock.Ticks();
  Fail(53, 30);
  EXPECT_EQ(door.clock.Ticks() - second, 300);
}

TEST_F(DoorErrorTest, UnknownCodeShowsUndefinedError) {
  Fail(27, 0);
  EXPECT_EQ(door.ScreenRow(20), std::string(19, ' ') + "Undefined error  Aborting.......");
}

TEST(DoorErrorNotice, ASysopWithoutADrawnScreenGetsOnePlainLine) {
  TestDoor background(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
  background.RunUntilEnd([&] { DoorError(background.session, 53, 30); });
  EXPECT_THAT(background.terminal.notices(),
              ElementsAre("nexal: File not found (ERROR # 53 in Line 30)"));

  TestDoor watched;
  watched.RunUntilEnd([&] { DoorError(watched.session, 53, 30); });
  EXPECT_TRUE(watched.terminal.notices().empty());
}

// A write refused in the middle of a session names the file in full and the reason.
TEST(DoorErrorNotice, ARefusedWriteNamesTheFileAndTheReason) {
  TestDoor background(TestDoor::kDefaultStart, /*sysop_sees_screen=*/false);
  background.RunUntilEnd([&] {
    Trapped(background.session, Module::kCards,
            [&] { throw PlatformError(EACCES, "open", "card.dat"); });
  });
  const std::string named = "cannot open /door/card.dat: Permission denied";
  EXPECT_THAT(background.terminal.notices(),
              ElementsAre("nexal: " + named + " (ERROR # 70 in Line 0)"));
  EXPECT_EQ(background.ScreenRow(22), named);
  EXPECT_THAT(background.files.FileBytes("TESSALY.ERR").value_or(""),
              ::testing::StartsWith("Tessaly: ERROR #  70  in Line 0  ON 12-10-1996 AT "));
}

TEST_F(DoorErrorTest, AFailureWhileLoggingStillEndsTheProgram) {
  door.files.FailWritesWith(ENOSPC);
  EXPECT_EQ(Fail(53, 30), tessaly::kExitFailure);
}

TEST_F(DoorErrorTest, TrapReportsTheModulesLastCheckpoint) {
  s.trap.Pass(Module::kDropFiles, 30);
  s.trap.Pass(Module::kStartDoor, 11);
  auto end = door.RunUntilEnd([&] {
    Trapped(s, Module::kStartDoor, [&] {
      Trapped(s, Module::kDropFiles, [&] { throw PlatformError(ENOENT, "open", "DOOR.SYS"); });
    });
  });
  EXPECT_EQ(end, tessaly::kExitFailure);
  EXPECT_THAT(door.files.FileBytes("TESSALY.ERR").value_or(""),
              ::testing::HasSubstr("ERROR #  53  in Line 30  ON"));
}

// A lock wait a stop signal ended is no fault: the session ends as the signal asks.
TEST_F(DoorErrorTest, AWaitEndedByAStopSignalEndsTheSessionAsTheSignalAsks) {
  door.StartRemote();
  s.caller.DropFileType = kDoorSys;
  door.signals.Raise(StopSignal::kTerminate);
  auto end = door.RunUntilEnd([&] {
    Trapped(s, Module::kCards, [&] { throw StoppedWaiting(EINTR, "lock", "card.dat"); });
  });
  EXPECT_EQ(end, 0);
  EXPECT_FALSE(door.files.FileBytes("TESSALY.ERR").has_value());
  EXPECT_EQ(door.comm.closes(), 1);
}

TEST_F(DoorErrorTest, TrapLetsTheProgramsEndPassAndValuesThrough) {
  EXPECT_EQ(Trapped(s, Module::kCards, [] { return 7; }), 7);
  auto end = door.RunUntilEnd([&] { Trapped(s, Module::kCards, [] { throw ProgramEnd{0}; }); });
  EXPECT_EQ(end, 0);
  EXPECT_FALSE(door.files.FileBytes("TESSALY.ERR").has_value());
}

}  // namespace
}  // namespace tessaly
