#include "tessaly/platform/terminal/key_decoder.hpp"

#include <string>
#include <utility>

namespace tessaly {

namespace {

using Status = KeyDecodeStep::Status;

constexpr std::uint8_t kEsc = 27;
// Longer CSI sequences than this are noise, not keys.
constexpr std::size_t kMaxCsiLength = 16;

KeyDecodeStep Complete(std::size_t consumed, std::string key) {
  return {Status::kComplete, consumed, std::move(key)};
}
KeyDecodeStep Partial() {
  return {Status::kPartial, 0, {}};
}
KeyDecodeStep NotAKey(std::size_t consumed) {
  return {Status::kNotAKey, consumed, {}};
}

bool IsByte(const TerminalInput& in) {
  return !in.key.has_value();
}

bool IsLetter(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

KeyDecodeStep AltLetter(std::size_t consumed, std::uint8_t letter) {
  return Complete(consumed, ExtendedKey(*AltLetterScanCode(static_cast<char>(letter))));
}

struct Final {
  std::uint8_t byte;
  TerminalKey key;
};

// Final bytes of ESC O x (cursor keys in application mode, keypad Enter, F1-F4)
// and of ESC [ x.
constexpr Final kSs3Finals[] = {
    {'A', TerminalKey::kUp},    {'B', TerminalKey::kDown}, {'C', TerminalKey::kRight},
    {'D', TerminalKey::kLeft},  {'H', TerminalKey::kHome}, {'F', TerminalKey::kEnd},
    {'M', TerminalKey::kEnter}, {'P', TerminalKey::kF1},   {'Q', TerminalKey::kF2},
    {'R', TerminalKey::kF3},    {'S', TerminalKey::kF4},
};
constexpr Final kCsiFinals[] = {
    {'A', TerminalKey::kUp},   {'B', TerminalKey::kDown}, {'C', TerminalKey::kRight},
    {'D', TerminalKey::kLeft}, {'H', TerminalKey::kHome}, {'F', TerminalKey::kEnd},
    {'P', TerminalKey::kF1},   {'Q', TerminalKey::kF2},   {'R', TerminalKey::kF3},
    {'S', TerminalKey::kF4},
};

// ESC [ n ~, the VT220 way.
struct Numbered {
  int number;
  TerminalKey key;
};
constexpr Numbered kTildeKeys[] = {
    {1, TerminalKey::kHome}, {2, TerminalKey::kInsert}, {3, TerminalKey::kDelete},
    {4, TerminalKey::kEnd},  {5, TerminalKey::kPageUp}, {6, TerminalKey::kPageDown},
    {7, TerminalKey::kHome}, {8, TerminalKey::kEnd},    {11, TerminalKey::kF1},
    {12, TerminalKey::kF2},  {13, TerminalKey::kF3},    {14, TerminalKey::kF4},
    {15, TerminalKey::kF5},  {17, TerminalKey::kF6},    {18, TerminalKey::kF7},
    {19, TerminalKey::kF8},  {20, TerminalKey::kF9},    {21, TerminalKey::kF10},
};

template <std::size_t N>
std::optional<TerminalKey> FindFinal(const Final (&table)[N], std::uint8_t byte) {
  for (const Final& f : table) {
    if (f.byte == byte) return f.key;
  }
  return std::nullopt;
}

// Keys with Shift, Ctrl or Alt held (a second parameter other than 1) have PC
// codes of their own that the door never uses: no key.
std::optional<TerminalKey> CsiKey(const std::vector<int>& params, bool private_marker,
                                  std::uint8_t final_byte) {
  if (private_marker) return std::nullopt;
  if (params.size() > 2 || (params.size() == 2 && params[1] > 1)) return std::nullopt;
  const int first = params.empty() ? 0 : params[0];
  if (final_byte != '~') return first > 1 ? std::nullopt : FindFinal(kCsiFinals, final_byte);
  for (const Numbered& n : kTildeKeys) {
    if (n.number == first) return n.key;
  }
  return std::nullopt;
}

// input[0] is ESC and input[1] is '['. The terminal library knows the usual
// sequences itself; this catches those its terminal description lacks, so they
// never reach an answer as "[A".
KeyDecodeStep DecodeCsi(std::span<const TerminalInput> input, bool more_input_pending) {
  std::vector<int> params;
  bool private_marker = false;
  bool in_number = false;
  for (std::size_t i = 2; i < input.size(); ++i) {
    if (i >= kMaxCsiLength) return NotAKey(i);
    if (!IsByte(input[i])) return NotAKey(i);
    const std::uint8_t b = input[i].byte;
    if (b >= '0' && b <= '9') {
      if (!in_number) params.push_back(0);
      in_number = true;
      if (params.back() < 1000) params.back() = params.back() * 10 + (b - '0');
    } else if (b == ';') {
      if (!in_number) params.push_back(0);
      in_number = false;
    } else if (b >= 0x3C && b <= 0x3F) {
      private_marker = true;
    } else if (b >= 0x20 && b <= 0x2F) {
      private_marker = true;  // intermediates: nothing of ours
    } else if (b >= 0x40 && b <= 0x7E) {
      const auto key = CsiKey(params, private_marker, b);
      if (key) return Complete(i + 1, PcKeyFor(*key));
      return NotAKey(i + 1);
    } else {
      return NotAKey(i);  // a control byte breaks the sequence
    }
  }
  if (more_input_pending && input.size() < kMaxCsiLength) return Partial();
  return NotAKey(input.size());
}

KeyDecodeStep DecodeEscape(std::span<const TerminalInput> input, bool more_input_pending) {
  const std::string escape(1, static_cast<char>(kEsc));
  if (input.size() < 2) return more_input_pending ? Partial() : Complete(1, escape);
  if (!IsByte(input[1])) return Complete(1, escape);
  const std::uint8_t second = input[1].byte;
  if (second == '[') return DecodeCsi(input, more_input_pending);
  if (second == 'O') {
    // ESC O alone is Alt+O; followed at once by a byte it is a cursor or keypad key.
    if (input.size() < 3) return more_input_pending ? Partial() : AltLetter(2, second);
    if (!IsByte(input[2])) return AltLetter(2, second);
    const auto key = FindFinal(kSs3Finals, input[2].byte);
    if (key) return Complete(3, PcKeyFor(*key));
    return NotAKey(3);
  }
  if (IsLetter(second)) return AltLetter(2, second);
  return Complete(1, escape);
}

// A UTF-8 character typed on the sysop's keyboard: swallowed whole.
KeyDecodeStep DecodeHighByte(std::span<const TerminalInput> input, bool more_input_pending) {
  const std::uint8_t lead = input[0].byte;
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  std::size_t i = 1;
  while (i < length && i < input.size() && IsByte(input[i]) && (input[i].byte & 0xC0) == 0x80) {
    ++i;
  }
  if (i < length && i == input.size() && more_input_pending) return Partial();
  return NotAKey(i);
}

}  // namespace

KeyDecodeStep DecodeKey(std::span<const TerminalInput> input, bool more_input_pending) {
  if (input.empty()) return Partial();
  const TerminalInput& first = input[0];
  if (first.key) return Complete(1, PcKeyFor(*first.key));
  const std::uint8_t b = first.byte;
  switch (b) {
    case kEsc:
      return DecodeEscape(input, more_input_pending);
    case 8:
    case 127:
      return Complete(1, PcKeyFor(TerminalKey::kBackspace));
    case 10:
    case 13:
      return Complete(1, PcKeyFor(TerminalKey::kEnter));
    case 0:
      return NotAKey(1);  // a lone NUL would read as half an extended key
    default:
      break;
  }
  if (b >= 0x80) return DecodeHighByte(input, more_input_pending);
  return Complete(1, std::string(1, static_cast<char>(b)));
}

std::optional<std::string> KeyDecoder::Next(bool more_input_pending) {
  while (!pending_.empty()) {
    KeyDecodeStep step = DecodeKey(pending_, more_input_pending);
    if (step.status == Status::kPartial) return std::nullopt;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(step.consumed));
    if (step.status == Status::kComplete) return std::move(step.key);
  }
  return std::nullopt;
}

}  // namespace tessaly
