#include "tessaly/door/input_loop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_door.hpp"
#include "tessaly/door/display_files.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/terminal/key_codes.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TestDoor;

constexpr Millis kSecond = 1000;
constexpr Millis kMinute = 60 * kSecond;

const std::string kUp = ExtendedKey(scan::kUp);
const std::string kF5 = ExtendedKey(scan::kF5);
const std::string kF10 = ExtendedKey(scan::kF10);

// A remote caller who came in at 10:00 and started the door now with an hour
// left, the cursor at row 5, column 10.
void PrepareCaller(TestDoor& door) {
  Session& s = door.session;
  door.StartRemote();
  s.caller.DropFileType = kDoorSys;
  s.caller.TimeAllowed = 60;
  s.caller.LogonMinute = 10 * 60;
  const CivilTime now = door.clock.Now();
  s.time.DoorStartMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  ComputeTimeLeft(s);
  s.display.CursorRow = 5;
  s.display.CursorColumn = 10;
}

class GetInputTest : public ::testing::Test {
 protected:
  GetInputTest() { PrepareCaller(door); }

  std::optional<int> Ask(const InputRequest& request) {
    return door.RunUntilEnd([&] { GetInput(s, request); });
  }
  Millis Elapsed() const { return door.clock.Ticks() - start_; }

  TestDoor door;
  Session& s = door.session;
  Millis start_ = door.clock.Ticks();
};

TEST_F(GetInputTest, OneKeyAnswerEchoesAndEndsTheLine) {
  door.comm.Receive("1", 3 * kSecond);
  EXPECT_EQ(Ask({.maxLength = 1, .timeout = 180, .autoReturn = 1}), std::nullopt);
  EXPECT_EQ(s.input.InputResult, "1");
  EXPECT_EQ(door.comm.sent(),
            "\x1b[5;10f\x1b[1;37;40m\x1b[0m"    // the empty prompt places the cursor
            "\x1b[5;10f\x1b[1;37;40m1\x1b[0m"   // the echo
            "\r\n");
  EXPECT_EQ(door.ScreenCell(5, 10).ch, '1');
  EXPECT_EQ(s.display.CursorRow, 6);
  EXPECT_EQ(s.display.CursorColumn, 1);
  EXPECT_EQ(Elapsed(), 3 * kSecond);
}

TEST_F(GetInputTest, KeepLineEndsWithoutLineFeedOnce) {
  s.input.KeepLine = 1;
  door.comm.Receive("ok\r");
  Ask({});
  EXPECT_EQ(s.input.InputResult, "ok");
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("\r\n")));
  EXPECT_EQ(s.input.KeepLine, 0);
}

TEST_F(GetInputTest, BellPastMaxLengthKeepsTheFirstCharacters) {
  door.comm.Receive("abcd\r");
  Ask({.maxLength = 3, .autoReturn = 0});
  EXPECT_EQ(s.input.InputResult, "abc");
  EXPECT_EQ(std::count(door.comm.sent().begin(), door.comm.sent().end(), '\a'), 1);
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x1b[5;13f\x1b[1;37;40m\x1b[0m\a"));
}

TEST_F(GetInputTest, EightBitAndControlBytesAreRefused) {
  door.comm.Receive("a\xe9\x01z\r");
  Ask({});
  EXPECT_EQ(s.input.InputResult, "az");
}

// A UTF-8 caller's accented letter arrives decoded: it is a letter, taken and echoed.
TEST_F(GetInputTest, DecodedLettersAbove127AreTaken) {
  door.comm.set_decodes_callers_characters(true);
  door.comm.Receive("Jos\x82\x01\r");
  Ask({});
  EXPECT_EQ(s.input.InputResult, "Jos\x82");
  EXPECT_THAT(door.comm.sent(), HasSubstr("\x82"));
}

// PuTTY and many other clients send DEL for their Backspace key.
TEST_F(GetInputTest, CallersDeleteIsBackspace) {
  for (const std::string erase : {"\b", "\x7f"}) {
    SCOPED_TRACE(static_cast<int>(erase[0]));
    door.comm.Receive("abc" + erase + "d\r");
    door.comm.TakeSent();
    Ask({});
    EXPECT_EQ(s.input.InputResult, "abd");
    EXPECT_THAT(door.comm.sent(), HasSubstr("c\x1b[0m\b \b\x1b[5;12f"));
    EXPECT_EQ(door.ScreenRow(5), std::string(9, ' ') + "abd");
    s.display.CursorRow = 5;
    s.display.CursorColumn = 10;
  }
}

// The caller types ahead: a reply that fills itself, then what comes next.
struct HabitCase {
  const char* name;
  int first_length;        // of the first reply (autoReturn); 0: ended by Enter
  std::string first_keys;  // arrive at once
  std::string later_keys;  // arrive at `later_at` ms after the first
  Millis later_at;
  std::string first_reply;
  std::string second_reply;  // the next question's answer, of up to 10 characters
};

const HabitCase kHabitCases[] = {
    {"EnterAfterTenDigitsIsDropped", 10, "5550100123\r", "acme\r", 500, "5550100123", "acme"},
    {"EnterAfterOneKeyIsDropped", 1, "4\r", "x\r", 500, "4", "x"},
    {"CrLfAfterAFilledReplyIsDropped", 1, "4\r\n", "x\r", 500, "4", "x"},
    {"CrNulAfterAFilledReplyIsDropped", 1, std::string("4\r\0", 3), "x\r", 500, "4", "x"},
    {"EnterTypedSeparatelyWithin400Ms", 1, "4", "\rx\r", 400, "4", "x"},
    {"EnterAfter400MsAnswers", 1, "4", "\rx\r", 401, "4", ""},
    {"OnlyTheVeryNextKeyIsHabit", 1, "4y\r", "", 0, "4", "y"},
    {"SecondEnterAnswers", 1, "4\r\r", "x\r", 500, "4", ""},
    {"EnterAfterAReplyEndedByEnterAnswers", 0, "abc\r\r", "x\r", 500, "abc", ""},
};

void PrintTo(const HabitCase& c, std::ostream* out) {
  *out << c.name;
}

class HabitualEnterTest : public GetInputTest, public ::testing::WithParamInterface<HabitCase> {};

TEST_P(HabitualEnterTest, SecondQuestionGetsItsOwnAnswer) {
  const HabitCase& c = GetParam();
  door.comm.Receive(c.first_keys);
  if (!c.later_keys.empty()) door.comm.Receive(c.later_keys, door.clock.Ticks() + c.later_at);
  const int first_length = c.first_length > 0 ? c.first_length : 10;
  Ask({.maxLength = first_length, .timeout = 180, .autoReturn = c.first_length > 0 ? 1 : 0});
  EXPECT_EQ(s.input.InputResult, c.first_reply);
  Ask({.maxLength = 10, .timeout = 180, .autoReturn = 1});
  EXPECT_EQ(s.input.InputResult, c.second_reply);
}

INSTANTIATE_TEST_SUITE_P(TypedAhead, HabitualEnterTest, ::testing::ValuesIn(kHabitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetInputTest, TheSysopsHabitualEnterIsDroppedToo) {
  door.comm.Receive("4");
  door.terminal.Press("\r", door.clock.Ticks() + 300);
  door.terminal.Press("x", door.clock.Ticks() + 600);
  door.terminal.Press("\r", door.clock.Ticks() + 700);
  Ask({.maxLength = 1, .autoReturn = 1});
  EXPECT_EQ(s.input.InputResult, "4");
  Ask({.maxLength = 10});
  EXPECT_EQ(s.input.InputResult, "x");
}

// A screen shown between two questions reads the caller's keys too: the
// habitual Enter it takes is the very next key, and a later Enter answers.
TEST_F(GetInputTest, HabitualEnterTakenDuringAScreenEndsTheWindow) {
  door.files.SetFile("menu.asc", "Press 1 to 5");
  door.comm.Receive("4\r");
  door.comm.Receive("\r", door.clock.Ticks() + 300);
  Ask({.maxLength = 1, .timeout = 180, .autoReturn = 1});
  std::string menu = "menu.asc";
  ShowFile(s, menu);
  Ask({.maxLength = 10, .timeout = 180, .autoReturn = 1});
  EXPECT_EQ(s.input.InputResult, "");
  EXPECT_LT(Elapsed(), 2 * kSecond);
}

// Whatever the next screen asks for, an Enter that comes once the caller has
// seen it is his answer; only one in the same motion as the one-key choice is habit.
enum class NextPrompt { kField, kPause, kDisplayFile };

struct NextPromptCase {
  const char* name;
  NextPrompt prompt;
  Millis enter_after;  // of the key that filled the one-key reply
  bool taken;
};

const NextPromptCase kNextPromptCases[] = {
    {"FieldEnterInTheSameMotionDropped", NextPrompt::kField, 0, false},
    {"FieldEnterWithin400MsDropped", NextPrompt::kField, 400, false},
    {"FieldEnterJustAfterTaken", NextPrompt::kField, 401, true},
    {"FieldEnterWellAfterTaken", NextPrompt::kField, 1850, true},
    {"PauseEnterInTheSameMotionDropped", NextPrompt::kPause, 0, false},
    {"PauseEnterWithin400MsDropped", NextPrompt::kPause, 400, false},
    {"PauseEnterHalfASecondAfterTaken", NextPrompt::kPause, 500, true},
    {"PauseEnterWellAfterTaken", NextPrompt::kPause, 1850, true},
    {"DisplayFileEnterInTheSameMotionDropped", NextPrompt::kDisplayFile, 0, false},
    {"DisplayFileEnterWithin400MsDropped", NextPrompt::kDisplayFile, 400, false},
    {"DisplayFileEnterHalfASecondAfterTaken", NextPrompt::kDisplayFile, 500, true},
    {"DisplayFileEnterWellAfterTaken", NextPrompt::kDisplayFile, 1850, true},
};

void PrintTo(const NextPromptCase& c, std::ostream* out) {
  *out << c.name;
}

class EnterAfterAOneKeyChoiceTest : public GetInputTest,
                                    public ::testing::WithParamInterface<NextPromptCase> {};

TEST_P(EnterAfterAOneKeyChoiceTest, IsAnAnswerOnceTheScreenIsThere) {
  const NextPromptCase& c = GetParam();
  door.files.SetFile("menu.asc", "Press 1 to 5");
  const Millis filled = door.clock.Ticks();
  door.comm.Receive("4");
  door.comm.Receive("\r", filled + c.enter_after);
  door.comm.Receive("x\r", filled + c.enter_after + 100);
  Ask({.maxLength = 1, .timeout = 180, .autoReturn = 1});
  ASSERT_EQ(s.input.InputResult, "4");
  switch (c.prompt) {
    case NextPrompt::kField:
      Ask({.maxLength = 10, .timeout = 180, .autoReturn = 1});
      break;
    case NextPrompt::kPause:
      ASSERT_EQ(door.RunUntilEnd([&] { PressEnter(s); }), std::nullopt);
      break;
    case NextPrompt::kDisplayFile: {
      std::string menu = "menu.asc";
      ShowFile(s, menu);
      Ask({.maxLength = 1, .timeout = 180, .autoReturn = 1});
      break;
    }
  }
  // Taken, the Enter ends the question; dropped, the next key answers it.
  EXPECT_EQ(s.input.InputResult, c.taken ? "" : "x");
  EXPECT_EQ(Elapsed(), c.enter_after + (c.taken ? 0 : 100));
}

INSTANTIATE_TEST_SUITE_P(NextScreen, EnterAfterAOneKeyChoiceTest,
                         ::testing::ValuesIn(kNextPromptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetInputTest, BackspaceOnAnEmptyAnswerSendsNothing) {
  door.comm.Receive("\b\r");
  door.comm.TakeSent();
  Ask({});
  EXPECT_EQ(s.input.InputResult, "");
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("\b")));
}

TEST_F(GetInputTest, TimesOutAt181SecondsWithoutLineFeed) {
  door.comm.Receive("abc", 10 * kSecond);  // typing does not extend the time-out
  EXPECT_EQ(Ask({.timeout = 180}), std::nullopt);
  EXPECT_EQ(s.input.InputResult, "-1");
  EXPECT_EQ(Elapsed(), 181 * kSecond);
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("\r\n")));
}

TEST_F(GetInputTest, TimeOutCountsThroughMidnight) {
  TestDoor late(CivilTime{1996, 12, 10, 23, 59, 0, 0});
  PrepareCaller(late);
  const Millis started = late.clock.Ticks();
  late.RunUntilEnd([&] { GetInput(late.session, {.timeout = 120}); });
  EXPECT_EQ(late.session.input.InputResult, "-1");
  EXPECT_EQ(late.clock.Ticks() - started, 121 * kSecond);
}

TEST_F(GetInputTest, IdleCallerIsLoggedOffAfter301Seconds) {
  EXPECT_EQ(Ask({}), 0);
  const std::string& sent = door.comm.sent();
  const std::string text = "Keyboard timeout after 5.0 minutes . . .";
  EXPECT_THAT(sent, HasSubstr("\x1b[1;31;40m" + text + "\x1b[0m\a\r\n"));
  EXPECT_THAT(sent, HasSubstr("Thank you for using"));
  EXPECT_EQ(Elapsed(), (301 + 3) * kSecond);  // then the 3-second pause
}

TEST_F(GetInputTest, IdleCountsThroughMidnight) {
  TestDoor late(CivilTime{1996, 12, 10, 23, 58, 0, 0});
  PrepareCaller(late);
  const Millis started = late.clock.Ticks();
  EXPECT_EQ(late.RunUntilEnd([&] { GetInput(late.session, {}); }), 0);
  EXPECT_EQ(late.clock.Ticks() - started, (301 + 3) * kSecond);
  EXPECT_THAT(late.comm.sent(), HasSubstr("Keyboard timeout after 5.0 minutes"));
}

TEST_F(GetInputTest, EveryPrintableKeyRestartsTheIdleCount) {
  door.comm.Receive("a", 200 * kSecond);
  door.comm.Receive("b", 400 * kSecond);
  door.comm.Receive("\r", 600 * kSecond);
  EXPECT_EQ(Ask({}), std::nullopt);
  EXPECT_EQ(s.input.InputResult, "ab");
}

TEST_F(GetInputTest, TimeExpiresOnceTheBarShowsOneMinuteLeft) {
  s.caller.TimeAllowed = 10;
  ComputeTimeLeft(s);
  for (int i = 1; i <= 5; ++i) door.comm.Receive("x", i * 100 * kSecond);
  EXPECT_EQ(Ask({}), 0);
  EXPECT_THAT(door.comm.sent(), HasSubstr("Sorry, but your time has expired!"));
  // 10:14:00 is the first refresh with 1 minute left; the next pass ends the call.
  EXPECT_EQ(door.clock.Now().minute, 14);
  EXPECT_EQ(door.clock.Now().second, 1);
}

TEST_F(GetInputTest, TwoUpArrowsGiveTenMinutesAtOnce) {
  s.caller.TimeAllowed = 10;
  ComputeTimeLeft(s);
  door.terminal.Press(kUp, kSecond);
  door.terminal.Press(kUp, kSecond);
  door.comm.Receive("\r", 2 * kSecond);
  Ask({});
  EXPECT_EQ(s.time.TimeAdjust, -10);
  EXPECT_EQ(s.caller.TimeLeft, 20);
  EXPECT_EQ(door.ScreenRow(25).substr(70, 3), " 20");
}

TEST_F(GetInputTest, CallerEscapeSequencesNeverReachTheSysopKeys) {
  s.caller.DropFileType = kPcboardSys;
  s.caller.SysopNext = " ";
  // Up, F10, F8, Alt-X and a PC extended key as a caller's terminal might send them.
  door.comm.Receive(std::string("\x1b[A\x1b[21~\x1bOS\x1bx\0H\r", 15));
  Ask({});
  EXPECT_EQ(s.input.InputResult, "[A[21~OSxH");
  EXPECT_EQ(s.time.TimeAdjust, 0);
  EXPECT_EQ(s.caller.SysopNext, " ");
  EXPECT_EQ(s.input.ChatActive, 0);
}

TEST_F(GetInputTest, RemoteStarIsDroppedOnlyThroughTheFossilDriver) {
  door.comm.Receive("*a*\r");
  Ask({});
  EXPECT_EQ(s.input.InputResult, "*a*");
  s.start.FossilMode = 1;
  door.comm.Receive("*a*\r");
  Ask({});
  EXPECT_EQ(s.input.InputResult, "a");
}

TEST_F(GetInputTest, LocalKeyWinsOverTheCallersInTheSamePass) {
  door.comm.Receive("r\r", kSecond);
  door.terminal.Press("L", kSecond);
  Ask({});
  EXPECT_EQ(s.input.InputResult, "L");
}

TEST_F(GetInputTest, LongAnswerWrapsAndBackspaceReturnsAcrossTheRow) {
  s.display.CursorColumn = 1;
  const std::string first = std::string(70, 'a') + " abcdefgh";  // reaches column 80 at 'h'
  door.comm.Receive(first + "ij", kSecond);
  Ask({.timeout = 5});  // ends by time-out: look at the screen mid-answer
  EXPECT_EQ(door.ScreenRow(5), std::string(70, 'a'));
  EXPECT_EQ(door.ScreenRow(6), "abcdefghij");
  EXPECT_EQ(s.display.CursorRow, 6);

  // The same answer again, then backspaced back across the row and finished.
  TestDoor other;
  PrepareCaller(other);
  other.session.display.CursorColumn = 1;
  other.comm.Receive(first + std::string(9, '\b') + "\b" + "Z\r", kSecond);
  other.RunUntilEnd([&] { GetInput(other.session, {}); });
  EXPECT_EQ(other.session.input.InputResult, std::string(70, 'a') + "Z");
  EXPECT_EQ(other.ScreenRow(5), std::string(70, 'a') + "Z");
  EXPECT_EQ(other.ScreenRow(6), "");
}

TEST_F(GetInputTest, WrappedAnswerComesBackWhole) {
  s.display.CursorColumn = 1;
  const std::string answer = std::string(70, 'a') + " abcdefgh more words";
  door.comm.Receive(answer + "\r", kSecond);
  Ask({});
  EXPECT_EQ(s.input.InputResult, answer);
}

TEST_F(GetInputTest, TwelveMinuteChatGivesTwelveMinutesBackAndRestoresTheAnswer) {
  s.screen.ConsoleWrite("\x1b[2;1Hthe caller's screen");
  door.comm.Receive("hel", kSecond);
  door.terminal.Press(kF10, 2 * kSecond);
  // Sysop and caller type in the chat; activity keeps the idle limit away.
  for (int minute = 1; minute <= 11; ++minute) door.terminal.Press("x", 2 * kSecond + minute * kMinute);
  door.terminal.Press("\r", 2 * kSecond + 11 * kMinute + kSecond);
  door.terminal.Press("\x1b", 2 * kSecond + 12 * kMinute);
  door.comm.Receive("\r", 2 * kSecond + 12 * kMinute + kSecond);  // ends the pause
  door.comm.Receive("lo\r", 2 * kSecond + 12 * kMinute + 2 * kSecond);
  const std::int16_t left_before = s.caller.TimeLeft;

  EXPECT_EQ(Ask({}), std::nullopt);
  EXPECT_EQ(s.input.InputResult, "hello");
  EXPECT_EQ(s.time.TimeAdjust, -12);
  EXPECT_EQ(s.input.ChatActive, 0);
  EXPECT_THAT(door.comm.sent(), HasSubstr("Sysop CHAT active at 10:05"));
  EXPECT_THAT(door.comm.sent(), HasSubstr("Sysop CHAT ended at 10:17"));
  EXPECT_EQ(door.ScreenRow(2), "the caller's screen");
  EXPECT_EQ(door.ScreenRow(5).substr(9), "hello");
  // 12 minutes passed and 12 were given back.
  ComputeTimeLeft(s);
  EXPECT_EQ(s.caller.TimeLeft, left_before);
}

TEST_F(GetInputTest, DosShellSuspendsTheTerminalAndComesBack) {
  s.screen.ConsoleWrite("\x1b[3;1Hbefore the shell");
  bool shell_ran = false;
  door.processes.OnShell([&] {
    shell_ran = true;
    EXPECT_TRUE(door.terminal.suspended());
    // The caller has been told before the shell starts, not after it.
    EXPECT_THAT(door.comm.flushed(), HasSubstr("Sysop has exited to DOS ..."));
    door.clock.Advance(10 * kMinute);  // the sysop takes his time
  });
  door.comm.Receive("ab", kSecond);
  door.terminal.Press(kF5, 2 * kSecond);
  door.comm.Receive("\r", 10 * kMinute + 5 * kSecond);  // the pause after the shell
  door.comm.Receive("c\r", 10 * kMinute + 6 * kSecond);
  EXPECT_EQ(Ask({}), std::nullopt);
  EXPECT_TRUE(shell_ran);
  EXPECT_FALSE(door.terminal.suspended());
  EXPECT_EQ(s.input.InputResult, "abc");
  EXPECT_THAT(door.comm.sent(), HasSubstr("Sysop has exited to DOS ..."));
  EXPECT_THAT(door.comm.sent(), HasSubstr("I'm back. Thanks for waiting!"));
  EXPECT_EQ(door.ScreenRow(3), "before the shell");
}

TEST_F(GetInputTest, CarrierLossEndsTheSessionWithoutFarewell) {
  s.caller.BbsName = "Nexal BBS";
  door.comm.LoseCarrier(20 * kSecond);
  EXPECT_EQ(Ask({}), 0);
  EXPECT_EQ(Elapsed(), 20 * kSecond);
  EXPECT_EQ(door.ScreenRow(10), std::string(19, ' ') + "Carrier lost ... Loading Nexal BBS");
  EXPECT_EQ(door.ScreenCell(10, 20).attr, MakeAttribute(12, 0));
  EXPECT_EQ(door.ScreenCell(10, 36).attr, MakeAttribute(11, 0));
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("Thank you")));
}

TEST_F(GetInputTest, HangUpSignalEndsLikeACarrierLoss) {
  s.caller.BbsName = "Nexal BBS";
  door.signals.Raise(StopSignal::kHangUp);
  EXPECT_EQ(Ask({}), 0);
  EXPECT_EQ(door.ScreenRow(10), std::string(19, ' ') + "Carrier lost ... Loading Nexal BBS");
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("Thank you")));
}

TEST_F(GetInputTest, TerminateSignalEndsWithoutFarewellButClosesInOrder) {
  door.signals.Raise(StopSignal::kTerminate);
  EXPECT_EQ(Ask({}), 0);
  EXPECT_THAT(door.comm.sent(), Not(HasSubstr("Thank you")));
  EXPECT_EQ(door.comm.closes(), 1);
}

TEST_F(GetInputTest, F8EndsTheSessionWithTheFarewell) {
  s.caller.BbsName = "  Nexal BBS  ";
  s.program.ProgramTitle = "Nexal Business Cards";
  door.terminal.Press(ExtendedKey(scan::kF8), kSecond);
  EXPECT_EQ(Ask({}), 0);
  EXPECT_THAT(door.comm.sent(), HasSubstr("Thank you for using \x1b[0m"));
  EXPECT_THAT(door.comm.sent(), HasSubstr("Nexal Business Cards"));
  EXPECT_THAT(door.comm.sent(), HasSubstr("Please wait while \x1b[0m"));
  EXPECT_EQ(door.comm.closes(), 1);
}

TEST_F(GetInputTest, PortIsReopenedInLongPausesOfARemoteCaller) {
  door.comm.Receive("\r", 120 * kSecond);
  Ask({});
  // Three re-opens in each window, two seconds apart.
  EXPECT_EQ(door.comm.opens(), 1 + 6);
  EXPECT_TRUE(door.comm.is_open());
}

TEST_F(GetInputTest, LocalSessionNeverReopensThePort) {
  door.comm.Close();
  door.StartLocal();
  door.terminal.Press("\r", 120 * kSecond);
  Ask({});
  EXPECT_EQ(door.comm.opens(), 1);
}

TEST(KeyCodeOfKeys, SetsLastKeyCode) {
  TestDoor door;
  KeyCode(door.session, "A");
  EXPECT_EQ(door.session.input.LastKeyCode, 65);
  KeyCode(door.session, ExtendedKey(scan::kUp));
  EXPECT_EQ(door.session.input.LastKeyCode, 18432);
}

TEST(SecondsTodayClock, FromTheClockText) {
  TestDoor door(CivilTime{1996, 12, 10, 23, 59, 59, 999});
  EXPECT_EQ(SecondsToday(door.session), 86399);
  door.clock.Advance(1);
  EXPECT_EQ(SecondsToday(door.session), 0);
}

}  // namespace
}  // namespace tessaly
