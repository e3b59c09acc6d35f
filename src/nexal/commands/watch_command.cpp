#include "nexal/commands/watch_command.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "tessaly/platform/consoles/console_protocol.hpp"
#include "tessaly/platform/consoles/console_socket.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/local_screen/cp437.hpp"
#include "tessaly/platform/processes/process.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"
#include "tessaly/platform/terminal/sysop_terminal.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/platform/time/event_wait.hpp"

namespace nexal {

// The console is built from the kit's parts: its consoles, terminal and clock.
using namespace tessaly;

namespace {

using console::EncodeFrame;
using console::Type;

// How long a listed node may take to answer: one busy with a file transfer
// does not answer until it is done.
constexpr int kListAnswerMillis = 2000;
// Ctrl-]: leaves the node, as telnet's escape character does.
constexpr char kDetachKey = 0x1D;
constexpr int kExitTrouble = 1;
constexpr int kExitUsage = 2;

// What a node gives a list request.
struct Answer {
  enum class Kind { kSummary, kRefused, kNone } kind = Kind::kNone;
  console::Summary summary;
};

Answer AskSummary(int fd) {
  if (!SendAll(fd, EncodeFrame(Type::kList))) return {};
  console::FrameReader in;
  std::array<char, 2048> buffer;
  for (;;) {
    if (!WaitReadable(fd, kListAnswerMillis)) return {};
    const long got = ReceiveSome(fd, buffer.data(), buffer.size());
    if (got < 0) return {};
    in.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    if (auto frame = in.Next()) {
      if (frame->type == Type::kRefused) return {Answer::Kind::kRefused, {}};
      if (frame->type != Type::kSummary) return {};
      const auto summary = console::DecodeSummary(frame->payload);
      if (!summary) return {};
      return {Answer::Kind::kSummary, *summary};
    }
    if (in.Bad()) return {};
  }
}

// The list's columns; the screen's top line gets what is left of 79. The
// Line column holds "serial handle 32767 115200".
constexpr const char* kListHeader =
    "Node  Caller               Line                        Left  Idle  Screen";
constexpr std::size_t kCallerWidth = 20;
constexpr std::size_t kLineWidth = 26;
constexpr std::size_t kListWidth = 79;

// A column of the node's text, cut and filled to `width` while it is still
// one byte a column, then shown in the sysop's character set.
std::string Column(const std::string& text, std::size_t width) {
  return Cp437ToSysopText(FixedField(text, width));
}

std::string ListLine(int node, const console::Summary& summary) {
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, " %4dm %4llds  ", summary.time_left,
                static_cast<long long>(std::min<std::int64_t>(summary.idle, 9999)));
  char number[8];
  std::snprintf(number, sizeof number, "%5d ", node);
  const std::size_t used = std::strlen(number) + kCallerWidth + 1 + kLineWidth + std::strlen(numbers);
  return number + Column(summary.caller, kCallerWidth) + " " + Column(summary.line, kLineWidth) +
         numbers + Cp437ToSysopText(summary.top.substr(0, used < kListWidth ? kListWidth - used : 0));
}

std::string NodeWithout(int node, const std::string& why) {
  char number[8];
  std::snprintf(number, sizeof number, "%5d ", node);
  return std::string(number) + "(" + Cp437ToSysopText(why) + ")";
}

int ListNodes() {
  std::vector<std::string> lines;
  for (int node : NodeSockets()) {
    std::string problem;
    const int fd = ConnectToNode(node, problem);
    if (fd < 0) {
      // A socket left by a node that was killed is not listed.
      if (problem != "not running") lines.push_back(NodeWithout(node, problem));
      continue;
    }
    const Answer answer = AskSummary(fd);
    CloseSocket(fd);
    switch (answer.kind) {
      case Answer::Kind::kSummary:
        lines.push_back(ListLine(node, answer.summary));
        break;
      case Answer::Kind::kRefused:
        lines.push_back(NodeWithout(node, "refused: only the door's own user and root may watch"));
        break;
      case Answer::Kind::kNone:
        lines.push_back(NodeWithout(node, "busy: no answer"));
        break;
    }
  }
  if (lines.empty()) {
    std::printf("No node is running in this door's folder.\n");
    return 0;
  }
  std::printf("%s\n", kListHeader);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

// What ended an attachment, for the line printed once the terminal is back.
struct Outcome {
  std::string text;
  int status = 0;
};

class Attachment {
 public:
  Attachment(int node, int fd, SysopTerminal& terminal)
      : node_(node), fd_(fd), terminal_(terminal), waiter_(clock_) {}

  Outcome Run() {
    // A node that refuses this console has closed already: its word is read below.
    SendAll(fd_, EncodeFrame(Type::kAttach));
    for (;;) {
      if (auto end = ReadNode()) return *end;
      if (auto end = ReadKeys()) return *end;
      if (StopRequested() != StopSignal::kNone) {
        SendAll(fd_, EncodeFrame(Type::kDetach));
        return {"Stopped; node " + std::to_string(node_) + " goes on.", 0};
      }
      if (terminal_.Gone()) {
        SendAll(fd_, EncodeFrame(Type::kDetach));
        return {"", 0};
      }
      terminal_.Draw(screen_);
      if (!pending_) waiter_.WaitUntil(clock_.Ticks() + 3600 * 1000, fd_, terminal_.WaitHandle());
    }
  }

 private:
  Outcome Closed() {
    return {"Node " + std::to_string(node_) + " closed the connection.", kExitTrouble};
  }

  // Takes what the node sent; an outcome when the attachment is over.
  std::optional<Outcome> ReadNode() {
    std::array<char, 16384> buffer;
    for (;;) {
      const long got = ReceiveSome(fd_, buffer.data(), buffer.size());
      if (got < 0) return Closed();
      if (got == 0) break;
      in_.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      while (auto frame = in_.Next())
        if (auto end = Take(*frame)) return end;
      if (in_.Bad()) return Closed();
    }
    return std::nullopt;
  }

  std::optional<Outcome> Take(const console::Frame& frame) {
    using Kind = console::NodeMessage::Kind;
    const console::NodeMessage message = console::TakeNodeMessage(frame, screen_);
    switch (message.kind) {
      case Kind::kNothing:
        break;
      case Kind::kRunShell:
        RunShell();
        break;
      case Kind::kEnded:
        terminal_.Draw(screen_);
        return Outcome{"Node " + std::to_string(node_) + " has ended: " +
                           std::string(console::SessionEndText(message.how)) + ".",
                       0};
      case Kind::kRefused:
        return Outcome{"Node " + std::to_string(node_) +
                           " refused this console: only the door's own user and root may watch.",
                       kExitTrouble};
    }
    return std::nullopt;
  }

  // F5 at this console: the sysop's shell runs here while the node waits.
  void RunShell() {
    terminal_.Draw(screen_);
    terminal_.Suspend();
    processes_.RunShell();
    terminal_.Resume();
    SendAll(fd_, EncodeFrame(Type::kShellEnded));
  }

  std::optional<Outcome> ReadKeys() {
    pending_ = false;
    // A burst of typing goes over in one write.
    std::string keys;
    for (int n = 0; n < 64; ++n) {
      const std::string key = terminal_.ReadKey();
      if (key.empty()) break;
      if (key.size() == 1 && key[0] == kDetachKey) {
        SendAll(fd_, keys + EncodeFrame(Type::kDetach));
        return Outcome{"Detached from node " + std::to_string(node_) + "; it goes on.", 0};
      }
      keys += EncodeFrame(Type::kKey, key);
      pending_ = n == 63;
    }
    if (!keys.empty() && !SendAll(fd_, keys)) return Closed();
    return std::nullopt;
  }

  int node_;
  int fd_;
  SysopTerminal& terminal_;
  SystemClock clock_;
  PollWaiter waiter_;
  PosixProcessRunner processes_;
  ScreenModel screen_;
  console::FrameReader in_;
  bool pending_ = false;  // keys may still be waiting
};

int Attach(const std::string& number) {
  const bool digits = !number.empty() && number.size() <= 6 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
  const int node = digits ? static_cast<int>(std::stol(number)) : 0;
  if (!IsNodeNumber(node)) {
    std::fprintf(stderr, "nexal WATCH: \"%s\" is not a node number (%d-%d).\n",
                 Cp437ToSysopText(number).c_str(), kFirstNode, kLastNode);
    return kExitUsage;
  }
  std::string problem;
  const int fd = ConnectToNode(node, problem);
  if (fd < 0) {
    std::fprintf(stderr, "Node %d: %s.\n", node, problem.c_str());
    return kExitTrouble;
  }
  auto terminal = OpenLocalTerminal(false);
  if (!terminal->IsDrawn()) {
    CloseSocket(fd);
    std::fprintf(stderr, "nexal WATCH %d needs a terminal.\n", node);
    return kExitUsage;
  }
  Outcome outcome = Attachment(node, fd, *terminal).Run();
  CloseSocket(fd);
  terminal.reset();  // the terminal back as it was, before the last word
  if (!outcome.text.empty()) std::printf("%s\n", outcome.text.c_str());
  return outcome.status;
}

}  // namespace

bool IsWatchCommand(const std::vector<std::string>& words) {
  return !words.empty() && Upper(words[0]) == "WATCH";
}

int RunWatchCommand(const std::vector<std::string>& words) {
  if (words.size() > 2) {
    std::fprintf(stderr, "usage: nexal WATCH [node]\n");
    return kExitUsage;
  }
  return words.size() == 1 ? ListNodes() : Attach(words[1]);
}

}  // namespace nexal
