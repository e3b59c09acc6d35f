// Whatever a console or a node sends, in whatever pieces: the frame reader
// takes whole frames or calls the stream bad, never reads past what arrived;
// every message that decodes encodes back to the same bytes, and a screen
// change stays on the screen.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "tessaly/platform/consoles/console_protocol.hpp"

namespace {

using namespace tessaly;
using namespace tessaly::console;
using fuzzing::Check;

void CheckMessage(const Frame& frame, ScreenModel& screen) {
  Check(frame.payload.size() <= kMostPayload);
  switch (frame.type) {
    case Type::kSummary:
      if (auto summary = DecodeSummary(frame.payload)) Check(EncodeSummary(*summary) == frame.payload);
      break;
    case Type::kScreen:
      if (auto change = DecodeScreenChange(frame.payload)) {
        Check(EncodeScreenChange(*change) == frame.payload);
        ApplyScreenChange(*change, screen);
        Check(screen.CursorRow() == change->cursor_row);
        Check(screen.CursorColumn() == change->cursor_column);
      }
      break;
    case Type::kKey:
      if (auto key = DecodeKey(frame.payload)) Check(*key == frame.payload);
      break;
    case Type::kEnded:
      if (auto how = DecodeSessionEnd(frame.payload)) Check(!SessionEndText(*how).empty());
      break;
    default:
      Check(frame.payload.empty());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const int piece = in.Between(1, 64);
  const std::string stream = in.Rest();
  FrameReader reader;
  ScreenModel screen;
  std::size_t taken = 0;
  for (std::size_t at = 0; at < stream.size(); at += static_cast<std::size_t>(piece)) {
    reader.Add(std::string_view(stream).substr(at, static_cast<std::size_t>(piece)));
    while (auto frame = reader.Next()) {
      taken += kHeaderBytes + frame->payload.size();
      Check(EncodeFrame(frame->type, frame->payload) == stream.substr(taken - kHeaderBytes - frame->payload.size(), kHeaderBytes + frame->payload.size()));
      CheckMessage(*frame, screen);
    }
    Check(taken <= stream.size());
  }
  return 0;
}
