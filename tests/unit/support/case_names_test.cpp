/*
 * Checks that CaseName turns each byte outside letters, digits and underscore into an underscore,
 * and turns an empty string into Empty.
 */
#include "support/case_names.hpp"

#include <gtest/gtest.h>

namespace tessaly::testing {
namespace {

TEST(CaseNames, OnlyLettersDigitsAndUnderscores) {
  EXPECT_EQ(CaseName("renegade/DOOR.SYS"), "renegade_DOOR_SYS");
  EXPECT_EQ(CaseName("-2.5"), "_2_5");
  EXPECT_EQ(CaseName("\x1b[1m\xc4"), "__1m_");
  EXPECT_EQ(CaseName(""), "Empty");
}

}  // namespace
}  // namespace tessaly::testing
