#pragma once
// Turns what the terminal library delivers (keys it recognised, plain bytes)
// into PC key strings. Pure: no terminal, no clock. The caller says whether
// more input may still follow at once, which settles a lone ESC.
//
// Bytes 128 and above (a UTF-8 character typed on the sysop's keyboard) give
// no key: the door takes no character above 127 from the keyboard anyway, and
// a whole UTF-8 sequence is swallowed so its pieces never look like keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaly/platform/terminal/key_codes.hpp"

namespace tessaly {

// One thing the terminal delivered: a key it recognised, or a plain byte.
struct TerminalInput {
  std::optional<TerminalKey> key;
  std::uint8_t byte = 0;

  static TerminalInput Key(TerminalKey k) { return {k, 0}; }
  static TerminalInput Byte(std::uint8_t b) { return {std::nullopt, b}; }
  bool operator==(const TerminalInput&) const = default;
};

struct KeyDecodeStep {
  enum class Status {
    kComplete,  // `key` is a key; `consumed` inputs make it
    kPartial,   // the front may still become a key: wait for more input
    kNotAKey,   // `consumed` inputs mean nothing to the door: drop them
  };
  Status status = Status::kPartial;
  std::size_t consumed = 0;
  std::string key;
};

// Decodes the key at the front of `input`. With `more_input_pending` false,
// nothing is left partial: ESC alone is the Escape key.
KeyDecodeStep DecodeKey(std::span<const TerminalInput> input, bool more_input_pending);

// A queue of received input, taken off as keys.
class KeyDecoder {
 public:
  void Push(TerminalInput input) { pending_.push_back(input); }
  // The next complete key, skipping what is not a key; nothing when the queue
  // is empty or its front waits for more input.
  std::optional<std::string> Next(bool more_input_pending);
  bool Empty() const { return pending_.empty(); }
  void Clear() { pending_.clear(); }

 private:
  std::vector<TerminalInput> pending_;
};

}  // namespace tessaly
