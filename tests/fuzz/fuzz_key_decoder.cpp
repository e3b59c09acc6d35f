// Any input from the sysop's terminal (recognised keys and plain bytes) makes
// PC keys the door knows, every input is taken off the queue, and it makes no
// difference whether the input arrives at once or in pieces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "tessaly/platform/terminal/key_decoder.hpp"

namespace {

using namespace tessaly;
using fuzzing::Check;

constexpr int kTerminalKeys = static_cast<int>(TerminalKey::kEnter) + 1;

// A one-byte key below 128 but not NUL, or NUL and a scan code.
bool IsPcKey(const std::string& key) {
  if (key.size() == 1) return key[0] != '\0' && static_cast<std::uint8_t>(key[0]) < 128;
  return key.size() == 2 && key[0] == '\0';
}

void CheckStep(const std::vector<TerminalInput>& input, bool more_input_pending) {
  const KeyDecodeStep step = DecodeKey(input, more_input_pending);
  switch (step.status) {
    case KeyDecodeStep::Status::kComplete:
      Check(step.consumed >= 1 && step.consumed <= input.size());
      Check(IsPcKey(step.key));
      break;
    case KeyDecodeStep::Status::kNotAKey:
      Check(step.consumed >= 1 && step.consumed <= input.size());
      Check(step.key.empty());
      break;
    case KeyDecodeStep::Status::kPartial:
      Check(more_input_pending || input.empty());
      Check(step.consumed == 0);
      break;
  }
}

// Takes every key out of the decoder; the queue ends empty when nothing more may follow.
void Drain(KeyDecoder& decoder, bool more_input_pending, std::vector<std::string>& keys) {
  while (std::optional<std::string> key = decoder.Next(more_input_pending)) {
    Check(IsPcKey(*key));
    keys.push_back(std::move(*key));
  }
  if (!more_input_pending) Check(decoder.Empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const int piece = in.Between(1, 8);
  // 0xFF introduces a recognised key; every other byte is itself.
  std::vector<TerminalInput> input;
  while (!in.Empty()) {
    const std::uint8_t b = in.Byte();
    if (b == 0xFF) {
      input.push_back(TerminalInput::Key(static_cast<TerminalKey>(in.Byte() % kTerminalKeys)));
    } else {
      input.push_back(TerminalInput::Byte(b));
    }
  }

  for (std::size_t from = 0; from < input.size(); ++from) {
    const std::vector<TerminalInput> rest(input.begin() + static_cast<std::ptrdiff_t>(from),
                                          input.end());
    CheckStep(rest, false);
    CheckStep(rest, true);
  }

  KeyDecoder whole;
  for (const TerminalInput& i : input) whole.Push(i);
  std::vector<std::string> at_once;
  Drain(whole, false, at_once);

  KeyDecoder pieces;
  std::vector<std::string> in_pieces;
  for (std::size_t at = 0; at < input.size(); ++at) {
    pieces.Push(input[at]);
    if ((at + 1) % static_cast<std::size_t>(piece) == 0) Drain(pieces, true, in_pieces);
  }
  Drain(pieces, false, in_pieces);
  Check(in_pieces == at_once);
  return 0;
}
