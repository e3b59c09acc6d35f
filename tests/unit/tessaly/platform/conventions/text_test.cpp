/*
 * Checks the text conventions: case changes that touch only ASCII letters, trims of blanks but not
 * tabs, fixed-width fields cut or blank-padded, and field comparison that ignores trailing blanks
 * and, on request, case.
 */
#include "tessaly/platform/conventions/text.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(TextForms, CaseChangesTouchOnlyPlainLetters) {
  EXPECT_EQ(Upper("door.sys \x82t\xe9"), "DOOR.SYS \x82T\xe9");
  EXPECT_EQ(Lower("DOOR.SYS \x90"), "door.sys \x90");
}

TEST(TextForms, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight(" a  "), " a");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
}

TEST(FixedFields, CutAndBlankFilled) {
  EXPECT_EQ(FixedField("John", 10), "John      ");
  EXPECT_EQ(FixedField(std::string(35, 'x'), 30), std::string(30, 'x'));
  EXPECT_EQ(FixedField("", 3), "   ");
}

TEST(FixedFields, ComparedWithoutTrailingBlanks) {
  EXPECT_TRUE(SameField("John Smith   ", "John Smith"));
  EXPECT_FALSE(SameField("John Smith", "john smith"));
  EXPECT_TRUE(SameField("john smith  ", "JOHN SMITH", true));
  // Leading blanks still count. A third argument of true makes the comparison ignore case.
  EXPECT_FALSE(SameField(" John", "John"));
}

}  // namespace
}  // namespace tessaly
