// NEXAL.LOG: its lines byte for byte, and appends that never cost the session.

#include "nexal/cards/store/call_log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "tessaly/platform/doubles/memory_files.hpp"

namespace nexal {
namespace {

// Every line built in these tests uses this one time, so the expected texts can spell out the
// stamp that opens each line.
constexpr tessaly::CivilTime kWhen{2026, 12, 13, 14, 5, 9, 0};

TEST(CallLogLines, ByteForByte) {
  const SessionSummary session{.node = 2,
                               .caller = "John Smith",
                               .line = "/dev/ttyS0 57600",
                               .minutes = 12,
                               .ended = "the caller left",
                               .entered = 1,
                               .deleted = 0,
                               .sent = 2,
                               .received = 1};
  // A line is the stamp, a record kind word, then name=value fields in a fixed order. Text values
  // are quoted and numbers are bare.
  EXPECT_EQ(SessionLogLine(kWhen, session),
            "12-13-2026 14:05:09 SESSION node=2 caller=\"John Smith\" line=\"/dev/ttyS0 57600\" "
            "minutes=12 ended=\"the caller left\" entered=1 deleted=0 sent=2 received=1");
  EXPECT_EQ(ImportLogLine(kWhen, {.files = 3, .imported = 5, .duplicates = 1, .bad = 0}),
            "12-13-2026 14:05:09 IMPORT files=3 imported=5 duplicates=1 bad=0");
  EXPECT_EQ(ImportFailedLogLine(kWhen, "inbound: no such file or folder"),
            "12-13-2026 14:05:09 IMPORT failed=\"inbound: no such file or folder\"");
}

// A name from a drop file can never break the line or its fields; a PC
// character set letter stays as it is.
TEST(CallLogLines, TextsStayInsideTheirField) {
  const struct {
    const char* name;
    const char* field;
  } cases[] = {
      {"Jo \"Ace\" Doe", "caller=\"Jo 'Ace' Doe\""},
      {"Evil\r\n12-13-2026 SESSION", "caller=\"Evil??12-13-2026 SESSION\""},
      {"Esc\x1b[2J\x7f", "caller=\"Esc?[2J?\""},
      {"J\x81rgen", "caller=\"J\x81rgen\""},
  };
  // Only caller is set, so each case checks that one field. A double quote becomes a single quote,
  // and each CR, LF, ESC or DEL byte becomes one question mark. A byte at or above 0x80 is kept.
  for (const auto& c : cases) {
    SessionSummary session;
    session.caller = c.name;
    EXPECT_THAT(SessionLogLine(kWhen, session), ::testing::HasSubstr(c.field)) << c.name;
  }
}

TEST(CallLogAppend, WholeLinesOneAfterAnotherAndAFullDiskLosesOnlyTheLine) {
  tessaly::MemoryFileSystem files;
  AppendToCallLog(files, "one");
  AppendToCallLog(files, "two");
  // Each append adds the text and then CR LF, so two appends give two lines in call order.
  EXPECT_EQ(files.FileBytes(kCallLogName), "one\r\ntwo\r\n");
  files.FailWritesWith(ENOSPC);
  // With writes failing for lack of space, the append must not throw and must not leave a partial
  // line. The file keeps exactly its two earlier lines.
  EXPECT_NO_THROW(AppendToCallLog(files, "three"));
  EXPECT_EQ(files.FileBytes(kCallLogName), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace nexal
