#include "tessaly/platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly {
namespace {

using namespace std::string_literals;

std::vector<TerminalInput> Bytes(const std::string& bytes) {
  std::vector<TerminalInput> in;
  for (char c : bytes) in.push_back(TerminalInput::Byte(static_cast<std::uint8_t>(c)));
  return in;
}

// Every key decoded from the input, all of it received at once.
std::vector<std::string> DecodeAll(const std::vector<TerminalInput>& input) {
  KeyDecoder decoder;
  for (const TerminalInput& in : input) decoder.Push(in);
  std::vector<std::string> keys;
  while (auto key = decoder.Next(false)) keys.push_back(*key);
  EXPECT_TRUE(decoder.Empty());
  return keys;
}

using Keys = std::vector<std::string>;

TEST(KeyDecoder, BytesFromTheTerminal) {
  struct Case {
    std::string bytes;
    Keys keys;
  };
  for (const Case& c : {
           Case{"a", {"a"}}, Case{"Z9 ~", {"Z", "9", " ", "~"}},
           Case{"\x1b", {"\x1b"}},              // Escape alone
           Case{"\x1bx", {"\0-"s}},             // Alt+X
           Case{"\x1bX", {"\0-"s}},             // Alt+Shift+X: the same PC key
           Case{"\x1bn", {"\0\x31"s}},          // Alt+N
           Case{"\x1bO", {"\0\x18"s}},          // Alt+O alone
           Case{"\x1b\x1b", {"\x1b", "\x1b"}},  // two Escapes
           Case{"\x1b"
                "1",
                {"\x1b", "1"}},   // Alt+digit: Escape, then the digit
           Case{"\x7f", {"\b"}},  // DEL is the terminal's Backspace
           Case{"\b", {"\b"}}, Case{"\r", {"\r"}}, Case{"\n", {"\r"}},
           Case{"\x01\x1f", {"\x01", "\x1f"}},  // other controls are themselves
           Case{"\0"s, {}},                     // a lone NUL is no key
           Case{"\xC3\xA9", {}},                // é typed locally: no key
           Case{"a\xE2\x94\x80z", {"a", "z"}},  // a whole UTF-8 sequence is swallowed
           Case{"\x80x", {"x"}},                // a stray continuation byte
       }) {
    EXPECT_EQ(DecodeAll(Bytes(c.bytes)), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, SequencesTheTerminalLibraryDidNotKnow) {
  struct Case {
    std::string bytes;
    Keys keys;
  };
  for (const Case& c : {
           Case{"\x1b[A", {"\0H"s}},   Case{"\x1b[B", {"\0P"s}},   Case{"\x1b[C", {"\0M"s}},
           Case{"\x1b[D", {"\0K"s}},   Case{"\x1b[H", {"\0G"s}},   Case{"\x1b[F", {"\0O"s}},
           Case{"\x1bOA", {"\0H"s}},   Case{"\x1bOP", {"\0;"s}},   Case{"\x1bOS", {"\0>"s}},
           Case{"\x1b[2~", {"\0R"s}},  Case{"\x1b[3~", {"\0S"s}},  Case{"\x1b[5~", {"\0I"s}},
           Case{"\x1b[6~", {"\0Q"s}},  Case{"\x1b[1~", {"\0G"s}},  Case{"\x1b[4~", {"\0O"s}},
           Case{"\x1b[15~", {"\0?"s}}, Case{"\x1b[19~", {"\0B"s}}, Case{"\x1b[21~", {"\0D"s}},
           Case{"\x1b[1;5A", {}},     // Ctrl+Up: no key of ours
           Case{"\x1b[19;2~", {}},    // Shift+F8
           Case{"\x1b[99~x", {"x"}},  // unknown sequence swallowed whole
           Case{"\x1b[?1;2c", {}},    // a terminal's report, not a key
           Case{"\x1bOz", {}},
       }) {
    EXPECT_EQ(DecodeAll(Bytes(c.bytes)), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, KeysRecognisedByTheLibrary) {
  const std::vector<TerminalInput> input = {
      TerminalInput::Key(TerminalKey::kUp), TerminalInput::Byte('q'),
      TerminalInput::Key(TerminalKey::kF8), TerminalInput::Byte(27),
      TerminalInput::Key(TerminalKey::kHome)};
  // Escape followed by a key the library decoded is Escape, then that key.
  EXPECT_EQ(DecodeAll(input), (Keys{"\0H"s, "q", "\0B"s, "\x1b", "\0G"s}));
}

TEST(KeyDecoder, WaitsWhileMoreInputMayFollow) {
  struct Case {
    std::string bytes;
    KeyDecodeStep::Status pending;  // with more input pending
    KeyDecodeStep::Status settled;  // when nothing more comes
    std::size_t consumed;           // when settled
  };
  using S = KeyDecodeStep::Status;
  for (const Case& c : {
           Case{"", S::kPartial, S::kPartial, 0},
           Case{"\x1b", S::kPartial, S::kComplete, 1},
           Case{"\x1bO", S::kPartial, S::kComplete, 2},
           Case{"\x1b[", S::kPartial, S::kNotAKey, 2},
           Case{"\x1b[1;", S::kPartial, S::kNotAKey, 4},
           Case{"\xE2\x94", S::kPartial, S::kNotAKey, 2},
           Case{"\x1bx", S::kComplete, S::kComplete, 2},
           Case{"a", S::kComplete, S::kComplete, 1},
       }) {
    const auto input = Bytes(c.bytes);
    EXPECT_EQ(DecodeKey(input, true).status, c.pending) << testing::PrintToString(c.bytes);
    const KeyDecodeStep settled = DecodeKey(input, false);
    EXPECT_EQ(settled.status, c.settled) << testing::PrintToString(c.bytes);
    EXPECT_EQ(settled.consumed, c.consumed) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, EscapeThenLetterArrivingLaterIsStillAltWhileInputPending) {
  KeyDecoder decoder;
  decoder.Push(TerminalInput::Byte(27));
  EXPECT_FALSE(decoder.Next(true).has_value());
  decoder.Push(TerminalInput::Byte('x'));
  EXPECT_EQ(decoder.Next(true), "\0-"s);
  EXPECT_TRUE(decoder.Empty());

  // Nothing followed the Escape: it is the Escape key, and the letter after it
  // (a later keystroke) is itself.
  decoder.Push(TerminalInput::Byte(27));
  EXPECT_EQ(decoder.Next(false), "\x1b");
  decoder.Push(TerminalInput::Byte('x'));
  EXPECT_EQ(decoder.Next(false), "x");
}

TEST(KeyDecoder, LongNoiseIsDroppedNotHeld) {
  // An endless parameter string cannot hold the queue forever.
  const auto input = Bytes("\x1b[" + std::string(40, '1'));
  const KeyDecodeStep step = DecodeKey(input, true);
  EXPECT_EQ(step.status, KeyDecodeStep::Status::kNotAKey);
  EXPECT_GT(step.consumed, 0u);
}

}  // namespace
}  // namespace tessaly
