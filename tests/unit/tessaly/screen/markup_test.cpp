// Colour strings and the markup language, as pure functions.

#include <gtest/gtest.h>

#include <string>

#include "tessaly/screen/display.hpp"

namespace tessaly {
namespace {

// Escape character that starts every colour sequence.
const std::string E = "\x1b";
// Reset sequence that closes every coloured span.
const std::string Z = E + "[0m";

TEST(AnsiColorTable, EveryForegroundAndBackground) {
  // Foreground index 0–7 uses intensity 0 and 8–15 intensity 1, with the same colour digits
  // repeated. Each foreground string is left open so a background string completes it.
  const char* fore[16] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
                          "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
                          "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  const char* back[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      const AnsiColorStrings c = AnsiColor(f, b);
      EXPECT_EQ(c.fore, E + fore[f]) << f;
      EXPECT_EQ(c.back, back[b]) << b;
    }
  }
  // Both joins the foreground and background strings: 11 on 1 gives intensity 1, colour 36,
  // background 44.
  EXPECT_EQ(AnsiColor(11, 1).Both(), E + "[1;36;44m");
}

TEST(AnsiColorTable, OutOfRangeFallsBackToWhiteOnBlack) {
  // A foreground outside 0–15 falls back to index 15, and a background outside 0–7 falls back to
  // index 0.
  for (int f : {16, -1, 255}) EXPECT_EQ(AnsiColor(f, 0).fore, E + "[1;37;") << f;
  for (int b : {8, -1, 15}) EXPECT_EQ(AnsiColor(1, b).back, "40m") << b;
}

TEST(AnsiColorTable, WithoutColourEveryPairIsWhiteOnBlack) {
  EXPECT_EQ(AnsiColor(4, 2, false).Both(), E + "[1;37;40m");
  EXPECT_EQ(AnsiColor(0, 0, false).Both(), E + "[1;37;40m");
}

TEST(AnsiColorBlink, DarkReplacesIntensityBrightKeepsBoldAndAddsBlink) {
  // A dark sequence has its intensity digit replaced by 5. A bright one is kept, and a copy with 5
  // is appended, so it stays bold and blinks.
  EXPECT_EQ(BlinkTreatment(E + "[0;36;44mx", 3), E + "[5;36;44mx");
  EXPECT_EQ(BlinkTreatment(E + "[1;36;44mx", 11), E + "[1;36;44m" + E + "[5;36;44mx");
}

struct MarkupCase {
  const char* name;
  std::string text;
  int fore, back;
  bool blink, literal;
  std::string coloured, visible;
};

// Runs each case in colour mode unless told otherwise. It compares the escape-laden output and the
// text a reader would see.
void Check(const std::vector<MarkupCase>& cases, bool color_mode = true) {
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkedText m = InterpretMarkup(c.text, c.fore, c.back, c.blink, c.literal, color_mode);
    EXPECT_EQ(m.coloured, c.coloured);
    EXPECT_EQ(m.visible, c.visible);
  }
}

TEST(MarkupSpans, PrefixesChooseDarkAndBlink) {
  // Base colour from fore 7 on back 1, which starts the output and follows each span.
  const std::string G = E + "[0;37;44m";  // the routine's own colour: 7 on 1
  // A star before the opening marker makes the span dark. A percent adds blink, and together, in
  // either order, they give a dark blinking span.
  Check({
      {"none", "a@b@c", 7, 1, false, false, G + "a" + Z + E + "[1;36;44mb" + Z + G + "c", "abc"},
      {"star", "a*@b@c", 7, 1, false, false, G + "a" + Z + E + "[0;36;44mb" + Z + G + "c", "abc"},
      {"percent", "a%@b@c", 7, 1, false, false,
       G + "a" + Z + E + "[1;36;44m" + E + "[5;36;44mb" + Z + G + "c", "abc"},
      {"percent star", "a%*@b@c", 7, 1, false, false, G + "a" + Z + E + "[5;36;44mb" + Z + G + "c",
       "abc"},
      {"star percent", "a*%@b@c", 7, 1, false, false, G + "a" + Z + E + "[5;36;44mb" + Z + G + "c",
       "abc"},
  });
}

TEST(MarkupSpans, EveryMarkerBrightAndDark) {
  // Span output is a reset, the marker's colour on the routine's background, the text, a reset,
  // and then the base colour again.
  const std::string G = E + "[0;37;40m";
  const struct {
    char marker;
    const char* bright;
    const char* dark;
  } markers[] = {{'~', "[1;34;", "[0;34;"}, {'`', "[1;32;", "[0;32;"}, {'@', "[1;36;", "[0;36;"},
                 {'^', "[1;31;", "[0;31;"}, {'|', "[1;35;", "[0;35;"}, {'{', "[1;33;", "[0;33;"},
                 {'}', "[1;37;", "[0;37;"}};
  for (const auto& m : markers) {
    SCOPED_TRACE(std::string(1, m.marker));
    const std::string pair = std::string(1, m.marker) + "x" + m.marker;
    MarkedText bright = InterpretMarkup(pair, 7, 0, false, false, true);
    EXPECT_EQ(bright.coloured, G + Z + E + m.bright + "40mx" + Z + G);
    EXPECT_EQ(bright.visible, "x");
    MarkedText dark = InterpretMarkup("*" + pair, 7, 0, false, false, true);
    EXPECT_EQ(dark.coloured, G + Z + E + m.dark + "40mx" + Z + G);
    EXPECT_EQ(dark.visible, "x");
  }
}

TEST(MarkupSpans, UnpairedEmptyNestedAndSeveral) {
  const std::string G = E + "[0;37;40m";
  const std::string C = E + "[1;36;40m";
  const std::string R = E + "[1;31;40m";
  const std::string Y = E + "[1;33;40m";
  // A marker with no partner is kept as plain text, and the search for a pair goes on after it. A
  // prefix not directly before a marker is also plain text.
  Check({
      {"single marker stays", "a@b", 7, 0, false, false, G + "a@b", "a@b"},
      {"empty span", "a@@b", 7, 0, false, false, G + "a" + Z + C + Z + G + "b", "ab"},
      {"only an empty span", "@@", 7, 0, false, false, G + Z + C + Z + G, ""},
      {"two spans", "@a@ ^b^", 7, 0, false, false,
       G + Z + C + "a" + Z + G + " " + Z + R + "b" + Z + G, "a b"},
      {"unpaired marker skipped, later pair found", "^a@b@", 7, 0, false, false,
       G + "^a" + Z + C + "b" + Z + G, "^ab"},
      // A span inside a span ends in the routine's colour, not the outer span's.
      {"nested", "@a{b{c@", 7, 0, false, false, G + Z + C + "a" + Z + Y + "b" + Z + G + "c" + Z + G,
       "abc"},
      {"prefix without marker stays", "100% @a@", 7, 0, false, false,
       G + "100% " + Z + C + "a" + Z + G, "100% a"},
  });
}

TEST(MarkupSpans, BlinkingTextBlinksAgainAfterTheSpan) {
  // Blinking base text uses the blink treatment for its colour: fore 12 keeps the bold sequence
  // and adds blink, and fore 4 has only the blink sequence.
  const std::string R = E + "[1;31;40m" + E + "[5;31;40m";
  Check(
      {{"bright", "x@y@z", 12, 0, true, false, R + "x" + Z + E + "[1;36;40my" + Z + R + "z", "xyz"},
       {"dark", "x@y@z", 4, 0, true, false,
        E + "[5;31;40mx" + Z + E + "[1;36;40my" + Z + E + "[5;31;40mz", "xyz"}});
}

TEST(MarkupSpans, LiteralNextLeavesPairsButStripsPrefixes) {
  // In literal mode the coloured text is the base colour plus the input unchanged. In the visible
  // text each opening marker and its prefix are gone, so "a*@b@" shows as "ab@".
  Check({{"literal", "a*@b@ %*^c^ %@d@", 7, 0, false, true, E + "[0;37;40ma*@b@ %*^c^ %@d@",
          "ab@ c^ d@"}});
}

TEST(MarkupSpans, WithoutColourEverySequenceIsWhiteOnBlack) {
  const std::string W = E + "[1;37;40m";
  // With colour off, the base and the span all use the white-on-black sequence, and the star
  // prefix has no effect.
  Check({{"no colour", "a*@b@", 2, 3, false, false, W + "a" + Z + W + "b" + Z + W, "ab"}}, false);
}

TEST(MarkupExamples, PromptsOfTheDoor) {
  const std::string Y = E + "[1;33;40m";
  const std::string C = E + "[1;36;40m";
  const std::string R = E + "[1;31;40m";
  const std::string W = E + "[1;37;40m";
  // Real prompts on base colour 14. Each span returns to that base, so the brackets around a key
  // stay in the prompt's colour.
  Check({
      {"key prompt", "[@P@]revious [@N@]ext [@D@]ownload or [^Q^]uit : ", 14, 0, false, false,
       Y + "[" + Z + C + "P" + Z + Y + "]revious [" + Z + C + "N" + Z + Y + "]ext [" + Z + C + "D" +
           Z + Y + "]ownload or [" + Z + R + "Q" + Z + Y + "]uit : ",
       "[P]revious [N]ext [D]ownload or [Q]uit : "},
      {"press enter", " Press (%}ENTER}) to Continue ", 14, 0, false, false,
       Y + " Press (" + Z + W + E + "[5;37;40mENTER" + Z + Y + ") to Continue ",
       " Press (ENTER) to Continue "},
      {"save", "Save: [^Y^/^N^] : ", 14, 0, false, false,
       Y + "Save: [" + Z + R + "Y" + Z + Y + "/" + Z + R + "N" + Z + Y + "] : ", "Save: [Y/N] : "},
  });
}

}  // namespace
}  // namespace tessaly
