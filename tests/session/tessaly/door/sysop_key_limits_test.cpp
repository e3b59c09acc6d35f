// The sysop's time and level keys stop where the drop file can no longer
// carry the value back to the BBS.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/test_door.hpp"
#include "tessaly/door/sysop_keys.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

// These values are passed to ApplySysopKey as they stand; the Up and Down pair moves the time
// adjustment, and Left and Right move the security level.
constexpr std::int32_t kUp = 18432, kDown = 20480, kLeft = 19200, kRight = 19712;
constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt32 = std::numeric_limits<std::int32_t>::min();

// allowed and adjust seed the caller and session, keys are applied in order, and the last two
// fields are expected after ComputeTimeLeft.
struct TimeCase {
  const char* name;
  std::int16_t allowed;
  std::int16_t adjust;
  std::vector<std::int32_t> keys;
  std::int16_t adjust_after;
  std::int16_t left_after;
};

// One press of Up lowers the adjustment by 5, giving 5 minutes. At 32762 allowed, the first press
// reaches 32767 and the second adds nothing, so the adjustment stays at -5.
const TimeCase kTimeCases[] = {
    {"UpStopsAtTheMostADropFileHolds", 32762, 0, {kUp, kUp}, -5, 32767},
    {"UpAtTheTopAddsNothing", 32767, 0, {kUp}, 0, 32767},
    {"UpWellBelowTheTopGivesFive", 10, 0, {kUp, kUp}, -10, 20},
    {"DownNeverWrapsTheAdjustment", 60, 32765, {kDown}, 32767, 0},
    {"WideSumAboveTheTopIsClamped", 32767, -32768, {}, -32768, 32767},
    {"NegativeAllowanceLeavesNothing", -5, 0, {}, 0, 0},
};

class SysopTimeKeyTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SysopTimeKeyTest, TimeLeftStaysWithin0To32767) {
  const TimeCase& c = GetParam();
  TestDoor door;
  Session& s = door.session;
  door.StartLocal();
  s.caller.TimeAllowed = c.allowed;
  s.time.TimeAdjust = c.adjust;
  // The door clock starts at the current minute, so TimeLeft follows from allowance and adjustment
  // alone, e.g. 10 - (-10) = 20.
  s.time.DoorStartMinute = MinuteToday(s);
  for (std::int32_t key : c.keys) ApplySysopKey(s, key);
  ComputeTimeLeft(s);
  // 32765 plus Down must stop at 32767 rather than wrap negative in the 16-bit field.
  EXPECT_EQ(s.time.TimeAdjust, c.adjust_after);
  EXPECT_EQ(s.caller.TimeLeft, c.left_after);
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopTimeKeyTest, ::testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
  const char* name;
  std::int16_t drop_file_type;
  std::int32_t level;
  std::int32_t key;
  std::int32_t level_after;
};

// PCBoard and USERS.SYS cases are held to 0..255, while DOOR.SYS and DORINFO go only as far as a
// 32-bit signed level.
const LevelCase kLevelCases[] = {
    {"PcboardStopsAt255", kPcboardSys, 255, kRight, 255},
    {"PcboardStopsAt0", kPcboardSys, 0, kLeft, 0},
    {"UsersSysStopsAt255", kUsersSys, 255, kRight, 255},
    {"PcboardBelowTheTopRises", kPcboardSys, 254, kRight, 255},
    {"DoorSysGoesPast255", kDoorSys, 255, kRight, 256},
    {"DoorSysStopsAtTheTopOf32Bits", kDoorSys, kMaxInt32, kRight, kMaxInt32},
    {"DorInfoStopsAtTheBottomOf32Bits", kDorInfoDef, kMinInt32, kLeft, kMinInt32},
};

class SysopLevelKeyTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SysopLevelKeyTest, LevelStaysWhatTheDropFileCanStore) {
  const LevelCase& c = GetParam();
  TestDoor door;
  Session& s = door.session;
  door.StartLocal();
  s.caller.DropFileType = c.drop_file_type;
  s.caller.SecurityLevel = c.level;
  // One key per case, so each row checks a single step at the boundary.
  ApplySysopKey(s, c.key);
  EXPECT_EQ(s.caller.SecurityLevel, c.level_after);
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopLevelKeyTest, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly
