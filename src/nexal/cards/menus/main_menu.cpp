/*
 * Runs the card door for one caller. RunDoor sets the program's details and enters the door
 * folder. The DELETE command runs only the deletion utility under the error trap and ends the
 * program without starting a door session. Otherwise the door starts, detects graphics, shows the
 * opening screen and loops in MainMenu. Every ProgramEnd leaving a started session passes the
 * catch in RunDoor, which appends the session summary to the call log before rethrowing.
 */
#include "nexal/cards/menus/main_menu.hpp"

#include <string>

#include "nexal/cards/menus/browse.hpp"
#include "nexal/cards/menus/card_entry.hpp"
#include "nexal/cards/menus/deletion_menu.hpp"
#include "nexal/cards/menus/messages.hpp"
#include "nexal/cards/menus/search.hpp"
#include "nexal/cards/store/call_log.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "nexal/cards/store/door_folder.hpp"
#include "tessaly/door/console_node.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/door/end_door.hpp"
#include "tessaly/door/error_trap.hpp"
#include "tessaly/door/graphics.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/door/start_door.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/screen/boxit.hpp"
#include "tessaly/screen/primitives.hpp"
#include "tessaly/session/session_time.hpp"

namespace nexal {

using namespace tessaly;

namespace {

// What the opening box holds: each line with its place inside the box.
struct OpeningLine {
  // Screen position and colour for the boxed drawing; the plain drawing turns row gaps into blank
  // lines and column minus kOpeningBoxLeft into the indent.
  int row;
  int column;
  int fore;
  const char* text;
};

constexpr int kOpeningBoxLeft = 10;
constexpr int kAuthorRow = 16;
constexpr int kAuthorColumn = 16;
// Rows must rise from line to line and stay below kAuthorRow: the plain drawing only adds blank
// lines forward.
constexpr OpeningLine kOpeningLines[] = {
    {9, 16, 15, "Every card is drawn in its owner's own colours,"},
    {10, 16, 15, "in one of six layouts."},
    {12, 14, 7, "[@1@] Browse the cards     [@2@] New since your last look"},
    {13, 14, 7, "[@3@] Search for a word    [@A@-@Z@] Search by first letter"},
    {14, 14, 7, "[@4@] Leave your own card, with a screen attached"},
};

}  // namespace

void ShowOpeningScreen(Session& s) {
  ClearScreen(s, 0);
  PrintMessage(s, std::string(77, '='), 8);
  PrintMessage(s, "  " + s.program.ProgramTitle + " " + s.program.ProgramVersion +
                      "  -  the business cards of this board's callers", 11);
  PrintMessage(s, "  Browse them, search them, and leave your own card for everyone to see", 11);
  PrintMessage(s, std::string(77, '='), 8);
  const std::string author = "by " + s.program.ProgramAuthor;
  if (!s.caller.AnsiMode) {
    // Without cursor positioning a box cannot be drawn: the same lines, in the
    // same order and indent, one under the other.
    int row = kOpeningLines[0].row - 2;  // one blank line under the rule
    const auto show = [&](const OpeningLine& line) {
      // Starting from row 7, the line on row 9 gets one blank line (row 8), row 10 gets none, row
      // 12 gets one; column 16 gives a 6-space indent.
      for (++row; row < line.row; ++row) PrintMessage(s, "", 7);
      PrintMessage(s, std::string(line.column - kOpeningBoxLeft, ' ') + line.text, line.fore);
    };
    for (const OpeningLine& line : kOpeningLines) show(line);
    // The author goes through the same lambda so its gap of row 15 is kept; author outlives the
    // call, so its c_str stays valid.
    show({kAuthorRow, kAuthorColumn, 8, author.c_str()});
    return;
  }
  BoxShape box{.top = 7,
               .left = kOpeningBoxLeft,
               .bottom = 17,
               .right = 70,
               .style = 1,
               .borderFore = 9,
               .borderBack = 0,
               .fillFore = 8,
               .fillBack = 0,
               .fillChar = 32,
               .shadowBack = 0,
               .title = "",
               .titleFore = 0,
               .titleBack = 0};
  DrawBox(s, box);
  for (const OpeningLine& line : kOpeningLines)
    PrintMessageAt(s, line.text, line.fore, 0, line.row, line.column, false);
  PrintMessageAt(s, author, 8, 0, kAuthorRow, kAuthorColumn, false);
  // Records the cursor as on the line under the box's bottom row 17.
  s.display.CursorRow = 18;
  s.display.CursorColumn = 1;
}

namespace {

// Session ticks per minute.
constexpr Millis kMinute = 60 * 1000;

// A session with no Ending recorded is logged as the caller having left.
SessionSummary SummaryOf(const Session& s, const CardState& cards) {
  return SessionSummary{
      .node = s.caller.NodeNumber,
      .caller = s.caller.UserName,
      .line = CallerLineName(s),
      .minutes = (s.platform.clock.Ticks() - s.time.StartTicks) / kMinute,
      .ended =
          std::string(console::SessionEndText(s.Ending.value_or(console::SessionEnd::kCallerLeft))),
      .entered = cards.CardsEntered,
      .deleted = cards.CardsDeleted,
      .sent = cards.AttachmentsSent,
      .received = cards.AttachmentsReceived,
  };
}

// True for one character A-Z in either case; the digits 1-5 are tested first in MainMenu.
bool IsLetter(const std::string& reply) {
  return reply.size() == 1 && Upper(reply)[0] >= 'A' && Upper(reply)[0] <= 'Z';
}

}  // namespace

void MainMenu(Session& s, CardState& cards) {
  for (;;) {
    ClearScreen(s, 0);
    std::string menu = s.caller.AnsiMode ? "1.ans" : "1.asc";
    ShowFile(s, menu);
    // A reply that matches no branch, such as the timeout's "-1", simply redraws the menu.
    const std::string reply = ReadReply(s, 1);
    if (reply == "1") {
      BrowseCards(s, cards);
    } else if (reply == "2") {
      ListNewCards(s, cards);
    } else if (reply == "3") {
      WordSearch(s, cards);
    } else if (reply == "4") {
      EnterCard(s, cards);
    } else if (reply == "5") {
      ClearScreen(s, 0);
      // The loop has no exit of its own; leaving the menu goes through EndDoor.
      EndDoor(s, "Y");
    } else if (IsLetter(reply)) {
      // LetterSearch reads the letter from cards.SearchLetter, upper-cased here.
      cards.SearchLetter = Upper(reply);
      LetterSearch(s, cards);
    }
  }
}

void RunDoor(Session& s) {
  s.program = ProgramInfo{
      kProgramTitle, NEXAL_VERSION, kProgramAuthor, kCommandName, {kCardFileName, kVisitFileName}};
  s.start.SharedConfigName = kSharedConfigName;
  EnterDoorFolder(s);
  // Outside the try below, so the deletion utility writes no call log line.
  if (s.start.Command.Is("DELETE")) {
    Trapped(s, Module::kCards, [&] { DeletionMenu(s); });
    throw ProgramEnd{0};
  }
  s.screen.ClearWindow();
  StartDoor(s);
  CardState cards;
  try {
    FlushInput(s, 0);
    ClearScreen(s, 0);
    PrintMessage(s, "\xfe", 8, 0, false);
    PrintMessage(s, "Detecting Graphics..", 3);
    DetectGraphics(s);
    // A caller whose AnsiMode detects as -1 gets ColorMode -1 as well.
    if (s.caller.AnsiMode == -1) s.caller.ColorMode = -1;
    Trapped(s, Module::kCards, [&] {
      ShowOpeningScreen(s);
      PressEnter(s);
      MainMenu(s, cards);
    });
    // Should the trapped block return, the program ends the same way.
    throw ProgramEnd{0};
  } catch (const ProgramEnd&) {
    // Every way out of a session that started passes here, the error trap's too.
    AppendToCallLog(s.platform.files, SessionLogLine(s.platform.clock.Now(), SummaryOf(s, cards)));
    // Rethrown so that RunDoor's caller still receives the ProgramEnd.
    throw;
  }
}

}  // namespace nexal
