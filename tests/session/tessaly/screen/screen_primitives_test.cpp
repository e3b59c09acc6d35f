// Clearing, blanking to the end of a line, boxes and the screen copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/test_door.hpp"
#include "tessaly/screen/boxit.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/screen/primitives.hpp"

namespace tessaly {
namespace {

using testing::TestDoor;

// E is the escape byte; Z is the reset sequence the expected output puts after each painted piece.
const std::string E = "\x1b";
const std::string Z = E + "[0m";

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    door.StartRemote();
    // The text window covers rows 1-23, so clears leave row 25 to the status bar.
    s.screen.SetWindow(1, 23);
  }
  // TakeSent drains the capture, so each check sees only what went out since the previous call.
  std::string Sent() { return door.comm.TakeSent(); }
  // Fills rows 1-25 with a letter per row so that clearing and shadows show.
  void Scribble() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // Row 1 holds 'a', row 5 'e' and row 6 'f', all with attribute 0x07. This lets later
        // checks tell which rows were blanked, kept or shadowed.
        s.screen.Put(row, column, Cell{static_cast<std::uint8_t>('a' + row - 1), 0x07});
      }
    }
  }

  TestDoor door;
  Session& s = door.session;
};

using ClearScreenTest = ScreenTest;

TEST_F(ClearScreenTest, FoldsTheBackgroundAndClearsBothScreens) {
  Scribble();
  s.display.CursorRow = 10;
  s.display.CursorColumn = 40;
  int back = 12;
  // The background is passed by reference and folded in place: 12 comes back as 4. The escape
  // sequence sends 41, not 40 plus the folded value, while the local cells use background 4.
  ClearScreen(s, back);
  EXPECT_EQ(back, 4);
  EXPECT_EQ(Sent(), E + "[1;37;41m" + E + "[2J");
  EXPECT_EQ(s.display.CursorRow, 1);
  EXPECT_EQ(s.display.CursorColumn, 1);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(door.ScreenRow(row), "") << row;
  EXPECT_EQ(door.ScreenCell(1, 1), (Cell{' ', MakeAttribute(15, 4)}));
  EXPECT_EQ(door.ScreenCell(23, 80), (Cell{' ', MakeAttribute(15, 4)}));
  // The status bar is drawn again over the cleared bottom rows.
  EXPECT_EQ(door.ScreenRow(25).substr(0, 1), "G");
  EXPECT_EQ(s.screen.CursorRow(), 1);
  EXPECT_EQ(s.screen.CursorColumn(), 1);
  EXPECT_TRUE(s.screen.CursorVisible());
}

// Per this table, 0-31 fold to their value modulo 8, 32 and 100 fold to 0, and -1 stays -1 but is
// sent as background 40.
TEST_F(ClearScreenTest, BackgroundFoldingTable) {
  const struct {
    int given, folded;
    const char* sgr;
  } cases[] = {{0, 0, "40m"},  {7, 7, "47m"},   {8, 0, "40m"},  {15, 7, "47m"},
               {16, 0, "40m"}, {23, 7, "47m"},  {24, 0, "40m"}, {31, 7, "47m"},
               {32, 0, "40m"}, {100, 0, "40m"}, {-1, -1, "40m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    int back = c.given;
    ClearScreen(s, back);
    EXPECT_EQ(back, c.folded);
    EXPECT_EQ(Sent(), E + "[1;37;" + c.sgr + E + "[2J");
  }
}

// A literal and an int16 field are also accepted. Their colour still reaches the output: 9 goes
// out as 44 and 10 as 42.
TEST_F(ClearScreenTest, ConstantsAndSmallFieldsAreNotWrittenBack) {
  ClearScreen(s);
  EXPECT_EQ(Sent(), E + "[1;37;40m" + E + "[2J");
  ClearScreen(s, 9);
  EXPECT_EQ(Sent(), E + "[1;37;44m" + E + "[2J");
  const std::int16_t field = 10;
  ClearScreen(s, field);
  EXPECT_EQ(Sent(), E + "[1;37;42m" + E + "[2J");
}

// With ANSI off, only a form feed is sent, yet the local text rows are still cleared and the
// background folded; row 25 then starts with 'A'.
TEST_F(ClearScreenTest, PlainCallerGetsOneFormFeedLocalWindowCleared) {
  Scribble();
  s.caller.AnsiMode = 0;
  s.display.CursorRow = 9;
  int back = 12;
  ClearScreen(s, back);
  EXPECT_EQ(Sent(), "\f");
  EXPECT_EQ(back, 4);
  EXPECT_EQ(s.display.CursorRow, 1);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(door.ScreenRow(row), "") << row;
  EXPECT_EQ(door.ScreenRow(25).substr(0, 1), "A");
}

// In local mode nothing goes out, but the local cells still take background 3.
TEST_F(ClearScreenTest, LocalSessionSendsNothing) {
  s.display.LocalMode = 1;
  ClearScreen(s, 3);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(door.ScreenCell(5, 5), (Cell{' ', MakeAttribute(15, 3)}));
}

// With the local display off, the remote still gets the full clear and row 1 keeps its scribble.
TEST_F(ClearScreenTest, LocalDisplayOffLeavesTheMirrorAlone) {
  Scribble();
  s.caller.LocalDisplay = 0;
  ClearScreen(s, 0);
  EXPECT_EQ(Sent(), E + "[1;37;40m" + E + "[2J");
  EXPECT_EQ(door.ScreenRow(1), std::string(80, 'a'));
}

using ClearToEolTest = ScreenTest;

TEST_F(ClearToEolTest, BlanksTheRestOfTheLineOnBothScreens) {
  Scribble();
  // The output positions the cursor, sends a black-on-black colour and a reset, then blue,
  // erase-to-end-of-line, and repeats the positioning. Columns 1-9 keep 'e' and 10-80 become
  // white-on-blue blanks.
  ClearToEol(s, 5, 10, 1);
  const std::string place = E + "[5;10f" + E + "[0;30;40m" + Z;
  EXPECT_EQ(Sent(), place + E + "[1;37;44m" + E + "[0K" + place);
  EXPECT_EQ(door.ScreenRow(5), std::string(9, 'e'));
  EXPECT_EQ(door.ScreenCell(5, 10), (Cell{' ', MakeAttribute(15, 1)}));
  EXPECT_EQ(door.ScreenCell(5, 80), (Cell{' ', MakeAttribute(15, 1)}));
  EXPECT_EQ(door.ScreenRow(6), std::string(80, 'f'));
  EXPECT_EQ(s.display.CursorRow, 5);
  EXPECT_EQ(s.display.CursorColumn, 10);
  EXPECT_EQ(s.screen.CursorRow(), 5);
  EXPECT_EQ(s.screen.CursorColumn(), 10);
}

TEST_F(ClearToEolTest, OffTheTextRowsNothingHappens) {
  Scribble();
  const ScreenCopy before = s.screen.Copy();
  // Row 24 is outside the 1-23 window, and row 0 or columns 0 and 81 are off the screen. Each case
  // sends nothing and changes no cell.
  const struct { int row, column; } cases[] = {{24, 1}, {0, 1}, {5, 0}, {5, 81}};
  for (const auto& c : cases) {
    ClearToEol(s, c.row, c.column, 1);
    EXPECT_EQ(Sent(), "") << c.row << "," << c.column;
  }
  EXPECT_EQ(s.screen.Copy(), before);
}

// Clearing from column 41 leaves 40 'g' cells. The cursor returns to the row and column it had
// before the call.
TEST_F(ClearToEolTest, LocalSessionBlanksLocallyAndKeepsTheDoorsCursor) {
  Scribble();
  s.display.LocalMode = 1;
  s.display.CursorRow = 2;
  s.display.CursorColumn = 3;
  ClearToEol(s, 7, 41, 0);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(door.ScreenRow(7), std::string(40, 'g'));
  EXPECT_EQ(s.display.CursorRow, 2);
  EXPECT_EQ(s.display.CursorColumn, 3);
  EXPECT_EQ(s.screen.CursorRow(), 2);
  EXPECT_EQ(s.screen.CursorColumn(), 3);
}

using DrawBoxTest = ScreenTest;

// A double-line box at the right edge with a title, a fill and a shadow.
TEST_F(DrawBoxTest, TitledFilledShadowedBoxByteForByte) {
  Scribble();
  // A yellow-on-black 'Q' just right of the box shows how the shadow dims an existing colour: it
  // comes back with foreground 6.
  s.screen.Put(4, 80, Cell{'Q', MakeAttribute(14, 0)});
  // Columns 70-79 give a width of 10 with 8 interior cells per row; the shadow falls at column 80
  // and on row 6.
  BoxShape box{.top = 2,
              .left = 70,
              .bottom = 5,
              .right = 79,
              .style = 2,
              .borderFore = 14,
              .borderBack = 1,
              .fillFore = 7,
              .fillBack = 1,
              .fillChar = 0xB0,
              .shadowBack = 0,
              .title = "Hi",
              .titleFore = 15,
              .titleBack = 4};
  DrawBox(s, box);

  const std::string border = E + "[1;33;44m";
  const std::string fill = E + "[0;37;44m" + std::string(8, '\xB0') + Z;
  const std::string grey = E + "[1;30;40m";
  std::string expected;
  expected += E + "[2;70f" + border + "\xC9\xCD\xB5" + Z;
  // The title is padded with a space each side, drawn in its own colour 15 on 4 at columns 73-76,
  // and framed by three border bytes on each side.
  expected += E + "[2;73f" + E + "[1;37;41m Hi " + Z;
  expected += E + "[2;77f" + border + "\xC6\xCD\xBB" + Z;
  for (const std::string row : {"3", "4"}) {
    expected += E + "[" + row + ";70f" + border + "\xBA" + Z;
    expected += E + "[" + row + ";71f" + fill;
    expected += E + "[" + row + ";79f" + border + "\xBA" + Z;
    // The right shadow re-shows the cell beyond the box, dimmed.
    expected += E + "[" + row + ";80f" + (row == "3" ? grey + "c" : E + "[0;33;40mQ") + Z;
  }
  expected += E + "[5;70f" + border + "\xC8" + std::string(8, '\xCD') + "\xBC" + Z;
  expected += E + "[5;80f" + grey + "e" + Z;
  // The bottom shadow starts two columns right of the box's left edge and runs to column 80, so
  // column 71 keeps 0x07.
  expected += E + "[6;72f" + grey + std::string(9, 'f') + Z;
  EXPECT_EQ(Sent(), expected);

  EXPECT_EQ(door.ScreenRow(2), std::string(69, 'b') + "\xC9\xCD\xB5 Hi \xC6\xCD\xBB" + "b");
  EXPECT_EQ(door.ScreenRow(3),
            std::string(69, 'c') + "\xBA" + std::string(8, '\xB0') + "\xBA" + "c");
  EXPECT_EQ(door.ScreenCell(2, 74), (Cell{'H', MakeAttribute(15, 4)}));
  EXPECT_EQ(door.ScreenCell(3, 70), (Cell{0xBA, MakeAttribute(14, 1)}));
  EXPECT_EQ(door.ScreenCell(3, 75), (Cell{0xB0, MakeAttribute(7, 1)}));
  EXPECT_EQ(door.ScreenCell(3, 80), (Cell{'c', MakeAttribute(8, 0)}));
  EXPECT_EQ(door.ScreenCell(4, 80), (Cell{'Q', MakeAttribute(6, 0)}));
  EXPECT_EQ(door.ScreenCell(6, 71), (Cell{'f', 0x07}));
  EXPECT_EQ(door.ScreenCell(6, 72), (Cell{'f', MakeAttribute(8, 0)}));
  EXPECT_EQ(door.ScreenCell(6, 80), (Cell{'f', MakeAttribute(8, 0)}));
  EXPECT_EQ(s.screen.Attribute(), MakeAttribute(7, 1));  // left in the fill colour
  // The title fits, so the box keeps it unchanged.
  EXPECT_EQ(box.title, "Hi");
}

TEST_F(DrawBoxTest, AtTheRightEdgeTheRightShadowIsEmpty) {
  // With the right edge at column 80 nothing lies beyond the box. Each right-shadow piece is then
  // only a colour with foreground 0 on shadow background 2, plus a reset.
  BoxShape box{.top = 1, .left = 75, .bottom = 3, .right = 80, .shadowBack = 2};
  DrawBox(s, box);
  const std::string border = E + "[1;37;40m";
  // Nothing read yet: the empty piece is coloured 0 on the shadow background.
  const std::string nothing_read = E + "[0;30;42m" + Z;
  EXPECT_EQ(Sent(), E + "[1;75f" + border + "\xDA\xC4\xC4\xC4\xC4\xBF" + Z + E + "[2;75f" + border +
                        "\xB3" + Z + E + "[2;80f" + border + "\xB3" + Z + E + "[2;80f" +
                        nothing_read + E + "[3;75f" + border + "\xC0\xC4\xC4\xC4\xC4\xD9" + Z + E +
                        "[3;80f" + nothing_read + E + "[4;77f" + E + "[1;30;42m    " + Z);
  EXPECT_EQ(door.ScreenCell(2, 80), (Cell{0xB3, MakeAttribute(15, 0)}));
}

// In a 12-column box, six characters is the longest title drawn. An odd leftover puts the extra
// border byte after the title. A longer title is dropped, the top line is all border, and
// box.title is emptied.
TEST_F(DrawBoxTest, TitleFitsUpToWidthLessFour) {
  const struct {
    std::string title;
    std::string top;  // the top line on the local screen
    std::string kept;
  } cases[] = {
      {"ABCDEF", "\xDA\xB4 ABCDEF \xC3\xBF", "ABCDEF"},
      {"ABCDE", "\xDA\xB4 ABCDE \xC3\xC4\xBF", "ABCDE"},
      {"ABCD", "\xDA\xC4\xB4 ABCD \xC3\xC4\xBF", "ABCD"},
      {"ABCDEFG", "\xDA" + std::string(10, '\xC4') + "\xBF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    BoxShape box{.top = 1, .left = 1, .bottom = 3, .right = 12, .title = c.title};
    DrawBox(s, box);
    EXPECT_EQ(door.ScreenRow(1), c.top);
    EXPECT_EQ(box.title, c.kept);
  }
}

// Styles 1-4 each give their own border bytes, and 0 and 5 draw spaces. Without a fill the
// interior keeps the scribbled 'cc', and the border defaults to foreground 15.
TEST_F(DrawBoxTest, EveryStyle) {
  const struct {
    int style;
    std::string top, middle, bottom;
  } cases[] = {
      {1, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"},
      {0, "    ", "    ", "    "},
      {5, "    ", "    ", "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Scribble();
    BoxShape box{.top = 2, .left = 3, .bottom = 4, .right = 6, .style = c.style, .borderBack = 2};
    DrawBox(s, box);
    EXPECT_EQ(door.ScreenRow(2).substr(2, 4), c.top);
    EXPECT_EQ(door.ScreenRow(3).substr(2, 4), c.middle.substr(0, 1) + "cc" + c.middle.substr(3));
    EXPECT_EQ(door.ScreenRow(4).substr(2, 4), c.bottom);
    EXPECT_EQ(door.ScreenCell(2, 3).attr, MakeAttribute(15, 2));
  }
}

// A fill of 0 on 0 leaves the interior as it was and the attribute at the border colour. Black on
// blue is a real fill.
TEST_F(DrawBoxTest, FillZeroOnZeroIsNoFill) {
  Scribble();
  BoxShape box{
      .top = 2, .left = 1, .bottom = 4, .right = 6, .fillFore = 0, .fillBack = 0, .fillChar = '#'};
  DrawBox(s, box);
  EXPECT_EQ(door.ScreenRow(3),
            "\xB3"
            "cccc\xB3" +
                std::string(74, 'c'));
  EXPECT_EQ(s.screen.Attribute(), MakeAttribute(15, 0));

  BoxShape black_on_blue{
      .top = 2, .left = 1, .bottom = 4, .right = 6, .fillFore = 0, .fillBack = 1, .fillChar = '#'};
  DrawBox(s, black_on_blue);
  EXPECT_EQ(door.ScreenRow(3).substr(0, 6), "\xB3####\xB3");
}

TEST_F(DrawBoxTest, ShadowOnlyForBackgroundsZeroToSeven) {
  // Shadow backgrounds 8 and -1 draw no shadow. Output ends with the bottom border, and the cells
  // right of and below the box keep 0x07.
  for (int shadow : {8, -1}) {
    SCOPED_TRACE(shadow);
    Scribble();
    BoxShape box{.top = 2, .left = 1, .bottom = 4, .right = 6, .shadowBack = shadow};
    DrawBox(s, box);
    EXPECT_TRUE(Sent().ends_with(E + "[4;1f" + E + "[1;37;40m\xC0\xC4\xC4\xC4\xC4\xD9" + Z));
    EXPECT_EQ(door.ScreenRow(3).substr(6, 2), "cc");
    EXPECT_EQ(door.ScreenCell(3, 7).attr, 0x07);
    EXPECT_EQ(door.ScreenCell(5, 3), (Cell{'e', 0x07}));
  }
}

TEST(SaveScreen, CopiesCharacterAndAttributeOfEveryCell) {
  TestDoor door;
  door.session.screen.Put(1, 1, Cell{'A', 0x1E});
  door.session.screen.Put(2, 1, Cell{'B', 0x8F});
  door.session.screen.Put(25, 80, Cell{'Z', 0x70});
  const ScreenCopy copy = SaveScreen(door.session);
  // Each cell packs the attribute in the high byte and the character in the low byte, indexed
  // (row-1)*80 + column-1. Row 2, column 1 is 80; row 25, column 80 is 1999.
  EXPECT_EQ(copy[0], 0x1E41);
  EXPECT_EQ(copy[80], 0x8F42);
  EXPECT_EQ(copy[1999], 0x705A);
}

}  // namespace
}  // namespace tessaly
