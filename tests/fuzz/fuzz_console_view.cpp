// Whatever a node sends a console, in whatever pieces: the console takes whole
// messages until the stream goes bad, its copy of the node's screen keeps its
// cursor on the screen, and every ending it is told of has words to say.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "tessaly/platform/consoles/console_protocol.hpp"

namespace {

using namespace tessaly;
using namespace tessaly::console;
using fuzzing::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const int piece = in.Between(1, 64);
  const std::string stream = in.Rest();
  FrameReader reader;
  ScreenModel screen;
  for (std::size_t at = 0; at < stream.size() && !reader.Bad(); at += static_cast<std::size_t>(piece)) {
    reader.Add(std::string_view(stream).substr(at, static_cast<std::size_t>(piece)));
    while (auto frame = reader.Next()) {
      const int bells = screen.Bells();
      const NodeMessage message = TakeNodeMessage(*frame, screen);
      Check(screen.CursorRow() >= 1 && screen.CursorRow() <= kScreenRows);
      Check(screen.CursorColumn() >= 1 && screen.CursorColumn() <= kScreenColumns);
      Check(screen.Bells() == bells + (frame->type == Type::kBell ? 1 : 0));
      if (message.kind == NodeMessage::Kind::kEnded) Check(!SessionEndText(message.how).empty());
      if (message.kind != NodeMessage::Kind::kNothing)
        Check(frame->type == Type::kRunShell || frame->type == Type::kEnded ||
              frame->type == Type::kRefused);
    }
  }
  return 0;
}
