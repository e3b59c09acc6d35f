// Telnet as a layer over the caller's line: what the door reads, what goes
// out, and how option requests are answered, byte for byte.

#include "tessaly/platform/line/telnet_line.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/line/line_backends.hpp"

namespace tessaly {
namespace {

// Telnet bytes by name.
const std::string kIac = "\xff";
const std::string kWill = "\xff\xfb";
const std::string kWont = "\xff\xfc";
const std::string kDo = "\xff\xfd";
const std::string kDont = "\xff\xfe";
const std::string kSb = "\xff\xfa";
const std::string kSe = "\xff\xf0";
const std::string kNop = "\xff\xf1";
const std::string kAyt = "\xff\xf6";
constexpr char kEcho = 1;
constexpr char kSga = 3;
constexpr char kBinary = 0;
constexpr char kTtype = 24;
constexpr char kNaws = 31;
constexpr char kLinemode = 34;

// Builds a three-byte option request or answer: the two-byte verb followed by the option.
std::string Opt(const std::string& verb, char option) {
  return verb + std::string(1, option);
}

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(TelnetStart::kAnswerOnly); }
  // Builds a FakeComm wrapped in a telnet layer and opens it. Calling Start again replaces both,
  // and fake then points into the new line.
  void Start(TelnetStart start) {
    auto inner = std::make_unique<FakeComm>(clock);
    // Raw pointer to the fake that line now owns; it is valid only while that line lives.
    fake = inner.get();
    line = MakeTelnetLine(std::move(inner), start);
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

struct InputCase {
  const char* name;
  std::string raw;
  std::string keys;
};

class TelnetInput : public TelnetLineTest, public ::testing::WithParamInterface<InputCase> {};

// Whatever the raw bytes hold, the door must see only the caller's keys, in order.
TEST_P(TelnetInput, DoorReadsOnlyTheCallersKeys) {
  fake->Receive(GetParam().raw);
  EXPECT_EQ(Keys(), GetParam().keys);
}

// CR NUL and CR LF each become one CR, while a lone LF stays. A doubled 0xFF is one data byte.
// NOP, AYT, option requests and whole subnegotiations, even those with an escaped 0xFF inside,
// give no keys.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TelnetInput,
    ::testing::Values(
        InputCase{"Plain", "5\r", "5\r"},
        InputCase{"EscapedFF", "a" + kIac + kIac + "b",
                  "a\xff"
                  "b"},
        InputCase{"CrNulIsOneEnter", std::string("x\r\0y", 4), "x\ry"},
        InputCase{"CrLfIsOneEnter", "x\r\ny", "x\ry"},
        InputCase{"TwoEnters", std::string("\r\0\r\n", 4), "\r\r"},
        InputCase{"LfAloneStays", "\n\r", "\n\r"},
        InputCase{"NopAndAyt", "1" + kNop + "2" + kAyt + "3", "123"},
        InputCase{
            "WindowSizeReport",
            "a" + kSb + std::string(1, kNaws) + std::string("\x00\x50\x00\x19", 4) + kSe + "b",
            "ab"},
        InputCase{"WindowSizeWithEscapedFF",
                  kSb + std::string(1, kNaws) + std::string("\x00", 1) + kIac + kIac +
                      std::string("\x00\x18", 2) + kSe + "k",
                  "k"},
        InputCase{"TerminalTypeReport",
                  kSb + std::string(1, kTtype) + std::string("\x00", 1) + "ANSI" + kSe + "z", "z"},
        InputCase{"OptionRequests",
                  Opt(kDo, kEcho) + "q" + Opt(kWill, kNaws) + Opt(kDont, kSga) + Opt(kWont, kEcho),
                  "q"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// The decoder keeps state between reads. A CR at the end of one read makes a NUL or LF at the
// start of the next vanish, a trailing IAC waits for its partner, and a subnegotiation opened in
// one read swallows bytes until SE arrives in a later one.
TEST_F(TelnetLineTest, SequencesSplitAcrossReadsStayWhole) {
  fake->Receive("a\r");
  EXPECT_EQ(Keys(), "a\r");
  fake->Receive(std::string("\0b", 2) + kIac);
  EXPECT_EQ(Keys(), "b");
  fake->Receive(kIac + "\r");
  EXPECT_EQ(Keys(), "\xff\r");
  fake->Receive("\n" + kSb + std::string(1, kNaws));
  EXPECT_EQ(Keys(), "");
  fake->Receive(std::string("\0\x50\0\x19", 4) + kSe + "c");
  EXPECT_EQ(Keys(), "c");
}

// A window-size subnegotiation around four payload bytes, the width pair followed by the height
// pair.
std::string WindowSize(const std::string& four_bytes) {
  return kSb + std::string(1, kNaws) + four_bytes + kSe;
}

// Rows come from the last two payload bytes: 0x00 0x19 gives 25, and 0x01 followed by an escaped
// 0xFF gives 256 + 255 = 511. A report with only three bytes is dropped and 511 stays. A value of
// 0 means no report has come yet.
TEST_F(TelnetLineTest, TheLatestWindowSizeReportGivesTheCallersRows) {
  EXPECT_EQ(line->CallerRows(), 0);
  fake->Receive(WindowSize(std::string("\x00\x50\x00\x19", 4)) + "a");
  EXPECT_EQ(Keys(), "a");
  EXPECT_EQ(line->CallerRows(), 25);
  fake->Receive(WindowSize(std::string("\x00\x50\x01", 3) + kIac + kIac));  // 511 rows
  EXPECT_EQ(Keys(), "");
  EXPECT_EQ(line->CallerRows(), 511);
  fake->Receive(WindowSize(std::string("\x00\x50\x18", 3)));  // cut short: ignored
  EXPECT_EQ(Keys(), "");
  EXPECT_EQ(line->CallerRows(), 511);
}

// Each data 0xFF goes out as IAC IAC, so two become four; CR LF passes unchanged.
TEST_F(TelnetLineTest, EveryFFSentGoesOutDoubled) {
  line->Send(
      "a\xff\xff"
      "b\r\n");
  EXPECT_EQ(fake->sent(), "a" + kIac + kIac + kIac + kIac + "b\r\n");
}

struct AnswerCase {
  const char* name;
  std::string request;
  std::string answer;
};

class TelnetAnswers : public TelnetLineTest, public ::testing::WithParamInterface<AnswerCase> {};

// A request must give no keys and send exactly its answer.
TEST_P(TelnetAnswers, AnsweredAsADoorShould) {
  fake->Receive(GetParam().request);
  EXPECT_EQ(Keys(), "");
  EXPECT_EQ(fake->sent(), GetParam().answer);
}

// The door agrees to do ECHO, SGA and BINARY, and accepts the caller's SGA, BINARY, NAWS and
// TTYPE. It refuses caller echo, refuses to send NAWS itself, and refuses LINEMODE in both
// directions. NOP needs no answer.
INSTANTIATE_TEST_SUITE_P(
    Requests, TelnetAnswers,
    ::testing::Values(AnswerCase{"DoEcho", Opt(kDo, kEcho), Opt(kWill, kEcho)},
                      AnswerCase{"DoSga", Opt(kDo, kSga), Opt(kWill, kSga)},
                      AnswerCase{"WillSga", Opt(kWill, kSga), Opt(kDo, kSga)},
                      AnswerCase{"DoBinary", Opt(kDo, kBinary), Opt(kWill, kBinary)},
                      AnswerCase{"WillBinary", Opt(kWill, kBinary), Opt(kDo, kBinary)},
                      AnswerCase{"WillNawsKept", Opt(kWill, kNaws), Opt(kDo, kNaws)},
                      AnswerCase{"WillTtypeKept", Opt(kWill, kTtype), Opt(kDo, kTtype)},
                      AnswerCase{"WillEchoRefused", Opt(kWill, kEcho), Opt(kDont, kEcho)},
                      AnswerCase{"DoNawsRefused", Opt(kDo, kNaws), Opt(kWont, kNaws)},
                      AnswerCase{"DoLinemodeRefused", Opt(kDo, kLinemode), Opt(kWont, kLinemode)},
                      AnswerCase{"WillLinemodeRefused", Opt(kWill, kLinemode),
                                 Opt(kDont, kLinemode)},
                      AnswerCase{"NopNeedsNoAnswer", kNop, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// In answer-only mode nothing is sent, at Open or at Reopen.
TEST_F(TelnetLineTest, OnABoardsSocketTheDoorOnlyAnswers) {
  EXPECT_EQ(fake->sent(), "");
  line->Reopen(PortSettings{.port = 1});
  EXPECT_EQ(fake->sent(), "");
}

// Negotiate mode sends four offers at Open. The client's agreement to them draws no further
// answer, and Reopen does not negotiate again.
TEST_F(TelnetLineTest, OnAPlainLineTheDoorNegotiatesFirstAndOnlyOnce) {
  Start(TelnetStart::kNegotiate);
  EXPECT_EQ(fake->TakeSent(),
            Opt(kWill, kEcho) + Opt(kWill, kSga) + Opt(kWill, kBinary) + Opt(kDo, kBinary));
  // The client's agreement needs no further answer.
  fake->Receive(Opt(kDo, kEcho) + Opt(kDo, kSga) + Opt(kDo, kBinary) + Opt(kWill, kBinary) + "m");
  EXPECT_EQ(Keys(), "m");
  EXPECT_EQ(fake->TakeSent(), "");
  line->Reopen(PortSettings{.port = 1});
  EXPECT_EQ(fake->sent(), "");
}

// DiscardInput still parses what it throws away: the keys vanish, but DO ECHO is answered.
TEST_F(TelnetLineTest, DiscardDropsKeysButAnswersRequests) {
  fake->Receive("abc" + Opt(kDo, kEcho) + "d");
  line->DiscardInput();
  EXPECT_EQ(Keys(), "");
  EXPECT_EQ(fake->sent(), Opt(kWill, kEcho));
}

// Carrier state and CarrierOnlyByLooking come straight from the line below.
TEST_F(TelnetLineTest, CarrierIsTheLines) {
  EXPECT_FALSE(line->CarrierLost());
  EXPECT_FALSE(line->CarrierOnlyByLooking());
  fake->set_carrier_only_by_looking(true);
  EXPECT_TRUE(line->CarrierOnlyByLooking());
  fake->LoseCarrier();
  EXPECT_TRUE(line->CarrierLost());
}

// A flood of commands that carry no data: each look takes one chunk and
// says nothing is waiting, so the door gets back to its own checks.
TEST_F(TelnetLineTest, AFloodOfCommandsIsTakenAChunkAtATime) {
  // 100,000 NOPs make 200,000 bytes. The first look must leave more than the flood's size minus
  // 8,192 unread, and needing at least 40 looks means each look took at most 5,000 bytes on
  // average before 'a' showed.
  std::string flood;
  for (int i = 0; i < 100'000; ++i) flood += kNop;
  fake->Receive(flood + "a");
  EXPECT_FALSE(line->CharactersWaiting());
  EXPECT_GT(fake->unread(), flood.size() - 8192);
  int looks = 1;
  while (!line->CharactersWaiting()) ++looks;
  EXPECT_EQ(line->ReadChar(), 'a');
  EXPECT_GE(looks, 40);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// A transfer program's side: reads until `count` bytes came or its input ended.
std::string ProgramReads(int in, std::size_t count) {
  // Same loop as ReadBack with smaller chunks: it stops after 2 seconds of silence, at end of
  // input, or on an error.
  std::string got;
  char chunk[512];
  while (got.size() < count) {
    pollfd watch{in, POLLIN, 0};
    if (poll(&watch, 1, 2000) <= 0) break;
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// A socket pair stands for the caller's connection: ends[0] goes under a handed line wrapped in
// answer-only telnet, and ends[1] is the caller.
struct RelayedLine {
  RelayedLine() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    line = MakeTelnetLine(MakeHandedLine(ends[0]), TelnetStart::kAnswerOnly);
    line->Open(PortSettings{.port = 1});
  }
  ~RelayedLine() {
    // The line goes first, while both socket ends are still open.
    line.reset();
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  int caller() const { return ends[1]; }
  int ends[2] = {-1, -1};
  std::unique_ptr<Comm> line;
};

TEST(TelnetRelay, EveryByteBothWaysWithTelnetTakenOffAndPutOn) {
  RelayedLine r;
  std::string all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));
  // From the caller: binary data with its 0xFF escaped, CR NUL and CR LF as they
  // are, and a request in between.
  const std::string typed =
      std::string("\x01\xff\xff\x02\r\0\r\n", 8) + Opt(kDo, kEcho) + std::string("\x03", 1);
  // The caller's bytes are written before the transfer starts, so the relay finds them already
  // waiting.
  ASSERT_EQ(write(r.caller(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string program_got;
  // The program sees the caller's bytes with telnet taken off: 0xFF 0xFF becomes one 0xFF and DO
  // ECHO disappears, but CR NUL and CR LF reach it as sent.
  const int status = r.line->RunTransfer([&](int in, int out) {
    program_got = ProgramReads(in, 8);
    EXPECT_EQ(write(out, all.data(), all.size()), 256);
    return 3;
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(program_got, std::string("\x01\xff\x02\r\0\r\n\x03", 8));
  std::string doubled = all;
  // Index 255 holds the only 0xFF, so inserting another there gives the 257-byte escaped form; the
  // 3-byte WILL ECHO answer comes before it.
  doubled.insert(255, "\xff");
  EXPECT_EQ(ProgramReads(r.caller(), 3 + 257), Opt(kWill, kEcho) + doubled);
}

TEST(TelnetRelay, ACallerWhoHangsUpEndsTheProgramsInput) {
  RelayedLine r;
  ASSERT_EQ(write(r.caller(), "ab", 2), 2);
  // The caller closes after 'ab', so the program must get 'ab' and then end of input instead of
  // waiting for more.
  close(r.ends[1]);
  r.ends[1] = -1;
  std::string program_got;
  r.line->RunTransfer([&](int in, int out) {
    program_got = ProgramReads(in, 1000);  // returns at the end of its input
    EXPECT_EQ(write(out, "late", 4), 4);   // written to nobody, and no harm
    return 0;
  });
  EXPECT_EQ(program_got, "ab");
  // The hang-up seen during the transfer remains as carrier loss afterwards.
  EXPECT_TRUE(r.line->CarrierLost());
}

}  // namespace
}  // namespace tessaly
