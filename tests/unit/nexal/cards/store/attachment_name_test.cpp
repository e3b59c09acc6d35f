/*
 * Tests the strict attachment name rules. AttachmentFileName accepts only eight ASCII digits, a
 * dot and CCC in any letter case, after trimming surrounding blanks. NewAttachmentName forms such
 * a name from the clock. ReserveAttachmentName starts from the given time and steps one second at
 * a time until a name is free. It creates that file empty at once, so a second reservation in the
 * same second gets the next name.
 */
#include "nexal/cards/store/attachment_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessaly/platform/doubles/memory_files.hpp"

namespace nexal {
namespace {

using namespace std::string_literals;

// Other files in the door's folder, such as card.dat, DOOR.SYS and door.cfg, are refused. So are
// digits outside ASCII, wrong extensions and paths, so a card can only name a file of the upload
// form.
TEST(AttachmentNames, OnlyNamesOfTheUploadFormCount) {
  const struct {
    std::string field;
    std::optional<std::string> name;
  } cases[] = {
      {"14050906.CCC", "14050906.CCC"},
      {"14050906.ccc", "14050906.ccc"},
      {"00000000.cCc", "00000000.cCc"},
      {"99999999.CCC", "99999999.CCC"},
      {"14050906.CCC    ", "14050906.CCC"},
      {"  14050906.CCC", "14050906.CCC"},
      {"1405.CCC    ", std::nullopt},
      {"1405090.CCC", std::nullopt},
      {"140509061.CCC", std::nullopt},
      {"1405090A.CCC", std::nullopt},
      {"14050906.CC", std::nullopt},
      {"14050906.CCCC", std::nullopt},
      {"14050906.CMP", std::nullopt},
      {"14050906CCCC", std::nullopt},
      {"14050906 CCC", std::nullopt},
      {"\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4.CCC", std::nullopt},
      {"README", std::nullopt},
      {"door.cfg", std::nullopt},
      {"TESSALY.ERR", std::nullopt},
      {"DOOR.SYS", std::nullopt},
      {"card.dat", std::nullopt},
      {"NONE        ", std::nullopt},
      {"none", std::nullopt},
      {"", std::nullopt},
      {"            ", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"../14050906.CCC", std::nullopt},
      {"sub/14050906.CCC", std::nullopt},
      {".profile", std::nullopt},
      {std::string(12, '\0'), std::nullopt},
      {"14050906\0CCC"s, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttachmentFileName(c.field), c.name) << '"' << c.field << '"';
  }
}

TEST(AttachmentNames, NewNameComesFromTheClock) {
  EXPECT_EQ(NewAttachmentName(tessaly::CivilTime{1995, 6, 21, 14, 5, 9, 0}), "14050906.CCC");
  EXPECT_EQ(NewAttachmentName(tessaly::CivilTime{2001, 12, 1, 0, 0, 0, 0}), "00000012.CCC");
}

// A name already there belongs to an earlier upload (the same time of day on
// another day of the month): the new one steps on a second at a time.
TEST(AttachmentNames, AnUploadNeverTakesANameThatIsThere) {
  // Each case reserves in a fresh in-memory file system that holds only the listed names.
  const struct {
    const char* case_name;
    tessaly::CivilTime now;
    std::vector<std::string> there;
    std::optional<std::string> name;
  } cases[] = {
      {"free", {1995, 6, 21, 14, 5, 9, 0}, {"14050905.CCC"}, "14050906.CCC"},
      {"taken", {1995, 6, 21, 14, 5, 9, 0}, {"14050906.CCC"}, "14051006.CCC"},
      {"taken in lower case", {1995, 6, 21, 14, 5, 9, 0}, {"14050906.ccc"}, "14051006.CCC"},
      {"a run taken",
       {1995, 6, 21, 14, 5, 58, 0},
       {"14055806.CCC", "14055906.CCC", "14060006.CCC"},
       "14060106.CCC"},
      {"over midnight into the next month",
       {1995, 6, 30, 23, 59, 59, 0},
       {"23595906.CCC"},
       "00000007.CCC"},
  };
  // The lower-case case shows a taken name is found whatever its letter case. In the last case
  // 23:59:59 on 30 June steps one second to 00:00:00 on 1 July, which gives 00000007.CCC.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_name);
    tessaly::MemoryFileSystem fs;
    for (const std::string& name : c.there) fs.SetFile(name, "earlier upload");
    // The reserved file must exist at once with no bytes, so that another node sees the name as
    // taken.
    EXPECT_EQ(ReserveAttachmentName(fs, c.now), c.name);
    // Claimed at once, empty until the transfer fills it.
    EXPECT_EQ(fs.FileBytes(*c.name), "");
  }
}

// Two nodes starting an upload in the same second: each has a name of its own.
TEST(AttachmentNames, TwoUploadsInTheSameSecondTakeTwoNames) {
  tessaly::MemoryFileSystem fs;
  const tessaly::CivilTime now{1995, 6, 21, 14, 5, 9, 0};
  EXPECT_EQ(ReserveAttachmentName(fs, now), "14050906.CCC");
  // The first call created 14050906.CCC, so the same time now steps on to 14:05:10.
  EXPECT_EQ(ReserveAttachmentName(fs, now), "14051006.CCC");
}

}  // namespace
}  // namespace nexal
