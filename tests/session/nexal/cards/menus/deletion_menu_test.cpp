/*
 * Drives DeletionMenu through a test door with scripted sysop keys and checks what it draws and
 * what it leaves in card.dat. A FrameRecorder stands in for the sysop terminal and snapshots rows
 * 1-6 of every drawn screen. It passes key reads, the wait handle and the gone state through to
 * the door's fake terminal. Each test seeds files, queues keys with Press, then calls Run, which
 * counts as success only when the menu returns on its own rather than being ended by the door.
 * Cases cover quitting, deleting a record with its attachment, bad numbers, a missing card file,
 * line editing, idle waiting and stop signals.
 */
#include "nexal/cards/menus/deletion_menu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nexal/cards/store/card_record.hpp"
#include "support/card_session.hpp"
#include "support/test_door.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"
#include "tessaly/platform/terminal/sysop_terminal.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

using tessaly::MakeAttribute;
using tessaly::testing::TestDoor;
using testing::CardBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using testing::MakeCard;
using ::testing::Not;

// The sysop's terminal of the test door, keeping every frame drawn (rows 1-6).
class FrameRecorder final : public tessaly::SysopTerminal {
 public:
  // Holds a reference to the fake terminal, so that terminal must outlive the recorder; the
  // fixture declares door before recorder, which gives that order.
  explicit FrameRecorder(tessaly::FakeTerminal& keys) : keys_(keys) {}
  // One entry per Draw call, each holding six trimmed row texts with index 0 for row 1; Shown
  // relies on that fixed size.
  std::vector<std::vector<std::string>> frames;

  bool IsDrawn() const override { return true; }
  void Draw(const tessaly::ScreenModel& screen) override {
    std::vector<std::string> rows;
    // Trailing blanks are trimmed so expectations can be written without padding to the screen
    // width.
    for (int row = 1; row <= 6; ++row) rows.push_back(tessaly::TrimRight(screen.RowText(row)));
    frames.push_back(rows);
  }
  // Keys, the wait handle and Gone all come from the door's fake terminal, so queued presses and
  // Vanish reach the menu through this recorder.
  std::string ReadKey() override { return keys_.ReadKey(); }
  int WaitHandle() const override { return keys_.WaitHandle(); }
  // Suspend, Resume and Notice do nothing here; the tests only look at the frames.
  void Suspend() override {}
  void Resume() override {}
  void Notice(const std::string&) override {}
  bool Gone() const override { return keys_.Gone(); }

 private:
  tessaly::FakeTerminal& keys_;
};

class DeletionMenuTest : public ::testing::Test {
 protected:
  // The sysop's keys, one by one.
  void Press(const std::string& keys) {
    // Each character becomes its own press, so "1\r" queues '1' and then Enter; multi-byte keys
    // such as extended codes must be pressed directly.
    for (const char key : keys) door.terminal.Press(std::string(1, key));
  }
  // True when the menu returned (the sysop quit).
  bool Run() {
    // RunUntilEnd yields no value when the callable returns normally; a value means the door ended
    // it, as with the exit code 0 checked in the stop-signal tests.
    return !door.RunUntilEnd([&] { DeletionMenu(session); }).has_value();
  }
  std::string Cards() const { return door.files.FileBytes("card.dat").value_or("<none>"); }
  // Whether some frame showed `row` as its line `n` (1-6).
  bool Shown(int n, const std::string& row) const {
    for (const auto& frame : recorder.frames) {
      // n is 1-based; every frame holds exactly six rows, so n outside 1-6 would index past them.
      if (frame[static_cast<std::size_t>(n - 1)] == row) return true;
    }
    return false;
  }

  TestDoor door;
  // Built after door so it can wrap door.terminal; the session below gets the recorder as its
  // terminal, while every other service is the door's.
  FrameRecorder recorder{door.terminal};
  tessaly::Session session{tessaly::Platform{.clock = door.clock,
                                             .files = door.files,
                                             .processes = door.processes,
                                             .environment = door.environment,
                                             .terminal = recorder,
                                             .waiter = door.waiter,
                                             .comm = &door.comm,
                                             .signals = &door.signals}};
  // Three distinct records, used both to build card.dat and to form the expected contents after a
  // deletion.
  const std::vector<CardRecord> three = {MakeCard("Card 1"), MakeCard("Card 2"),
                                         MakeCard("Card 3")};
};

TEST_F(DeletionMenuTest, TheMenu) {
  // Option 2 quits at once, so the final screen is the menu itself with the echoed answer.
  Press("2\r");
  ASSERT_TRUE(Run());
  const tessaly::ScreenModel& screen = session.screen;
  EXPECT_EQ(tessaly::TrimRight(screen.RowText(1)), "[1] Delete Business Card Record");
  EXPECT_EQ(tessaly::TrimRight(screen.RowText(2)), "[2] Quit");
  EXPECT_EQ(tessaly::TrimRight(screen.RowText(3)), "");
  EXPECT_EQ(tessaly::TrimRight(screen.RowText(4)), "? 2");
  EXPECT_EQ(screen.At(1, 1).attr, MakeAttribute(3, 0));
  EXPECT_EQ(screen.At(4, 3).attr, MakeAttribute(3, 0));
  // After Enter the cursor has moved to row 5, below the answer line.
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(Cards(), "<none>");  // quitting touches no file
}

TEST_F(DeletionMenuTest, AnythingButOneQuits) {
  // Only an exact "1" opens the deletion prompt: "11" and " 1" with a leading blank still quit,
  // and so does an empty line. All answers run in the same fixture, so the file list must stay
  // empty across every one of them.
  for (const char* answer : {"2\r", "q\r", "\r", "11\r", " 1\r"}) {
    SCOPED_TRACE(answer);
    Press(answer);
    EXPECT_TRUE(Run());
    EXPECT_EQ(door.files.Names(), std::vector<std::string>{});
  }
}

TEST_F(DeletionMenuTest, DeletesRecordOneOfThreeWithItsAttachment) {
  std::vector<CardRecord> cards = three;
  // Only the first record carries an attachment, and the matching file is seeded so its removal
  // can be seen.
  cards[0].Attachment = "14050906.CCC";
  door.files.SetFile("card.dat", CardBytes(cards));
  door.files.SetFile("14050906.CCC", "<attached screen>");
  // Menu option 1, record number 1, then option 2 to quit once back at the menu.
  Press("1\r1\r2\r");
  ASSERT_TRUE(Run());

  EXPECT_EQ(Cards(), CardBytes({three[1], three[2]}));
  // Only card.dat remains: the attachment file is gone and no working copy is left beside it.
  EXPECT_EQ(door.files.Names(), std::vector<std::string>{"card.dat"});
  EXPECT_TRUE(Shown(1, "Number of Record to Delete: 1"));
  // The record number is right-aligned in two columns, hence two spaces before a single digit.
  EXPECT_TRUE(Shown(2, "Deleting record number  1"));
  EXPECT_TRUE(Shown(3, "Done"));
}

TEST_F(DeletionMenuTest, ZeroOrAWordOrNoSuchNumberDeletesNothing) {
  const struct {
    const char* answer;
    const char* report;  // the number as the answer made it
  } cases[] = {{"0\r", " 0"}, {"abc\r", " 0"}, {"4\r", " 4"}, {"-2\r", "-2"}, {"0.9\r", " 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::vector<CardRecord> cards = three;
    cards[0].Attachment = "14050906.CCC";
    door.files.SetFile("card.dat", CardBytes(cards));
    door.files.SetFile("14050906.CCC", "<attached screen>");
    // Frames from earlier cases are cleared so Shown sees only this case's report.
    recorder.frames.clear();
    Press(std::string("1\r") + c.answer + "2\r");
    ASSERT_TRUE(Run());
    // card.dat and the attachment stay byte for byte as seeded.
    EXPECT_EQ(Cards(), CardBytes(cards));
    EXPECT_EQ(door.files.FileBytes("14050906.CCC"), "<attached screen>");
    EXPECT_EQ(door.files.Names(), (std::vector<std::string>{"14050906.CCC", "card.dat"}));
    // The report is given all the same.
    EXPECT_TRUE(Shown(2, std::string("Deleting record number ") + c.report));
  }
}

TEST_F(DeletionMenuTest, NoCardFile) {
  // With no card.dat the same key sequence still goes through the deletion prompt.
  Press("1\r1\r2\r");
  ASSERT_TRUE(Run());
  // An empty card file now, no copy left over, and no report.
  EXPECT_EQ(door.files.Names(), std::vector<std::string>{"card.dat"});
  EXPECT_EQ(Cards(), "");
  for (const auto& frame : recorder.frames) {
    EXPECT_THAT(frame, Not(Contains("Done")));
  }
  // Back at the menu after it.
  EXPECT_EQ(tessaly::TrimRight(session.screen.RowText(4)), "? 2");
}

TEST_F(DeletionMenuTest, TheLineIsEditedWithBackspace) {
  door.files.SetFile("card.dat", CardBytes(three));
  // "3", taken back, "2": record 2 goes. Extended keys type nothing.
  Press("1\r");
  // Keys are pressed singly here because the up arrow is two bytes, a NUL and 'H', which Press
  // would split into two keys.
  door.terminal.Press("3");
  door.terminal.Press("\b");
  door.terminal.Press(std::string("\0H", 2));  // the up arrow
  door.terminal.Press("2");
  Press("\r2\r");
  ASSERT_TRUE(Run());
  // The line held "2" at Enter, so the second record is the one removed.
  EXPECT_EQ(Cards(), CardBytes({three[0], three[2]}));
  // Both the "3" before the backspace and the final "2" appeared on row 1 in some frame.
  EXPECT_TRUE(Shown(1, "Number of Record to Delete: 3"));
  EXPECT_TRUE(Shown(1, "Number of Record to Delete: 2"));
  EXPECT_TRUE(Shown(2, "Deleting record number  2"));
  EXPECT_EQ(session.screen.At(1, 1).attr, MakeAttribute(3, 0));
}

TEST_F(DeletionMenuTest, WaitsForKeysWithoutSpinning) {
  // The sysop answers after an hour: the door slept through it in a few waits.
  door.terminal.Press("2", 3'600'000);
  door.terminal.Press("\r", 3'600'000);
  ASSERT_TRUE(Run());
  EXPECT_EQ(door.clock.Ticks(), 3'600'000);
  // At most two waits across the hour means the menu blocks on the wait handle instead of polling.
  EXPECT_LE(door.waiter.waits(), 2);
  // Only a few frames are drawn, so the screen is not redrawn while the menu sits idle.
  EXPECT_THAT(recorder.frames.size(), ::testing::Le(4u));
  EXPECT_THAT(recorder.frames.back(),
              ElementsAre("[1] Delete Business Card Record", "[2] Quit", "", "? 2", "", ""));
}

TEST_F(DeletionMenuTest, AStopSignalDuringTheCopyLeavesTheCardFileWhole) {
  // 2000 records make the copy long enough for the stop signal at tick 500 to land inside it.
  const std::string cards = CardBytes(std::vector<CardRecord>(2000, MakeCard("Card")));
  door.files.SetFile("card.dat", cards);
  Press("1\r1\r");
  // Well after the keys are read, well before the copy is through.
  door.signals.RaiseAfter(tessaly::StopSignal::kTerminate, 500);
  // The stop signal ends the door with exit code 0 instead of letting DeletionMenu return.
  EXPECT_EQ(door.RunUntilEnd([&] { DeletionMenu(session); }), 0);
  // card.dat must equal the seeded bytes exactly, with no partial copy remaining beside it.
  EXPECT_TRUE(Cards() == cards) << "card.dat changed";
  EXPECT_EQ(door.files.Names(), std::vector<std::string>{"card.dat"});
  EXPECT_FALSE(Shown(3, "Done"));
}

// With no caller and no terminal the utility has nobody to wait for.
TEST_F(DeletionMenuTest, EndsAtOnceOnAStopSignalOrWhenTheTerminalGoes) {
  // Each case stops the door in its own way; the terminal vanishing at 60,000 ticks bounds how
  // long the menu may wait.
  const struct {
    const char* name;
    std::function<void(TestDoor&)> stop;
  } cases[] = {
      {"terminate", [](TestDoor& d) { d.signals.Raise(tessaly::StopSignal::kTerminate); }},
      {"hang-up", [](TestDoor& d) { d.signals.Raise(tessaly::StopSignal::kHangUp); }},
      {"terminal gone", [](TestDoor& d) { d.terminal.Vanish(60'000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh door, recorder and session per case, so a signal raised in one case cannot carry
    // into the next.
    TestDoor fresh;
    FrameRecorder keys{fresh.terminal};
    tessaly::Session alone{tessaly::Platform{.clock = fresh.clock,
                                             .files = fresh.files,
                                             .processes = fresh.processes,
                                             .environment = fresh.environment,
                                             .terminal = keys,
                                             .waiter = fresh.waiter,
                                             .comm = &fresh.comm,
                                             .signals = &fresh.signals}};
    fresh.files.SetFile("card.dat", CardBytes(three));
    // It happens while the utility waits for the record number.
    for (const char key : std::string("1\r")) fresh.terminal.Press(std::string(1, key));
    // The stop is arranged before the run, after the keys that open the record-number prompt.
    c.stop(fresh);
    EXPECT_EQ(fresh.RunUntilEnd([&] { DeletionMenu(alone); }), 0);
    // The utility must end no later than the 60,000-tick mark.
    EXPECT_LE(fresh.clock.Ticks(), 60'000);
    EXPECT_EQ(fresh.files.FileBytes("card.dat"), CardBytes(three));
  }
}

}  // namespace
}  // namespace nexal
