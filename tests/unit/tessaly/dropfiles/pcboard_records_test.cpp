// The PCBoard records as pure functions: bytes in, CallerInfo out, bytes back,
// with every byte a writer does not set going back exactly as read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"

namespace tessaly {
namespace {

// The writer's clock for the users-sys round trip; its hour and minute, 10:05, are what the writer
// puts at offset 134.
constexpr CivilTime kNow{1996, 12, 10, 10, 5, 0, 0};

// A record whose every byte is distinct from its neighbours, so a byte put
// back from the wrong place shows; fields are then laid over it.
class RecordBuilder {
 public:
  // The fill is (i * 37 + 11) & 0xFF: byte 0 is 11, byte 1 is 48, byte 2 is 85. Since 37 is odd,
  // the pattern takes all 256 values before it repeats, so a 400-byte record repeats only past
  // offset 255.
  explicit RecordBuilder(std::size_t length) : bytes_(length, '\0') {
    for (std::size_t i = 0; i < length; ++i) bytes_[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  }
  // Overwrites exactly text.size() bytes at `at` and pads nothing, so callers put blanks or NULs
  // inside the text to cover a whole field.
  RecordBuilder& Text(std::size_t at, std::string_view text) {
    bytes_.replace(at, text.size(), text);
    return *this;
  }
  // Low byte first: 785 becomes 0x11 then 0x03. A negative value keeps its two's-complement low 16
  // bits.
  RecordBuilder& Int16(std::size_t at, int v) {
    bytes_[at] = static_cast<char>(v & 0xFF);
    bytes_[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  // Four bytes, low byte first, in the same order as Int16.
  RecordBuilder& Int32(std::size_t at, std::int64_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // One byte, truncated to a char; values such as 110 and 24 go in unchanged.
  RecordBuilder& Byte(std::size_t at, int v) {
    bytes_[at] = static_cast<char>(v);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A 128-byte caller record with fields laid at fixed offsets. The bytes between the fields keep
// the builder's fill, so a round-trip test sees any byte the writer disturbs.
std::string PcbSys() {
  return RecordBuilder(128)
      .Text(0, "-1 0-1 0 ")    // display, printer, page bell, alarm, sysop next
      .Text(9, "-1Y ")         // error corrected, graphics, node chat
      .Text(13, "3840014400")  // port speed, connect speed
      .Int16(23, 17)
      .Text(25, "JOHN           ")
      .Text(40, "SECRET      ")
      .Int16(52, 785)
      .Int16(54, 12)
      .Text(56, "13:05")
      .Int16(61, 60)
      .Int16(63, 100)
      .Text(65, "A")
      .Text(80, ".SPA")
      .Text(84, "JOHN EXAMPLE             ")
      .Int16(109, 48)
      .Byte(111, 3)
      .Text(125, "2")
      .bytes();
}

// Two bytes, low byte first, as the records store a 16-bit field: 40 gives 0x28 0x00, and -3 &
// 0xFFFF gives 0xFD 0xFF.
std::string Int16Bytes(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Each flag is a two-character -1 or 0. SysopNext is empty because its byte is a blank. The
// download limit is kept in kilobytes, so 100 at offset 63 reads as 100 * 1024 = 102400.
// TimeAllowed comes from the 16-bit value at 109.
TEST(PcbSysRecord, FieldsOfTheCallerRecord) {
  CallerInfo c;
  ParsePcbSysRecord(PcbSys(), kPcboardSys, c);
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(c.PrinterOn, 0);
  EXPECT_EQ(c.PageBell, -1);
  EXPECT_EQ(c.CallerAlarm, 0);
  EXPECT_EQ(c.SysopNext, "");
  EXPECT_EQ(c.ErrorCorrecting, -1);
  EXPECT_EQ(c.GraphicsText, "Y");
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.PortRate, "38400");
  EXPECT_EQ(c.BaudRate, "14400");
  EXPECT_EQ(c.UserRecord, 17);
  EXPECT_EQ(c.UserFirstName, "JOHN");
  EXPECT_EQ(c.Password, "SECRET");
  EXPECT_EQ(c.LogonMinute, 785);
  EXPECT_EQ(c.MinutesUsed, 12);
  EXPECT_EQ(c.LogonTime, "13:05");
  EXPECT_EQ(c.TimeLimit, 60);
  EXPECT_EQ(c.DownloadLimit, 102400);
  EXPECT_EQ(c.Conference, "A");
  EXPECT_EQ(c.LanguageExt, ".SPA");
  EXPECT_EQ(c.UserName, "JOHN EXAMPLE");
  EXPECT_EQ(c.TimeAllowed, 48);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.ComPort, 2);
}

// Only the two bytes at offset 109 may differ. The writer puts TimeLeft in the same place
// TimeAllowed was read from, and every other byte, fill included, goes back as read.
TEST(PcbSysRecord, RoundTripChangesOnlyTheTimeLeft) {
  CallerInfo c;
  ParsePcbSysRecord(PcbSys(), kPcboardSys, c);
  c.TimeLeft = 40;
  std::string expected = PcbSys();
  expected.replace(109, 2, Int16Bytes(40));
  EXPECT_EQ(PcbSysRecordImage(c, kPcboardSys), expected);
}

// The flags go back in the same two-character form, so LocalDisplay 0 and PrinterOn -1 give "
// 0-1". A negative TimeLeft is stored in two's complement, and the download limit at 63 keeps its
// stored 100.
TEST(PcbSysRecord, SysopTogglesAndTimeGoBack) {
  CallerInfo c;
  ParsePcbSysRecord(PcbSys(), kPcboardSys, c);
  c.LocalDisplay = 0;
  c.PrinterOn = -1;
  c.SysopNext = "X";
  c.MinutesUsed = 20;
  c.TimeLeft = -3;
  const std::string image = PcbSysRecordImage(c, kPcboardSys);
  EXPECT_EQ(image.substr(0, 9), " 0-1-1 0X");
  EXPECT_EQ(image.substr(54, 2), Int16Bytes(20));
  EXPECT_EQ(image.substr(109, 2), Int16Bytes(-3 & 0xFFFF));
  EXPECT_EQ(image.substr(63, 2), Int16Bytes(100));
}

TEST(PcbSysRecord, UsersSysEntryLeavesTheType1FieldsAlone) {
  CallerInfo c;
  ParsePcbSysRecord(PcbSys(), kUsersSys, c);
  EXPECT_EQ(c.Password, "");
  EXPECT_EQ(c.MinutesUsed, 0);
  EXPECT_EQ(c.LanguageExt, "");
  EXPECT_EQ(c.UserName, "");
  EXPECT_EQ(c.UserFirstName, "JOHN");
  // MinutesUsed and TimeLeft are set to what the bytes already hold, 12 and 48, so the image
  // equals the input whether or not this entry writes them back.
  c.MinutesUsed = 12;
  c.TimeLeft = 48;
  c.LanguageExt = "XX";  // not read for this entry: the bytes go back as read
  EXPECT_EQ(PcbSysRecordImage(c, kUsersSys), PcbSys());
}

// The speed is upper-cased and its blanks trimmed, so a field of five blanks gives an empty rate.
TEST(PcbSysRecord, LocalSpeedIsUpperCased) {
  CallerInfo c;
  ParsePcbSysRecord(RecordBuilder(128).Text(18, "local").bytes(), kPcboardSys, c);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  ParsePcbSysRecord(RecordBuilder(128).Text(18, "     ").bytes(), kPcboardSys, c);
  EXPECT_EQ(c.BaudRate, "");
}

// Input shorter than 128 bytes is fitted to 128 in c.PcbSysRecord, and the image is 128 bytes too.
// The two bytes that were given still parse as LocalDisplay.
TEST(PcbSysRecord, ShortBytesAreFittedNotOverrun) {
  CallerInfo c;
  ParsePcbSysRecord("-1", kPcboardSys, c);
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(c.PcbSysRecord.size(), 128u);
  EXPECT_EQ(PcbSysRecordImage(c, kPcboardSys).size(), 128u);
}

// Index 28 is the 29th line. With 119 lines it is returned as is; with 118 the call throws
// DoorFailure with code 62.
TEST(PcboardDat, LineTwentyNineNamesTheUsersFile) {
  std::vector<std::string> lines(119, "x");
  lines[28] = "/bbs/pcb/main/USERS";
  EXPECT_EQ(UsersFileFromPcboardDat(lines), "/bbs/pcb/main/USERS");
  lines.resize(118);
  try {
    UsersFileFromPcboardDat(lines);
    ADD_FAILURE();
  } catch (const DoorFailure& e) {
    EXPECT_EQ(e.code(), 62);
  }
}

// Turning yymmdd into mm-dd-yy trims blanks first. An empty date gives "--", which converts back
// to itself, while an empty display date stays empty.
TEST(PcbDates, YymmddBothWays) {
  EXPECT_EQ(DateFromYymmdd("940611"), "06-11-94");
  EXPECT_EQ(DateFromYymmdd(" 940611 "), "06-11-94");
  EXPECT_EQ(YymmddFromDate("06-11-94"), "940611");
  EXPECT_EQ(DateFromYymmdd(""), "--");
  EXPECT_EQ(YymmddFromDate("--"), "--");
  EXPECT_EQ(YymmddFromDate(""), "");
}

// A 400-byte user record. Its dates are stored as yymmdd text, and expert mode and protocol are
// two adjacent letters at 98.
std::string PcbUser() {
  return RecordBuilder(400)
      .Text(25, "SPRINGFIELD, IL         ")
      .Text(61, "217-555-0100 ")
      .Text(74, "217-555-0199 ")
      .Text(87, "940611")
      .Text(98, "NZ")
      .Text(101, "940601")
      .Byte(107, 110)
      .Int16(108, 1234)
      .Byte(110, 24)
      .Int16(111, 56)
      .Int16(113, 78)
      .Text(123, "A FINE CALLER                 ")
      .Text(185, "950611")
      .bytes();
}

// Only the last-call date is turned into mm-dd-yy; the scan and expiry dates come through as raw
// yymmdd. With no field changed, the image equals the input byte for byte.
TEST(PcbUserRecord, FieldsAndAByteForByteRoundTrip) {
  CallerInfo c;
  ParsePcbUserRecord(PcbUser(), kPcboardSys, c);
  EXPECT_EQ(c.City, "SPRINGFIELD, IL");
  EXPECT_EQ(c.DataPhone, "217-555-0100");
  EXPECT_EQ(c.HomePhone, "217-555-0199");
  EXPECT_EQ(c.LastCallDate, "06-11-94");
  EXPECT_EQ(c.ExpertMode, "N");
  EXPECT_EQ(c.Protocol, "Z");
  EXPECT_EQ(c.LastScanDate, "940601");
  EXPECT_EQ(c.SecurityLevel, 110);
  EXPECT_EQ(c.TimesOn, 1234);
  EXPECT_EQ(c.PageLength, 24);
  EXPECT_EQ(c.Uploads, 56);
  EXPECT_EQ(c.Downloads, 78);
  EXPECT_EQ(c.ExpirationDate, "950611");
  EXPECT_EQ(PcbUserRecordImage(c), PcbUser());

  c.SecurityLevel = 111;  // the sysop's key
  // The level is a single byte at 107, so that byte is the only one to change.
  std::string expected = PcbUser();
  expected[107] = static_cast<char>(111);
  EXPECT_EQ(PcbUserRecordImage(c), expected);
}

TEST(PcbUserRecord, UsersSysEntryTakesOnlyTheDates) {
  CallerInfo c;
  ParsePcbUserRecord(PcbUser(), kUsersSys, c);
  EXPECT_EQ(c.LastCallDate, "06-11-94");
  EXPECT_EQ(c.LastScanDate, "940601");
  EXPECT_EQ(c.ExpirationDate, "950611");
  EXPECT_EQ(c.City, "");
  EXPECT_EQ(c.SecurityLevel, 0);
}

// The writer throws DoorFailure with code 5 for a level or page length above 255 or below 0,
// instead of cutting either to a byte.
TEST(PcbUserRecord, LevelOrPageLengthOutsideAByteStopsTheWriter) {
  for (const auto& [level, page] :
       std::vector<std::pair<int, int>>{{256, 24}, {-1, 24}, {10, 300}, {10, -2}}) {
    CallerInfo c;
    ParsePcbUserRecord(PcbUser(), kPcboardSys, c);
    c.SecurityLevel = level;
    c.PageLength = static_cast<std::int16_t>(page);
    try {
      PcbUserRecordImage(c);
      ADD_FAILURE() << level << " " << page;
    } catch (const DoorFailure& e) {
      EXPECT_EQ(e.code(), 5);
    }
  }
}

// Versions from 1500 up get 285 bytes and the rest 258. The 27 extra bytes are an alias flag at
// 258 and a 26-byte alias at 259. Texts here are NUL-padded, and byte 39 starts at 0 so that a
// writer setting it shows.
std::string UsersSys(int version) {
  RecordBuilder b(version < 1500 ? 258 : 285);
  b.Int16(0, version)
      .Byte(39, 0)
      .Text(40, std::string("JOHN DOE") + std::string(18, '\0'))
      .Text(66, "SPRINGFIELD, IL          ")
      .Text(91, std::string("SECRET") + std::string(7, '\0'))
      .Text(104, "217-555-0100  ")
      .Text(118, "217-555-0199  ")
      .Text(134, "09:00 ")
      .Byte(140, 1)
      .Text(141, "Z")
      .Int16(145, 110)
      .Int16(147, 1234)
      .Byte(149, 24)
      .Int16(150, 56)
      .Int16(152, 78)
      .Int32(154, 123456)
      .Text(158, "A FINE CALLER                  ")
      .Int16(220, 25)
      .Int16(222, 99)
      .Int16(226, 4)
      .Int32(228, 7654321)
      .Int32(232, 1234567)
      .Byte(236, 0)
      .Int32(250, 321)
      .Int32(254, 12);
  if (version >= 1500) b.Text(258, "1").Text(259, std::string("JD") + std::string(24, '\0'));
  return b.bytes();
}

// The split falls at 1500 exactly, and a negative version gets the shorter length.
TEST(UsersSysRecord, VersionChoosesTheLength) {
  EXPECT_EQ(UsersSysRecordLength(1450), 258u);
  EXPECT_EQ(UsersSysRecordLength(1499), 258u);
  EXPECT_EQ(UsersSysRecordLength(1500), 285u);
  EXPECT_EQ(UsersSysRecordLength(-1), 258u);
}

// Byte 140 set to 1 reads as expert mode "Y", and NUL padding is dropped from the texts. An alias
// flag of '0' at 258 leaves UserAlias empty even though the alias bytes still hold two letters.
TEST(UsersSysRecord, FieldsWithNulPaddedTexts) {
  CallerInfo c;
  ParseUsersSysRecord(UsersSys(1500), c);
  EXPECT_EQ(c.UserName, "JOHN DOE");
  EXPECT_EQ(c.City, "SPRINGFIELD, IL");
  EXPECT_EQ(c.Password, "SECRET");
  EXPECT_EQ(c.DataPhone, "217-555-0100");
  EXPECT_EQ(c.ExpertMode, "Y");
  EXPECT_EQ(c.Protocol, "Z");
  EXPECT_EQ(c.SecurityLevel, 110);
  EXPECT_EQ(c.TimesOn, 1234);
  EXPECT_EQ(c.PageLength, 24);
  EXPECT_EQ(c.DownloadBytesToday, 123456);
  EXPECT_EQ(c.UserComment, "A FINE CALLER");
  EXPECT_EQ(c.ElapsedTimeOn, 25);
  EXPECT_EQ(c.LastConference, 4);
  EXPECT_EQ(c.TotalDownloadBytes, 7654321);
  EXPECT_EQ(c.MessagesLeft, 12);
  EXPECT_EQ(c.UserAlias, "JD");

  std::string no_alias = UsersSys(1500);
  no_alias[258] = '0';
  ParseUsersSysRecord(no_alias, c);
  EXPECT_EQ(c.UserAlias, "");
}

// One round-trip case: the record version, and the sysop's minute adjustment handed to the writer.
struct UsersSysCase {
  int version;
  std::int16_t time_adjust;
};

// Lets gtest show a failing case by its two values.
void PrintTo(const UsersSysCase& t, std::ostream* os) {
  *os << "version " << t.version << ", time adjusted " << t.time_adjust;
}

class UsersSysRoundTrip : public ::testing::TestWithParam<UsersSysCase> {};

// Back at the end: the marker byte, the clock, the elapsed minutes grown by the
// sysop's adjustment, the expiry day number; the rest as read (an alias blank-filled).
TEST_P(UsersSysRoundTrip, ChangesOnlyWhatTheWriterSets) {
  const UsersSysCase& t = GetParam();
  CallerInfo c;
  ParseUsersSysRecord(UsersSys(t.version), c);
  c.ExpirationDate = "950611";
  std::string expected = UsersSys(t.version);
  // The writer sets the marker byte to 1 and writes the hour and minute of kNow.
  expected[39] = 1;
  expected.replace(134, 6, "10:05 ");
  // The 16-bit field holds what it can, never wrapped round.
  expected.replace(220, 2, Int16Bytes(std::clamp(25 + t.time_adjust, INT16_MIN, INT16_MAX)));
  // 34860 is the day number of the expiry 950611: 95 * 365.25 = 34698.75 gives 34698, plus 151 for
  // the months before June, plus 11.
  expected.replace(222, 2, Int16Bytes(34860));
  // The alias is written blank-filled, so its 24 NULs come back as blanks.
  if (t.version >= 1500) expected.replace(259, 26, "JD" + std::string(24, ' '));
  EXPECT_EQ(UsersSysRecordImage(c, WriterContext{.now = kNow, .TimeAdjust = t.time_adjust}),
            expected);
}

// Names come out as Version1450_Adjust10 or Version1500_AdjustMinus5, because gtest names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Versions, UsersSysRoundTrip,
                         ::testing::Values(UsersSysCase{1450, 0}, UsersSysCase{1500, 0},
                                           UsersSysCase{1450, 10}, UsersSysCase{1500, -5},
                                           UsersSysCase{1450, 32767}, UsersSysCase{1500, -32768}),
                         [](const ::testing::TestParamInfo<UsersSysCase>& info) {
                           const int adjust = info.param.time_adjust;
                           return "Version" + std::to_string(info.param.version) + "_Adjust" +
                                  (adjust < 0 ? "Minus" : "") + std::to_string(std::abs(adjust));
                         });

// Whole years since 1900 times 365.25 with the fraction dropped, plus the days of the months
// before, plus the day: 94 * 365.25 = 34333.5 gives 34333, plus 151, plus 11, is 34495.
TEST(PcbDayNumber, WholeYearsOfQuarterDaysPlusTheMonth) {
  EXPECT_EQ(DayNumber(1994, 6, 11), 34495);
  EXPECT_EQ(DayNumber(1995, 6, 11), 34860);
  EXPECT_EQ(DayNumber(1900, 1, 1), 1);
  EXPECT_EQ(DayNumber(2000, 3, 1), 36525 + 59 + 1);
  EXPECT_EQ(DayNumber(1996, 2, 29), 35064 + 31 + 29);  // no leap-day correction
  EXPECT_EQ(DayNumber(1994, 13, 1), 34334);            // no such month: nothing added
  EXPECT_EQ(DayNumber(1900, 0, 0), 0);
}

}  // namespace
}  // namespace tessaly
