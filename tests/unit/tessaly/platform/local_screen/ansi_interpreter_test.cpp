// Byte scripts through the console: bytes in, cells and cursor out.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/case_names.hpp"
#include "tessaly/platform/local_screen/ansi_parser.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"

namespace tessaly {
namespace {

using namespace std::string_literals;

// The ESC byte that opens every sequence the scripts below send.
const std::string kEsc = "\x1b";

// RowText returns a full row of kScreenColumns bytes, so an expected text written without its
// trailing blanks is widened with spaces to match; a text longer than a row would be cut to row
// width.
std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// One cell to check exactly, at a 1-based row and column, with the byte it must hold and the
// attribute it must carry, which RowText alone cannot show.
struct CellCheck {
  int row;
  int column;
  std::uint8_t ch;
  std::uint8_t attr;
};

// A script written in one ConsoleWrite call to a fresh ScreenModel, then checked as row texts, as
// single cells, and as the final 1-based cursor position.
struct ConsoleCase {
  const char* name;
  std::string input;
  int first_row;                  // the rows below are the text of rows first_row, first_row+1 ...
  std::vector<std::string> rows;  // trailing blanks left out
  // Checked after the rows, and may name cells outside the rows listed.
  std::vector<CellCheck> cells;
  int cursor_row;
  int cursor_column;
};

// Makes a sequence far longer than the 64 bytes the SixtyFour and SixtyFive cases mark as the
// limit.
const std::string kTwoHundredDigits(200, '5');
// Builds ESC, '[', 79 copies of "1;" and "1H", 162 bytes in all, so the sequence is also far past
// the 64-byte limit.
std::string EightyParams() {
  std::string params;
  for (int i = 0; i < 79; ++i) params += "1;";
  return kEsc + "[" + params + "1H";
}

// All cases share one frame: rows and columns count from 1, the screen is 25 by 80, untouched
// cells are blanks in attribute 0x07, and the cursor is clamped to the screen. Moves and clears
// never scroll; printing into column 80 moves the cursor to the next row at once, and only that or
// a line feed on row 25 scrolls. Column80AtBottomScrolls puts Z at 25,80, the screen scrolls one
// row, so Z is found at 24,80 and the cursor at 25,1. ESC, '[', 60 zeros, '5' and 'H' make 64
// bytes and apply; one more zero is dropped.
const ConsoleCase kConsoleCases[] = {
    {"PlainText", "Hello", 1, {"Hello", ""}, {{1, 1, 'H', 0x07}}, 1, 6},
    {"PositionH", kEsc + "[5;10HX", 5, {"         X"}, {{5, 10, 'X', 0x07}}, 5, 11},
    {"PositionF", kEsc + "[3;4fY", 3, {"   Y"}, {}, 3, 5},
    {"PositionDefaults", kEsc + "[5;5H" + kEsc + "[H", 1, {}, {}, 1, 1},
    {"PositionZeroIsOne", kEsc + "[0;0H", 1, {}, {}, 1, 1},
    {"PositionRowOnly", kEsc + "[7H", 1, {}, {}, 7, 1},
    {"PositionColumnOnly", kEsc + "[;7H", 1, {}, {}, 1, 7},
    {"PositionClamped", kEsc + "[30;90H", 1, {}, {}, 25, 80},
    {"HugeParameterCapped", kEsc + "[99999999999H", 1, {}, {}, 25, 1},
    {"CursorUp", kEsc + "[10;10H" + kEsc + "[2A", 1, {}, {}, 8, 10},
    {"CursorDown", kEsc + "[10;10H" + kEsc + "[3B", 1, {}, {}, 13, 10},
    {"CursorRight", kEsc + "[10;10H" + kEsc + "[C", 1, {}, {}, 10, 11},
    {"CursorLeft", kEsc + "[10;10H" + kEsc + "[0D", 1, {}, {}, 10, 9},
    {"CursorUpClamped", kEsc + "[3;3H" + kEsc + "[99A", 1, {}, {}, 1, 3},
    {"CursorLeftClamped", kEsc + "[3;3H" + kEsc + "[99D", 1, {}, {}, 3, 1},
    {"CursorRightClamped", kEsc + "[3;3H" + kEsc + "[99C", 1, {}, {}, 3, 80},
    {"CursorDownNeverScrolls", "top" + kEsc + "[25;80H" + kEsc + "[5B", 1, {"top"}, {}, 25, 80},
    {"Clear2J", "abc" + kEsc + "[25;1Hzz" + kEsc + "[5;5H" + kEsc + "[2J", 1, {""}, {}, 1, 1},
    {"Clear0JClearsAll",
     "abc" + kEsc + "[25;1Hzz" + kEsc + "[5;5H" + kEsc + "[0J",
     24,
     {"", ""},
     {},
     1,
     1},
    {"Clear1JClearsAll",
     "abc" + kEsc + "[25;1Hzz" + kEsc + "[5;5H" + kEsc + "[1J",
     1,
     {""},
     {},
     1,
     1},
    {"ClearPlainJClearsAll", "abc" + kEsc + "[J", 1, {""}, {}, 1, 1},
    {"ClearUsesCurrentAttribute",
     kEsc + "[1;33;44m" + kEsc + "[2J",
     1,
     {},
     {{1, 1, ' ', 0x1E}, {25, 80, ' ', 0x1E}},
     1,
     1},
    {"ClearToEndOfLine",
     "abcdefgh\r\nnext" + kEsc + "[1;4H" + kEsc + "[41m" + kEsc + "[K",
     1,
     {"abc", "next"},
     {{1, 3, 'c', 0x07}, {1, 4, ' ', 0x47}, {1, 80, ' ', 0x47}, {2, 1, 'n', 0x07}},
     1,
     4},
    {"SgrReachesCells",
     kEsc + "[1;33mA" + kEsc + "[0mB",
     1,
     {"AB"},
     {{1, 1, 'A', 0x0E}, {1, 2, 'B', 0x07}},
     1,
     3},
    {"SaveRestore",
     kEsc + "[5;6H" + kEsc + "[s" + kEsc + "[20;20Hz" + kEsc + "[uQ",
     5,
     {"     Q"},
     {{20, 20, 'z', 0x07}},
     5,
     7},
    {"RestoreWithoutSaveIsHome", kEsc + "[9;9H" + kEsc + "[u", 1, {}, {}, 1, 1},
    {"Column80WrapsAtOnce", kEsc + "[1;79HAB", 1, {Padded("").replace(78, 2, "AB"), ""}, {}, 2, 1},
    {"WrapContinuesOnNextRow", kEsc + "[1;80HAB", 2, {"B"}, {{1, 80, 'A', 0x07}}, 2, 2},
    {"LineFeedAtBottomScrolls", "top" + kEsc + "[25;1Hbottom\r\n", 1, {""}, {}, 25, 1},
    {"ScrolledRowsMoveUp", "top" + kEsc + "[25;1Hbottom\r\n", 24, {"bottom", ""}, {}, 25, 1},
    {"Column80AtBottomScrolls", "first" + kEsc + "[25;80HZ", 1, {""}, {{24, 80, 'Z', 0x07}}, 25, 1},
    {"ScrollBlanksInCurrentAttribute",
     kEsc + "[25;1H" + kEsc + "[44m\n",
     25,
     {""},
     {{25, 1, ' ', 0x17}, {24, 1, ' ', 0x07}},
     25,
     1},
    {"LineFeedKeepsColumn", "ab\ncd", 1, {"ab", "  cd"}, {}, 2, 5},
    {"CarriageReturn", "abc\rX", 1, {"Xbc"}, {}, 1, 2},
    {"BackspaceErasesNothing", "abc\b\bX", 1, {"aXc"}, {}, 1, 3},
    {"BackspaceStopsAtColumn1", "a\b\b\b", 1, {"a"}, {}, 1, 1},
    {"BellDrawsNothing", "a\a\ab", 1, {"ab"}, {}, 1, 3},
    {"LowBytesAreGlyphs",
     "\x01\x0c\x18\x1a\x00\x7f\xc4\xff"s,
     1,
     {},
     {{1, 1, 0x01, 0x07},
      {1, 2, 0x0C, 0x07},
      {1, 3, 0x18, 0x07},
      {1, 4, 0x1A, 0x07},
      {1, 5, 0x00, 0x07},
      {1, 6, 0x7F, 0x07},
      {1, 7, 0xC4, 0x07},
      {1, 8, 0xFF, 0x07}},
     1,
     9},
    {"TabToTheNextMultipleOfEight", "ab\tX", 1, {"ab      X"}, {{1, 3, ' ', 0x07}}, 1, 10},
    {"TabAtAStopGoesAWholeStop", "12345678\tX", 1, {"12345678        X"}, {}, 1, 18},
    {"TabBlanksWhatItPasses",
     "abcdefghij\r" + kEsc + "[44m\tX",
     1,
     {"        Xj"},
     {{1, 1, ' ', 0x17}, {1, 8, ' ', 0x17}, {1, 10, 'j', 0x07}},
     1,
     10},
    {"TabInTheLastStopWraps", kEsc + "[1;75H\tX", 1, {"", "X"}, {{1, 80, ' ', 0x07}}, 2, 2},
    {"EscOtherDropped", kEsc + "Xab", 1, {"ab"}, {}, 1, 3},
    {"EscEscRestarts", kEsc + kEsc + "[5;5H", 1, {""}, {}, 5, 5},
    {"EscThenCarriageReturn", "abc" + kEsc + "\rX", 1, {"Xbc"}, {}, 1, 2},
    {"EightyParamsDropped", kEsc + "[5;5H" + EightyParams() + "Z", 5, {"    Z"}, {}, 5, 6},
    {"LongSequenceDropped",
     kEsc + "[3;3H" + kEsc + "[" + kTwoHundredDigits + "HZ",
     3,
     {"  Z"},
     {},
     3,
     4},
    {"SixtyFourBytesStillApplied", kEsc + "[" + std::string(60, '0') + "5H", 1, {}, {}, 5, 1},
    {"SixtyFiveBytesDropped", kEsc + "[" + std::string(61, '0') + "5H", 1, {}, {}, 1, 1},
    {"CutOffByCrLf", "abc" + kEsc + "[12;\r\nX", 1, {"abc", "X"}, {}, 2, 2},
    {"CutOffByEsc", kEsc + "[12" + kEsc + "[3;3H", 1, {}, {}, 3, 3},
    {"HighByteCutsOffAndShows", kEsc + "[5\xc4", 1, {"\xc4"}, {}, 1, 2},
    {"PrivateMarkerIgnored",
     kEsc + "[5;5H" + kEsc + "[?7h" + kEsc + "[=3H" + kEsc + "[>1mA",
     5,
     {"    A"},
     {{5, 5, 'A', 0x07}},
     5,
     6},
    {"MarkerAfterDigitDropped", kEsc + "[5;5H" + kEsc + "[3?4H", 1, {}, {}, 5, 5},
    {"IntermediateByteDropped", kEsc + "[5;5H" + kEsc + "[3 q" + kEsc + "[2!H", 1, {}, {}, 5, 5},
    {"StatusReportIgnored", "ab" + kEsc + "[6n" + kEsc + "[?25l", 1, {"ab"}, {}, 1, 3},
    {"ExtraParamsIgnored", kEsc + "[5;10;;;;;;;;;;;;;;;;;;;;;;H", 1, {}, {}, 5, 10},
};

// Lets googletest show a failing parameter by its case name instead of printing the whole struct
// with its raw bytes.
void PrintTo(const ConsoleCase& c, std::ostream* os) {
  *os << c.name;
}

class AnsiInterpreterScript : public ::testing::TestWithParam<ConsoleCase> {};

// Each case starts from a fresh screen and feeds its whole input in one call; splitting a sequence
// across writes is covered by AnsiInterpreterSplit.
TEST_P(AnsiInterpreterScript, CellsAndCursor) {
  const ConsoleCase& c = GetParam();
  ScreenModel screen;
  screen.ConsoleWrite(c.input);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    // Text i of the case is screen row first_row + i; with first_row 24 and two texts, rows 24 and
    // 25 are checked.
    const int row = c.first_row + static_cast<int>(i);
    EXPECT_EQ(screen.RowText(row), Padded(c.rows[i])) << "row " << row;
  }
  for (const CellCheck& cell : c.cells) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(screen.At(cell.row, cell.column), (Cell{cell.ch, cell.attr}))
        << "cell " << cell.row << "," << cell.column;
  }
  // The cursor is checked once, after all input has been applied.
  EXPECT_EQ(screen.CursorRow(), c.cursor_row);
  EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
}

// One test per entry of kConsoleCases, with NamedBy given the name member for the test names.
INSTANTIATE_TEST_SUITE_P(AnsiInterpreter, AnsiInterpreterScript, ::testing::ValuesIn(kConsoleCases),
                         testing::NamedBy(&ConsoleCase::name));

// The input is everything after the first ESC; a second sequence in the same input carries its own
// ESC.
struct SgrCase {
  std::string input;
  std::uint8_t attribute;
};

// Expected attributes are built bit by bit: foreground in the low three bits, with 31 giving 0x04
// and 34 giving 0x01; bold 0x08; background from 40 to 47 in bits 4 to 6; blink 0x80. So 1;5;33;44
// is 0x80 | 0x08 | 0x06 | 0x10 = 0x9E. 7 swaps the two colours, 8 sets the foreground to the
// background and drops bold, 22 and 25 clear bold and blink, 0 or no parameter resets to 0x07, and
// 4, 39, 49, 2 and 3 change nothing from the default.
const SgrCase kSgrCases[] = {
    {"", 0x07},
    {"[1m", 0x0F},
    {"[5m", 0x87},
    {"[1;31m", 0x0C},
    {"[31;1m", 0x0C},
    {"[1m\x1b[31m", 0x0C},  // a colour keeps the bold bit
    {"[30m", 0x00},
    {"[31m", 0x04},
    {"[32m", 0x02},
    {"[33m", 0x06},
    {"[34m", 0x01},
    {"[35m", 0x05},
    {"[36m", 0x03},
    {"[37m", 0x07},
    {"[40m", 0x07},
    {"[41m", 0x47},
    {"[42m", 0x27},
    {"[43m", 0x67},
    {"[44m", 0x17},
    {"[45m", 0x57},
    {"[46m", 0x37},
    {"[47m", 0x77},
    {"[1;5;33;44m", 0x9E},
    {"[5;41m\x1b[32m", 0xC2},  // foreground change keeps background and blink
    {"[1;31m\x1b[0m", 0x07},
    {"[1;31m\x1b[m", 0x07},
    {"[1;31;0m", 0x07},
    {"[1;31;;32m", 0x02},  // an empty parameter is 0
    {"[7m", 0x70},
    {"[1;5;34;43m\x1b[7m", 0x9E},  // colours swap, bold and blink stay
    {"[32;44;8m", 0x11},
    {"[1;32;44;8m", 0x11},
    {"[1;5m\x1b[22m", 0x87},
    {"[1;5m\x1b[25m", 0x0F},
    {"[4m", 0x07},
    {"[39;49;2;3m", 0x07},
    {"[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31m", 0x04},    // 16 parameters: all applied
    {"[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31m", 0x07},  // the 17th is past the cap
};

// A fresh screen for each entry, so no attribute carries over from the entry before.
TEST(AnsiInterpreterSgr, AttributeTable) {
  for (const SgrCase& c : kSgrCases) {
    ScreenModel screen;
    // Only non-empty inputs get the leading ESC, so the empty entry writes no bytes and must show
    // the default 0x07.
    screen.ConsoleWrite(c.input.empty() ? "" : kEsc + c.input);
    EXPECT_EQ(screen.Attribute(), c.attribute) << "ESC" << c.input;
  }
}

// Parser state lasts between ConsoleWrite calls: a write ending in ESC draws nothing and leaves
// the cursor after "ab", and the next two writes complete the move to 5,5.
TEST(AnsiInterpreterSplit, SequenceSpreadOverWrites) {
  ScreenModel screen;
  screen.ConsoleWrite("ab\x1b");
  EXPECT_EQ(screen.RowText(1), Padded("ab"));
  EXPECT_EQ(screen.CursorColumn(), 3);
  screen.ConsoleWrite("[5;");
  screen.ConsoleWrite("5H");
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 5);

  const std::string bytes = kEsc + "[12;40H" + kEsc + "[1;36mX";
  // Feeding one byte per call must give the same result as a single write: bold 0x08 with cyan 36,
  // which is 0x03, gives 0x0B at 12,40.
  for (char c : bytes) screen.ConsoleWrite(std::string(1, c));
  EXPECT_EQ(screen.At(12, 40), (Cell{'X', 0x0B}));
}

// BEL draws nothing on row 1 but still counts in Bells and advances Generation, so a watcher of
// Generation sees each beep.
TEST(AnsiInterpreterBell, CountsEachBel) {
  ScreenModel screen;
  const auto before = screen.Generation();
  screen.ConsoleWrite("\a\a\a");
  EXPECT_EQ(screen.Bells(), 3);
  EXPECT_GT(screen.Generation(), before);
  EXPECT_EQ(screen.RowText(1), Padded(""));
}

// Drives AnsiParser directly: each Feed takes one byte and returns an action only once one is
// complete. Bytes to print, even 0x00, give kPrint; BEL, BS, LF and CR give kControl carrying that
// byte.
TEST(AnsiInterpreterParser, ActionsForBytes) {
  AnsiParser parser;
  auto print = parser.Feed(0x00);
  ASSERT_TRUE(print.has_value());
  EXPECT_EQ(print->kind, AnsiAction::Kind::kPrint);
  for (std::uint8_t control : {0x07, 0x08, 0x0A, 0x0D}) {
    auto action = parser.Feed(control);
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->kind, AnsiAction::Kind::kControl);
    EXPECT_EQ(action->byte, control);
  }
  std::optional<AnsiAction> csi;
  // The s suffix makes a std::string, so the loop stops before the literal's closing NUL; a plain
  // array would also feed that NUL, and its kPrint would replace the kCsi. Only the result of the
  // last Feed, for 'x', is kept.
  for (char c : "\x1b[?;12;;99999x"s) csi = parser.Feed(static_cast<std::uint8_t>(c));
  ASSERT_TRUE(csi.has_value());
  EXPECT_EQ(csi->kind, AnsiAction::Kind::kCsi);
  EXPECT_EQ(csi->byte, 'x');
  EXPECT_EQ(csi->marker, '?');
  // The count includes empty slots: the slot before the first semicolon and the one between the
  // double semicolon read as -1, and 99999 reads as kMaxParamValue.
  ASSERT_EQ(csi->param_count, 4);
  EXPECT_EQ(csi->params[0], -1);
  EXPECT_EQ(csi->params[1], 12);
  EXPECT_EQ(csi->params[2], -1);
  EXPECT_EQ(csi->params[3], AnsiParser::kMaxParamValue);
  // Param(index, fallback) gives the fallback for an empty slot and for an index past param_count,
  // here index 4 of 4.
  EXPECT_EQ(csi->Param(0, 7), 7);
  EXPECT_EQ(csi->Param(1, 7), 12);
  EXPECT_EQ(csi->Param(4, 7), 7);
}

// A fixed seed makes the 600 rounds repeat exactly; after every write the cursor must still lie
// within 1..kScreenRows and 1..kScreenColumns, whatever the bytes were.
TEST(AnsiInterpreterRandom, NeverLeavesTheScreen) {
  std::mt19937 random(20240607);
  // Weighted towards the bytes that build sequences, so most paths of the parser run.
  const std::string alphabet = "\x1b\x1b[[[;;0123456789HfABCDJKmsu?=\r\n\b\a";
  ScreenModel screen;
  std::string chunk;
  for (int round = 0; round < 600; ++round) {
    chunk.clear();
    // 0 to 999 bytes per round, so empty writes happen too.
    const int size = static_cast<int>(random() % 1000);
    for (int i = 0; i < size; ++i) {
      // The low bit chooses the source: when set, the remaining bits index the alphabet; when
      // clear, bits 8 to 15 give an arbitrary byte, control bytes and bytes above 0x7F included.
      const auto pick = random();
      chunk += (pick & 1) ? alphabet[(pick >> 1) % alphabet.size()] : static_cast<char>(pick >> 8);
    }
    // The whole chunk goes in one write, so a sequence left open at the end of a round is finished
    // by the next round's bytes.
    screen.ConsoleWrite(chunk);
    ASSERT_GE(screen.CursorRow(), 1);
    ASSERT_LE(screen.CursorRow(), kScreenRows);
    ASSERT_GE(screen.CursorColumn(), 1);
    ASSERT_LE(screen.CursorColumn(), kScreenColumns);
  }
}

// The door's own teletype: rows 1-23 scroll, the status bar rows keep their cells.
class ScreenModelWindow : public ::testing::Test {
 protected:
  // Row 1 gets "first" through the console path, and the two status cells are placed with Put
  // outside the 1 to 23 window, so each test can tell whether window operations reached them.
  void SetUp() override {
    screen_.SetWindow(1, 23);
    screen_.ConsoleWrite("first");
    screen_.Put(24, 1, Cell{'S', 0x70});
    screen_.Put(25, 80, Cell{'T', 0x1F});
  }
  // Besides the two placed cells, 24,2 must still equal the default Cell{}; a scroll that moved
  // row 25 up, or blanked row 24 in another attribute, would change it.
  void ExpectStatusRowsKept() {
    EXPECT_EQ(screen_.At(24, 1), (Cell{'S', 0x70}));
    EXPECT_EQ(screen_.At(25, 80), (Cell{'T', 0x1F}));
    EXPECT_EQ(screen_.At(24, 2), Cell{});
  }
  ScreenModel screen_;
};

// 81 bytes from 23,1: 80 fill row 23, and the wrap after column 80 scrolls rows 1 to 23 up one, so
// the a's sit on row 22, 'b' at 23,1 and the cursor at 23,2.
TEST_F(ScreenModelWindow, WriteWrapsAndScrollsInsideWindow) {
  screen_.MoveCursor(23, 1);
  screen_.WindowWrite(std::string(80, 'a') + "b");
  EXPECT_EQ(screen_.RowText(22), std::string(80, 'a'));
  EXPECT_EQ(screen_.RowText(23), Padded("b"));
  EXPECT_EQ(screen_.RowText(1), Padded(""));  // "first" scrolled away
  EXPECT_EQ(screen_.CursorRow(), 23);
  EXPECT_EQ(screen_.CursorColumn(), 2);
  ExpectStatusRowsKept();
}

// WindowNewLine goes to column 1 of the next row, 2,7 to 3,1. On the window's last row it scrolls
// instead, so "last" written at 23,40 ends on row 22 behind 39 blanks.
TEST_F(ScreenModelWindow, NewLineScrollsAtWindowBottom) {
  screen_.MoveCursor(2, 7);
  screen_.WindowNewLine();
  EXPECT_EQ(screen_.CursorRow(), 3);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  screen_.MoveCursor(23, 40);
  screen_.WindowWrite("last");
  screen_.WindowNewLine();
  EXPECT_EQ(screen_.CursorRow(), 23);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(screen_.RowText(22), Padded(std::string(39, ' ') + "last"));
  EXPECT_EQ(screen_.RowText(23), Padded(""));
  ExpectStatusRowsKept();
}

// The row let in at the bottom takes the current attribute 0x4E, while row 1 takes row 2's
// untouched cells.
TEST_F(ScreenModelWindow, ScrollBlanksInCurrentAttribute) {
  screen_.SetAttribute(0x4E);
  screen_.ScrollWindowUp();
  EXPECT_EQ(screen_.At(23, 80), (Cell{' ', 0x4E}));
  EXPECT_EQ(screen_.At(1, 1), Cell{});
  ExpectStatusRowsKept();
}

// Clearing fills rows 1 to 23 in the current attribute and homes the cursor to the window's top
// left.
TEST_F(ScreenModelWindow, ClearWindowKeepsStatusRows) {
  screen_.SetAttribute(0x1F);
  screen_.MoveCursor(10, 10);
  screen_.ClearWindow();
  EXPECT_EQ(screen_.At(1, 1), (Cell{' ', 0x1F}));
  EXPECT_EQ(screen_.At(23, 80), (Cell{' ', 0x1F}));
  EXPECT_EQ(screen_.CursorRow(), 1);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  ExpectStatusRowsKept();
}

// WindowWrite puts every byte as a glyph: the eight bytes take columns 1 to 8, leave the cursor at
// 9, ring no bell and clear nothing.
TEST_F(ScreenModelWindow, WindowTextIsRaw) {
  screen_.MoveCursor(5, 1);
  screen_.WindowWrite("\x1b[2J\r\n\a\b"s);
  EXPECT_EQ(screen_.RowText(5), Padded("\x1b[2J\r\n\a\b"));
  EXPECT_EQ(screen_.Bells(), 0);
  EXPECT_EQ(screen_.CursorColumn(), 9);
  EXPECT_EQ(screen_.RowText(1), Padded("first"));
}

// A cursor below the window is moved to the window's bottom row before writing; the column, 5, is
// kept.
TEST_F(ScreenModelWindow, CursorBelowWindowIsBroughtInside) {
  screen_.MoveCursor(25, 5);
  screen_.WindowWrite("x");
  EXPECT_EQ(screen_.At(23, 5).ch, 'x');
  ExpectStatusRowsKept();
}

// With the window covering all 25 rows, a new line on row 25 scrolls the status cells up one row
// too.
TEST_F(ScreenModelWindow, WidenedWindowScrollsWholeScreen) {
  screen_.SetWindow(1, 25);
  screen_.MoveCursor(25, 1);
  screen_.WindowNewLine();
  EXPECT_EQ(screen_.At(23, 1), (Cell{'S', 0x70}));
  EXPECT_EQ(screen_.At(24, 80), (Cell{'T', 0x1F}));
}

// Each bound is clamped to 1..25, and a bottom above the top is raised to the top, so 20,10 gives
// 20,20; MoveCursor clamps both coordinates the same way.
TEST(ScreenModelClamp, WindowAndCursor) {
  struct Case {
    int top, bottom, want_top, want_bottom;
  };
  for (const Case& c : {Case{0, 30, 1, 25}, Case{1, 23, 1, 23}, Case{20, 10, 20, 20},
                        Case{-5, -1, 1, 1}, Case{26, 40, 25, 25}}) {
    ScreenModel screen;
    screen.SetWindow(c.top, c.bottom);
    EXPECT_EQ(screen.WindowTop(), c.want_top) << c.top << "," << c.bottom;
    EXPECT_EQ(screen.WindowBottom(), c.want_bottom) << c.top << "," << c.bottom;
  }
  ScreenModel screen;
  screen.MoveCursor(0, 0);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.MoveCursor(26, 81);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 80);
}

// Put ignores rows outside 1..25 and columns outside 1..80, and At reads them as Cell{}; the
// unchanged Copy shows that no other cell was written.
TEST(ScreenModelCells, OutOfRangeReadsBlankAndWritesNothing) {
  ScreenModel screen;
  const ScreenCopy before = screen.Copy();
  for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    screen.Put(row, column, Cell{'X', 0x4F});
    EXPECT_EQ(screen.At(row, column), Cell{});
  }
  EXPECT_EQ(screen.Copy(), before);
}

// Copy is row-major with index (row - 1) * 80 + (column - 1). Each word holds the attribute in its
// high byte and the character in its low byte: 'A' in 0x1E gives 0x1E41, and an untouched cell
// reads 0x0720. Fill loads such a copy back unchanged.
TEST(ScreenModelCopy, LayoutAndFill) {
  ScreenModel screen;
  screen.Put(1, 1, Cell{'A', 0x1E});
  screen.Put(2, 3, Cell{0xDB, 0x8C});
  screen.Put(25, 80, Cell{'z', 0x70});
  const ScreenCopy copy = screen.Copy();
  EXPECT_EQ(copy[0], 0x1E41);
  EXPECT_EQ(copy[1 * 80 + 2], 0x8CDB);
  EXPECT_EQ(copy[kScreenCells - 1], 0x707A);
  EXPECT_EQ(copy[1], 0x0720);

  ScreenModel other;
  other.Fill(copy);
  EXPECT_EQ(other.At(2, 3), (Cell{0xDB, 0x8C}));
  EXPECT_EQ(other.Copy(), copy);
}

TEST(ScreenModelGeneration, ChangesOnlyWithScreen) {
  ScreenModel screen;
  auto generation = screen.Generation();
  // Reports whether Generation moved since the last call, then takes the new value as the
  // baseline, so each check sees only the step before it.
  auto changed = [&] {
    const bool moved = screen.Generation() != generation;
    generation = screen.Generation();
    return moved;
  };
  // Generation follows what is shown. It stays put for an attribute change, for rewriting a cell
  // with what it already holds, for moving to where the cursor already is, and for hiding an
  // already hidden cursor. A changed cell, a cursor move, a visibility change, a beep and a scroll
  // each advance it.
  screen.ConsoleWrite("\x1b[1;31m");
  EXPECT_FALSE(changed()) << "a colour change alone shows nothing";
  screen.SetAttribute(0x4F);
  EXPECT_FALSE(changed());
  screen.Put(1, 1, Cell{});
  EXPECT_FALSE(changed()) << "same cell";
  screen.MoveCursor(1, 1);
  EXPECT_FALSE(changed()) << "same place";
  screen.Put(1, 1, Cell{'x', 0x07});
  EXPECT_TRUE(changed());
  screen.MoveCursor(3, 3);
  EXPECT_TRUE(changed());
  screen.ShowCursor(false);
  EXPECT_TRUE(changed());
  screen.ShowCursor(false);
  EXPECT_FALSE(changed());
  screen.Beep();
  EXPECT_TRUE(changed());
  screen.ConsoleWrite("y");
  EXPECT_TRUE(changed());
  screen.ConsoleWrite("\x1b[5;5H");
  EXPECT_TRUE(changed());
  screen.ScrollWindowUp();
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace tessaly
