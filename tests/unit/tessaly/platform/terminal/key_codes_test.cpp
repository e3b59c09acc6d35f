/*
 * Checks the key helpers against fixed tables: each terminal key's PC string and numeric code,
 * codes for plain bytes and extended keys, and the Alt-letter scan code for either case.
 */
#include "tessaly/platform/terminal/key_codes.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::string_literals;

// In each expected value the code is the second byte times 256, e.g. "\0H" with 'H' = 72 gives
// 18432; Backspace and Enter are one byte and give that byte.
TEST(KeyCodes, TerminalKeysGivePcStringsAndCodes) {
  struct Case {
    TerminalKey key;
    std::string pc;
    std::int32_t code;
  };
  for (const Case& c : {
           Case{TerminalKey::kUp, "\0H"s, 18432},     Case{TerminalKey::kDown, "\0P"s, 20480},
           Case{TerminalKey::kLeft, "\0K"s, 19200},   Case{TerminalKey::kRight, "\0M"s, 19712},
           Case{TerminalKey::kHome, "\0G"s, 18176},   Case{TerminalKey::kEnd, "\0O"s, 20224},
           Case{TerminalKey::kPageUp, "\0I"s, 18688}, Case{TerminalKey::kPageDown, "\0Q"s, 20736},
           Case{TerminalKey::kInsert, "\0R"s, 20992}, Case{TerminalKey::kDelete, "\0S"s, 21248},
           Case{TerminalKey::kF1, "\0;"s, 15104},     Case{TerminalKey::kF2, "\0<"s, 15360},
           Case{TerminalKey::kF3, "\0="s, 15616},     Case{TerminalKey::kF4, "\0>"s, 15872},
           Case{TerminalKey::kF5, "\0?"s, 16128},     Case{TerminalKey::kF6, "\0@"s, 16384},
           Case{TerminalKey::kF7, "\0A"s, 16640},     Case{TerminalKey::kF8, "\0B"s, 16896},
           Case{TerminalKey::kF9, "\0C"s, 17152},     Case{TerminalKey::kF10, "\0D"s, 17408},
           Case{TerminalKey::kBackspace, "\b"s, 8},   Case{TerminalKey::kEnter, "\r"s, 13},
       }) {
    EXPECT_EQ(PcKeyFor(c.key), c.pc) << static_cast<int>(c.key);
    EXPECT_EQ(KeyCodeOf(c.pc), c.code) << static_cast<int>(c.key);
  }
}

TEST(KeyCodes, KeyCodeOfPlainKeys) {
  // An empty string gives 0 rather than failing.
  EXPECT_EQ(KeyCodeOf(""), 0);
  EXPECT_EQ(KeyCodeOf("A"), 65);
  EXPECT_EQ(KeyCodeOf("\x1b"), 27);
  EXPECT_EQ(KeyCodeOf("\xFF"), 255);             // a byte, never a negative char
  // ExtendedKey(45) follows the table's pattern: 45 * 256 = 11520.
  EXPECT_EQ(KeyCodeOf(ExtendedKey(45)), 11520);  // Alt-X
  EXPECT_EQ(KeyCodeOf(ExtendedKey(49)), 12544);  // Alt-N
}

TEST(KeyCodes, AltLetterScanCodesEitherCase) {
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char upper = letters[i];
    // Adding 'a' - 'A' forms the lower-case letter, so every scan code is checked in both cases.
    const char lower = static_cast<char>(upper - 'A' + 'a');
    EXPECT_EQ(AltLetterScanCode(upper), scans[i]) << upper;
    EXPECT_EQ(AltLetterScanCode(lower), scans[i]) << lower;
  }
  // '@', '[', '`' and '{' sit just outside 'A'..'Z' and 'a'..'z', so they test the range edges.
  for (char other : {'0', '9', '@', '[', '`', '{', ' ', '\0'}) {
    EXPECT_FALSE(AltLetterScanCode(other).has_value()) << int{other};
  }
}

}  // namespace
}  // namespace tessaly
