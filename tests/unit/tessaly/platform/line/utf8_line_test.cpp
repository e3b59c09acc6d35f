// UTF-8 as a layer over the caller's line: CP437 out as UTF-8, UTF-8 in as
// CP437, byte for byte.

#include "tessaly/platform/line/utf8_line.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/line/telnet_line.hpp"

namespace tessaly {
namespace {

class Utf8LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The UTF-8 layer wraps a FakeComm, and fake stays a raw pointer into it for as long as line
    // lives.
    auto inner = std::make_unique<FakeComm>(clock);
    fake = inner.get();
    line = MakeUtf8Line(std::move(inner));
    line->Open(PortSettings{.port = 1});
  }
  // Everything the door can read now.
  std::string Keys() {
    std::string keys;
    while (line->CharactersWaiting()) keys.push_back(static_cast<char>(line->ReadChar()));
    return keys;
  }

  VirtualClock clock;
  FakeComm* fake = nullptr;
  std::unique_ptr<Comm> line;
};

struct BytesCase {
  const char* name;
  std::string from;
  std::string to;
};

std::string CaseName(const ::testing::TestParamInfo<BytesCase>& info) {
  return info.param.name;
}

class Utf8Output : public Utf8LineTest, public ::testing::WithParamInterface<BytesCase> {};

// Send converts CP437 to UTF-8 before the bytes reach the line below.
TEST_P(Utf8Output, CallerGetsUtf8) {
  line->Send(GetParam().from);
  EXPECT_EQ(fake->sent(), GetParam().to);
}

// Bytes below 0x80, escape sequences and controls, NUL and DEL included, pass unchanged; the high
// bytes shown become two- or three-byte characters.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Output,
    ::testing::Values(BytesCase{"AsciiAsItIs", "Name: Jo", "Name: Jo"},
                      BytesCase{"DoubleBoxCorners", "\xC9\xCD\xBB",
                                "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
                      BytesCase{"SingleLinesAndBlocks", "\xC4\xB3\xB0\xDB",
                                "\xE2\x94\x80\xE2\x94\x82\xE2\x96\x91\xE2\x96\x88"},
                      BytesCase{"AccentedLetters", "\x82\x80\x9A", "\xC3\xA9\xC3\x87\xC3\x9C"},
                      BytesCase{"NoBreakSpace", "\xFF", "\xC2\xA0"},
                      BytesCase{"EscapeSequenceUnchanged", "\x1b[1;33m\xDB\x1b[0m",
                                "\x1b[1;33m\xE2\x96\x88\x1b[0m"},
                      BytesCase{"ControlBytesUnchanged", std::string("\r\n\b\a\x0c\x7f\x00\x01", 8),
                                std::string("\r\n\b\a\x0c\x7f\x00\x01", 8)}),
    CaseName);

class Utf8Input : public Utf8LineTest, public ::testing::WithParamInterface<BytesCase> {};

// Receive supplies UTF-8 from the caller; the door reads one CP437 byte per character.
TEST_P(Utf8Input, DoorReadsCp437) {
  fake->Receive(GetParam().from);
  EXPECT_EQ(Keys(), GetParam().to);
}

// Input that is not a valid character CP437 has becomes '?'. A whole four-byte character gives
// one, overlong forms, surrogates and never-used bytes give one per byte, and a sequence cut short
// gives one, after which the interrupting byte is read on its own.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Input,
    ::testing::Values(BytesCase{"AsciiAsItIs", "jo\r", "jo\r"},
                      BytesCase{"AccentedLetters", "Ren\xC3\xA9 \xC3\x87", "Ren\x82 \x80"},
                      BytesCase{"LinesAndSigns", "\xE2\x95\x94\xC2\xA3\xCF\x80", "\xC9\x9C\xE3"},
                      BytesCase{"EscapeSequenceAndControlsUnchanged",
                                std::string("\x1b[A\x08\x7f\x00\x03", 8),
                                std::string("\x1b[A\x08\x7f\x00\x03", 8)},
                      // The PC's glyphs for control codes never arrive as control codes.
                      BytesCase{"ControlGlyphIsUnknown", "\xE2\x98\xBA\xE2\x86\x91", "??"},
                      BytesCase{"CharacterCp437LacksIsUnknown", "\xE2\x82\xAC\xC5\x93", "??"},
                      BytesCase{"FourByteCharacterIsOneUnknown", "a\xF0\x9F\x98\x80z", "a?z"},
                      BytesCase{"StrayContinuationByte", "a\x80z", "a?z"},
                      BytesCase{"BytesNeverInUtf8", "\xC0\xC1\xF5\xFF", "????"},
                      BytesCase{"OverlongSlash", "\xC0\xAF", "??"},
                      BytesCase{"OverlongThreeBytes", "\xE0\x80\xAF", "???"},
                      BytesCase{"Surrogate", "\xED\xA0\x80", "???"},
                      BytesCase{"CutShortByAscii", "\xC3z", "?z"},
                      BytesCase{"CutShortByEscape", "\xE2\x95\x1b[B", "?\x1b[B"},
                      BytesCase{"CutShortByAnotherCharacter", "\xE2\xC3\xA9", "?\x82"}),
    CaseName);

// A partial character is held between reads: E2 95 94 spans three reads and yields one key, and C3
// A9 spans two.
TEST_F(Utf8LineTest, CharacterSplitAcrossReadsIsOneKey) {
  fake->Receive("a\xE2");
  EXPECT_EQ(Keys(), "a");
  fake->Receive("\x95");
  EXPECT_EQ(Keys(), "");
  fake->Receive("\x94\xC3");
  EXPECT_EQ(Keys(), "\xC9");
  fake->Receive("\xA9\r");
  EXPECT_EQ(Keys(), "\x82\r");
}

// DiscardInput drops the held lead byte, so the A9 that follows is a stray continuation and reads
// as '?'.
TEST_F(Utf8LineTest, DiscardedInputLeavesNoHalfCharacter) {
  fake->Receive("\xC3");
  EXPECT_EQ(Keys(), "");
  line->DiscardInput();
  fake->Receive("\xA9x");
  EXPECT_EQ(Keys(), "?x");
}

// Only the UTF-8 layer claims to deliver decoded characters; the fake below does not.
TEST_F(Utf8LineTest, SaysItDeliversDecodedCharacters) {
  EXPECT_TRUE(line->DecodesCallersCharacters());
  EXPECT_FALSE(fake->DecodesCallersCharacters());
}

// What the line below knows about the caller and its carrier comes through.
TEST_F(Utf8LineTest, TellsWhatTheLineBelowKnows) {
  // Both values are asked of the line below on each call, so a later change shows at once.
  EXPECT_EQ(line->CallerRows(), 0);
  fake->set_caller_rows(50);
  EXPECT_EQ(line->CallerRows(), 50);
  EXPECT_FALSE(line->CarrierOnlyByLooking());
  fake->set_carrier_only_by_looking(true);
  EXPECT_TRUE(line->CarrierOnlyByLooking());
}

// The program gets the inner line's descriptors, 7 and 8, unchanged, and its status comes back.
// Nothing passes through the conversion.
TEST_F(Utf8LineTest, TransferGoesThroughTheInnerLineUntouched) {
  fake->set_transfer_descriptors(7, 8);
  int given_in = -1;
  int given_out = -1;
  const int status = line->RunTransfer([&](int in, int out) {
    given_in = in;
    given_out = out;
    return 3;
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(given_in, 7);
  EXPECT_EQ(given_out, 8);
  EXPECT_EQ(fake->sent(), "");
}

// UTF-8 inside telnet: telnet's commands come off first, so they may even
// fall inside a character.
TEST(Utf8OverTelnet, TextIsUtf8InsideTheProtocol) {
  VirtualClock clock;
  auto inner = std::make_unique<FakeComm>(clock);
  FakeComm* fake = inner.get();
  auto line = MakeUtf8Line(MakeTelnetLine(std::move(inner), TelnetStart::kAnswerOnly));
  line->Open(PortSettings{.port = 1});
  // Telnet removes the NOP between C3 and A9 and turns CR LF into CR; the UTF-8 layer then sees C3
  // A9 as one character.
  fake->Receive("\xC3\xff\xf1\xA9\r\n");
  std::string keys;
  while (line->CharactersWaiting()) keys.push_back(static_cast<char>(line->ReadChar()));
  EXPECT_EQ(keys, "\x82\r");
  // Going out, conversion comes first and telnet escaping second; UTF-8 never contains 0xFF, so
  // nothing is doubled.
  line->Send("\xC9\x82");
  EXPECT_EQ(fake->sent(), "\xE2\x95\x94\xC3\xA9");
}

// The caller's window size reaches the door through both layers, and so does a resize.
TEST(Utf8OverTelnet, WindowSizeReportsComeThrough) {
  VirtualClock clock;
  auto inner = std::make_unique<FakeComm>(clock);
  FakeComm* fake = inner.get();
  auto line = MakeUtf8Line(MakeTelnetLine(std::move(inner), TelnetStart::kAnswerOnly));
  line->Open(PortSettings{.port = 1});
  // The two reports, heights 0x32 = 50 and 0x28 = 40, carry no keys, and each one changes
  // CallerRows through both layers.
  fake->Receive(std::string("\xff\xfa\x1f\x00\x50\x00\x32\xff\xf0", 9));
  EXPECT_FALSE(line->CharactersWaiting());
  EXPECT_EQ(line->CallerRows(), 50);
  fake->Receive(std::string("\xff\xfa\x1f\x00\x50\x00\x28\xff\xf0", 9));
  EXPECT_FALSE(line->CharactersWaiting());
  EXPECT_EQ(line->CallerRows(), 40);
}

}  // namespace
}  // namespace tessaly
