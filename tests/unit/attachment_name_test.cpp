/*
 * Checks the attachment name rules. AttachmentFileName trims blanks, then accepts a plain name of
 * at most 12 characters. It refuses the NONE marker in any case, empty or blank fields, path
 * parts, leading dots, inner spaces, NUL and escape bytes. NewAttachmentName builds a name from
 * the clock.
 */
#include "cards/attachment_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nexal {
namespace {

using namespace std::string_literals;

// The 12- and 13-character cases pin the length limit exactly at 12.
TEST(AttachmentNames, OnlyPlainNamesInTheDoorsFolderCount) {
  const struct {
    std::string field;
    std::optional<std::string> name;
  } cases[] = {
      {"14050906.CCC", "14050906.CCC"},
      {"1405.CCC    ", "1405.CCC"},
      {"  x  ", "x"},
      {"README", "README"},
      {"NONE        ", std::nullopt},
      {"none", std::nullopt},
      {"", std::nullopt},
      {"            ", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"../x", std::nullopt},
      {"..", std::nullopt},
      {".profile", std::nullopt},
      {"sub/file", std::nullopt},
      {"C:\\AUTOEXEC", std::nullopt},
      {"a b", std::nullopt},
      {"1234567890123", std::nullopt},  // 13 characters
      {"123456789012", "123456789012"},
      {std::string(12, '\0'), std::nullopt},
      {"ab\0cd"s, std::nullopt},
      {"ab\x1B[2J", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttachmentFileName(c.field), c.name) << '"' << c.field << '"';
  }
}

TEST(AttachmentNames, NewNameComesFromTheClock) {
  // The name is hour, minute, second and month, two digits each: 14:05:09 in June gives
  // 14050906.CCC.
  EXPECT_EQ(NewAttachmentName(tessaly::CivilTime{1995, 6, 21, 14, 5, 9, 0}), "14050906.CCC");
  EXPECT_EQ(NewAttachmentName(tessaly::CivilTime{2001, 12, 1, 0, 0, 0, 0}), "00000012.CCC");
}

}  // namespace
}  // namespace nexal
