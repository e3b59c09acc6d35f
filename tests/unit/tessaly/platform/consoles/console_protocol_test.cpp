/*
 * Checks the console link's wire form: frames of a type letter, a little-endian 16-bit length and
 * a payload, decoded one at a time by DecodeFrame or gathered from a byte stream by FrameReader.
 * On top of frames sit the messages: a node summary, keys, session ends, and screen changes made
 * by DiffScreens from two screen copies, then encoded, decoded and applied to a ScreenModel. The
 * last test takes the console's side, handing TakeNodeMessage each frame type a node may send and
 * checking what happens to the console's screen copy.
 */
#include "tessaly/platform/consoles/console_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::console {
namespace {

using namespace std::string_literals;

// Views the string's bytes without copying, so the string must outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A complete frame reports its own length in consumed and leaves any bytes after it. Partial and
// bad input consume nothing, and a frame is compared only when it is complete.
TEST(ConsoleFrames, DecodedFromTheFront) {
  struct Case {
    const char* name;
    std::string bytes;
    FrameStep::Status status;
    std::size_t consumed;
    Frame frame;
  };
  using S = FrameStep::Status;
  for (const Case& c : {
           Case{"attach", "A\0\0"s, S::kComplete, 3, {Type::kAttach, ""}},
           Case{"a key, then more", "K\1\0xQ\0\0"s, S::kComplete, 4, {Type::kKey, "x"}},
           Case{"an extended key", "K\2\0\0H"s, S::kComplete, 5, {Type::kKey, "\0H"s}},
           Case{"nothing yet", "", S::kPartial, 0, {Type::kList, ""}},
           Case{"half a header", "K\1"s, S::kPartial, 0, {Type::kList, ""}},
           Case{"half a payload", "K\2\0\0"s, S::kPartial, 0, {Type::kList, ""}},
           Case{"an unknown type", "Z\0\0"s, S::kBad, 0, {Type::kList, ""}},
           Case{"a key too long", "K\3\0abc"s, S::kBad, 0, {Type::kList, ""}},
           Case{"a payload where none may be", "A\1\0x"s, S::kBad, 0, {Type::kList, ""}},
           Case{"a screen past the most", "C\xff\xff"s, S::kBad, 0, {Type::kList, ""}},
       }) {
    // The length is the two bytes after the type, low byte first: "K\2\0" announces a 2-byte
    // payload, so five bytes make the frame. A key longer than two bytes, any payload on an
    // attach, and a screen length of 65535 are refused.
    const FrameStep step = DecodeFrame(Bytes(c.bytes));
    EXPECT_EQ(step.status, c.status) << c.name;
    EXPECT_EQ(step.consumed, c.consumed) << c.name;
    if (c.status == S::kComplete) {
      EXPECT_EQ(step.frame, c.frame) << c.name;
    }
  }
}

// 300 is 0x012C, so the length bytes are 0x2C then 0x01.
TEST(ConsoleFrames, EncodedWithTypeAndLittleEndianLength) {
  EXPECT_EQ(EncodeFrame(Type::kDetach), "Q\0\0"s);
  EXPECT_EQ(EncodeFrame(Type::kKey, "\0D"s), "K\2\0\0D"s);
  EXPECT_EQ(EncodeFrame(Type::kScreen, std::string(300, 'x')).substr(0, 3), "C\x2c\x01"s);
}

// Feeding one byte at a time goes through every partial state. Next is drained after each Add
// because one byte may finish a frame, and Pending is false once every byte has formed a frame.
TEST(ConsoleFrames, ReaderTakesFramesArrivingInPiecesAndStaysBadAfterGarbage) {
  FrameReader reader;
  const std::string stream = EncodeFrame(Type::kAttach) + EncodeFrame(Type::kKey, "a") +
                             EncodeFrame(Type::kKey, "\0;"s);
  std::vector<Frame> frames;
  for (char c : stream) {
    reader.Add(std::string(1, c));
    while (auto frame = reader.Next()) frames.push_back(*frame);
  }
  EXPECT_EQ(frames, (std::vector<Frame>{{Type::kAttach, ""}, {Type::kKey, "a"}, {Type::kKey, "\0;"s}}));
  EXPECT_FALSE(reader.Pending());

  reader.Add("K\1");
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.Pending());
  // The NUL and 'a' finish the pending key. The reader then finds \x99 where a type should be,
  // turns bad, and stays bad, so a valid detach added later yields nothing.
  reader.Add("\0a\x99garbage"s);
  EXPECT_EQ(reader.Next(), (Frame{Type::kKey, "a"}));
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.Bad());
  reader.Add(EncodeFrame(Type::kDetach));
  EXPECT_FALSE(reader.Next());
}

// Node and time left are 16-bit and idle is 32-bit, all low byte first: 258 is 02 01, 45 is 2D 00,
// and 70000 is 0x11170, written 70 11 01 00. Each text follows a length byte: 12 for the caller,
// then 9 and 9. Decoding refuses one byte too few or too many.
TEST(ConsoleMessages, SummaryRoundTripAndExactBytes) {
  const Summary summary{.node = 258, .time_left = 45, .idle = 70000, .caller = "Dana Example",
                        .line = "/FD 38400", .top = "Main menu"};
  const std::string bytes = EncodeSummary(summary);
  EXPECT_EQ(bytes, "\x02\x01\x2d\x00\x70\x11\x01\x00\x0c"
                   "Dana Example\x09/FD 38400\x09Main menu"s);
  EXPECT_EQ(DecodeSummary(bytes), summary);
  EXPECT_FALSE(DecodeSummary(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(DecodeSummary(bytes + "x"));
}

// A key is one byte, or two bytes when the first is NUL, as for an extended key. A session end is
// exactly one byte of a known value; 0 and 8 are not among them.
TEST(ConsoleMessages, KeysAndEnds) {
  EXPECT_EQ(DecodeKey("a"), "a");
  EXPECT_EQ(DecodeKey("\0H"s), "\0H"s);
  for (const std::string& bad : {""s, "\0"s, "ab"s, "abc"s}) EXPECT_FALSE(DecodeKey(bad));
  EXPECT_EQ(DecodeSessionEnd("\2"), SessionEnd::kCarrierLost);
  for (const std::string& bad : {""s, "\0"s, "\x08"s, "\1\1"s}) EXPECT_FALSE(DecodeSessionEnd(bad));
  EXPECT_EQ(SessionEndText(SessionEnd::kCallerLeft), "the caller left");
  EXPECT_EQ(SessionEndText(SessionEnd::kTimeExpired), "the caller's time expired");
}

// Each cell is 16 bits, with the attribute in the high byte and the character in the low byte, so
// 0x0720 is a blank with attribute 7.
ScreenCopy Blank() {
  ScreenCopy copy;
  copy.fill(0x0720);
  return copy;
}

TEST(ConsoleMessages, ScreenChangesJoinNearbyCells) {
  const ScreenCopy before = Blank();
  ScreenCopy after = before;
  after[0] = 0x1E41;     // 'A' yellow on blue
  after[3] = 0x0742;     // two unchanged cells between: one run
  after[100] = 0x8F43;   // three between: a run of its own (blinking white)
  // After the two copies come the cursor row, column and visibility. Changed cells close together
  // go as one run that also carries the unchanged cells between them, so the run at 0 holds four
  // cells.
  const auto change = DiffScreens(&before, after, 2, 5, false, false);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->runs,
            (std::vector<CellRun>{{0, {{'A', 0x1E}, {' ', 7}, {' ', 7}, {'B', 7}}},
                                  {100, {{'C', 0x8F}}}}));
  // Cursor row, column and visibility take one byte each. Each run is a 16-bit start and a 16-bit
  // count, low byte first, followed by a character byte and an attribute byte per cell, so start
  // 100 is 64 00.
  const std::string bytes = EncodeScreenChange(*change);
  EXPECT_EQ(bytes, "\x02\x05\x00"
                   "\x00\x00\x04\x00" "A\x1e \x07 \x07" "B\x07"
                   "\x64\x00\x01\x00" "C\x8f"s);
  EXPECT_EQ(DecodeScreenChange(bytes), change);

  // With the last flag false and no cell changed, there is nothing to send. With it true, a change
  // with no runs still comes out.
  EXPECT_FALSE(DiffScreens(&before, before, 1, 1, true, false));
  const auto moved = DiffScreens(&before, before, 3, 4, true, true);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->runs.empty());
  // With no earlier copy, the whole screen goes as one run of kScreenCells cells, and even that
  // encoding fits within one frame's payload.
  const auto whole = DiffScreens(nullptr, before, 1, 1, true, false);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->runs.size(), 1u);
  EXPECT_EQ(whole->runs[0].cells.size(), static_cast<std::size_t>(kScreenCells));
  EXPECT_LE(EncodeScreenChange(*whole).size(), kMostPayload);
}

// Rows must lie from 1 to 25 and columns from 1 to 80, and visibility must be 0 or 1. A run needs
// at least one cell, must end within the screen, and must have all of its cells present.
TEST(ConsoleMessages, BadScreenChangesAreRefused) {
  for (const std::string& bad : {
           ""s, "\x01\x01"s,                      // no cursor
           "\x00\x01\x01"s, "\x1a\x01\x01"s,      // row 0, row 26
           "\x01\x51\x01"s, "\x01\x01\x02"s,      // column 81, visibility 2
           "\x01\x01\x01\x00\x00"s,               // half a run header
           "\x01\x01\x01\x00\x00\x00\x00"s,       // a run of no cells
           "\x01\x01\x01\xcf\x07\x02\x00" "a\x07b\x07"s,  // cell 1999 and past the end
           "\x01\x01\x01\x00\x00\x02\x00" "a\x07"s,       // cells missing
       }) {
    EXPECT_FALSE(DecodeScreenChange(bad)) << testing::PrintToString(bad);
  }
}

TEST(ConsoleMessages, ApplyingAChangeGivesTheNodesCellsAndCursor) {
  ScreenModel node;
  node.SetAttribute(MakeAttribute(14, 1, true));
  // The node moves to row 24, column 70 and writes three letters, leaving the cursor at column 73.
  // The whole-screen change, carried through encoding and decoding, gives the console the same
  // cells, cursor and hidden state.
  node.ConsoleWrite("\x1b[24;70Hbar");
  node.ShowCursor(false);
  const auto change = DiffScreens(nullptr, node.Copy(), node.CursorRow(), node.CursorColumn(),
                                  node.CursorVisible(), true);
  ScreenModel console;
  ApplyScreenChange(*DecodeScreenChange(EncodeScreenChange(*change)), console);
  EXPECT_EQ(console.Copy(), node.Copy());
  EXPECT_EQ(console.CursorRow(), 24);
  EXPECT_EQ(console.CursorColumn(), 73);
  EXPECT_FALSE(console.CursorVisible());
}

}  // namespace
}  // namespace tessaly::console

namespace tessaly::console {
namespace {

// A console's side: changes and bells land on its copy of the screen, the
// rest is told to the console, and what it does not expect changes nothing.
TEST(NodeMessages, WhatAConsoleMakesOfEach) {
  ScreenModel screen;
  ScreenChange change{.cursor_row = 3, .cursor_column = 7, .cursor_visible = true,
                      .runs = {{.start = 0, .cells = {{'H', 0x0E}}}}};
  using Kind = NodeMessage::Kind;
  // Screen and bell frames act on the screen copy and leave nothing for the caller of
  // TakeNodeMessage to do.
  EXPECT_EQ(TakeNodeMessage({Type::kScreen, EncodeScreenChange(change)}, screen).kind, Kind::kNothing);
  // At takes a 1-based row and column, so (1, 1) is cell 0 of the run.
  EXPECT_EQ(screen.At(1, 1), (Cell{'H', 0x0E}));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(TakeNodeMessage({Type::kBell, ""}, screen).kind, Kind::kNothing);
  EXPECT_EQ(screen.Bells(), 1);
  EXPECT_EQ(TakeNodeMessage({Type::kRunShell, ""}, screen).kind, Kind::kRunShell);
  EXPECT_EQ(TakeNodeMessage({Type::kRefused, ""}, screen).kind, Kind::kRefused);
  const NodeMessage ended = TakeNodeMessage({Type::kEnded, "\x02"}, screen);
  EXPECT_EQ(ended.kind, Kind::kEnded);
  EXPECT_EQ(ended.how, SessionEnd::kCarrierLost);
  // An end byte that DecodeSessionEnd would refuse still ends the session, reported as the caller
  // leaving.
  EXPECT_EQ(TakeNodeMessage({Type::kEnded, "\x63"}, screen).how, SessionEnd::kCallerLeft);
  // A screen payload too short to decode is dropped, a key frame is not acted on, and the screen
  // stays as it was.
  EXPECT_EQ(TakeNodeMessage({Type::kScreen, "\x01"}, screen).kind, Kind::kNothing);
  EXPECT_EQ(TakeNodeMessage({Type::kKey, "a"}, screen).kind, Kind::kNothing);
  EXPECT_EQ(screen.At(1, 1), (Cell{'H', 0x0E}));
}

}  // namespace
}  // namespace tessaly::console
