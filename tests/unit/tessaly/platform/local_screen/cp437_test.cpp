/*
 * Checks the code page 437 conversions: single bytes to Unicode glyphs, byte strings to UTF-8 with
 * one glyph per byte, a sysop variant that shows control bytes as '?', a reverse lookup that
 * answers only for bytes from 0x80 up, and UTF-8 encoding of one code point.
 */
#include "tessaly/platform/local_screen/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace tessaly {
namespace {

// The samples cover the control range, which maps to glyphs rather than controls, plain ASCII, DEL
// and the upper half.
TEST(Cp437Table, Entries) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  for (const Case& c :
       {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x07, U'•'}, Case{0x0D, U'♪'}, Case{0x18, U'↑'},
        Case{0x1B, U'←'}, Case{0x1F, U'▼'}, Case{'A', U'A'}, Case{0x7F, U'⌂'}, Case{0x80, U'Ç'},
        Case{0x9E, U'₧'}, Case{0xB0, U'░'}, Case{0xC4, U'─'}, Case{0xC9, U'╔'}, Case{0xDB, U'█'},
        Case{0xE1, U'ß'}, Case{0xE6, U'µ'}, Case{0xFE, U'■'}, Case{0xFF, U'\u00A0'}}) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

TEST(Cp437Utf8, EncodesEveryByteAsOneGlyph) {
  EXPECT_EQ(Cp437ToUtf8(""), "");
  // 1, 2 and 3 byte UTF-8 forms, and NUL as a blank.
  EXPECT_EQ(Cp437ToUtf8(std::string_view("A\x80\xC4\x00", 4)), "A\xC3\x87\xE2\x94\x80 ");
  EXPECT_EQ(Cp437ToUtf8("\x01\xDB"), "\xE2\x98\xBA\xE2\x96\x88");
}

// The control bytes tested, NUL through CR plus ESC and DEL, each become '?', so the text carries
// no control byte. The "\x9b" literal is split so that "2J" is not read into the hex escape.
TEST(Cp437SysopText, ThePcsCharactersAsUtf8AndNoControlByte) {
  struct Case {
    std::string_view cp437;
    std::string_view shown;
  };
  for (const Case& c : {Case{"Ann Caller", "Ann Caller"}, Case{"M\x81ller", "M\xC3\xBCller"},
                        Case{"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
                        Case{"a\x1b[31mb", "a?[31mb"}, Case{std::string_view("\0\x01\a\t\r\n\x7f", 7), "???????"},
                        Case{"\x9b" "2J", "\xC2\xA2" "2J"}, Case{"", ""}}) {
    EXPECT_EQ(Cp437ToSysopText(c.cp437), c.shown) << c.cp437;
  }
}

// Only upper-half glyphs give their byte; A, ☺ and ⌂ come from bytes below 0x80 and give 0.
TEST(Cp437Reverse, FindsTheByteAboveAscii) {
  struct Case {
    char32_t glyph;
    std::uint8_t byte;
  };
  // 0 for what has no byte there: ASCII, the control codes' glyphs, the rest of Unicode.
  for (const Case& c : {Case{U'é', 0x82}, Case{U'Ç', 0x80}, Case{U'╔', 0xC9}, Case{U'█', 0xDB},
                        Case{U'\u00A0', 0xFF}, Case{U'ß', 0xE1}, Case{U'A', 0}, Case{U'☺', 0},
                        Case{U'⌂', 0}, Case{U'€', 0}, Case{U'😀', 0}}) {
    EXPECT_EQ(UnicodeToCp437Upper(c.glyph), c.byte) << "U+" << std::hex << std::uint32_t{c.glyph};
  }
}

// A code point above U+FFFF takes the four-byte form, which no single code page byte reaches.
TEST(Cp437Utf8, EncodesFourByteCharacters) {
  std::string out;
  AppendUtf8(out, U'😀');
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tessaly
