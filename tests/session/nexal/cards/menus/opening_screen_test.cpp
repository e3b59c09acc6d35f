/*
 * Checks the opening screen in two modes: a plain-text caller gets a fixed block of CRLF-separated
 * lines, and an ANSI caller gets a frame drawn at fixed screen positions. The fixture prepares a
 * caller and gives the session its program info before each test. `Lines` splits the sent bytes so
 * the plain screen can be compared line by line against one vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexal/cards/menus/main_menu.hpp"
#include "support/card_session.hpp"

namespace nexal {
namespace {

using tessaly::testing::TestDoor;

class OpeningScreenTest : public ::testing::Test {
 protected:
  OpeningScreenTest() {
    testing::PrepareCaller(door);
    // The opening screen draws from this program info, so the "1.0" set here is the version the
    // plain-text expectation shows after the title.
    s.program = tessaly::ProgramInfo{kProgramTitle, "1.0", kProgramAuthor, kCommandName, {}};
  }

  TestDoor door;
  tessaly::Session& s = door.session;
};

// Splits on "\r\n" and always pushes the text after the last separator, so text that ends in
// "\r\n" yields a trailing empty string. For example, "a\r\nb\r\n" gives {"a", "b", ""}, which is
// why the expected screen ends with "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

TEST_F(OpeningScreenTest, PlainTextCallerReadsPlainLines) {
  s.caller.AnsiMode = 0;
  s.caller.ColorMode = 0;
  // Drops whatever preparing the caller sent, so the comparison starts at the screen's first byte,
  // the form feed before the rule.
  door.comm.TakeSent();
  ShowOpeningScreen(s);
  const std::string rule(77, '=');
  EXPECT_EQ(Lines(door.comm.sent()),
            (std::vector<std::string>{
                "\x0c" + rule,
                "  Nexal Business Cards 1.0  -  the business cards of this board's callers",
                "  Browse them, search them, and leave your own card for everyone to see",
                rule,
                "",
                "      Every card is drawn in its owner's own colours,",
                "      in one of six layouts.",
                "",
                "    [1] Browse the cards     [2] New since your last look",
                "    [3] Search for a word    [A-Z] Search by first letter",
                "    [4] Leave your own card, with a screen attached",
                "",
                "      by The Nexal developers",
                "",
            }));
}

TEST_F(OpeningScreenTest, AnsiCallerSeesTheBox) {
  ShowOpeningScreen(s);
  const std::string sent = door.comm.sent();
  // The caller keeps the ANSI setting from PrepareCaller, so the screen moves the cursor to row 7,
  // column 10, where the frame's top corner lands.
  EXPECT_NE(sent.find("\x1b[7;10f"), std::string::npos);
  EXPECT_EQ(door.ScreenCell(7, 10).ch, 0xDA);  // the frame's corner
  EXPECT_EQ(door.ScreenCell(17, 70).ch, 0xD9);
  EXPECT_EQ(door.ScreenRow(9).substr(15, 8), "Every ca");
  // The cursor is left on row 18, one row below the frame's bottom corner on row 17.
  EXPECT_EQ(s.display.CursorRow, 18);
}

}  // namespace
}  // namespace nexal
