#include "tessaly/platform/local_screen/ansi_parser.hpp"

namespace tessaly {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsGroundControl(std::uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

}  // namespace

int AnsiAction::Param(int n, int fallback) const {
  if (n < 0 || n >= param_count || n >= static_cast<int>(params.size())) return fallback;
  int value = params[static_cast<std::size_t>(n)];
  return value <= 0 ? fallback : value;
}

void AnsiParser::Begin() {
  pending_ = AnsiAction{};
  pending_.kind = AnsiAction::Kind::kCsi;
  pending_.params.fill(-1);
  length_ = 1;
  overflow_ = false;
  malformed_ = false;
  index_ = -1;
  state_ = State::kEscape;
}

std::optional<AnsiAction> AnsiParser::Ground(std::uint8_t byte) {
  if (byte == kEsc) {
    Begin();
    return std::nullopt;
  }
  AnsiAction action;
  action.kind = IsGroundControl(byte) ? AnsiAction::Kind::kControl : AnsiAction::Kind::kPrint;
  action.byte = byte;
  return action;
}

std::optional<AnsiAction> AnsiParser::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      return Ground(byte);

    case State::kEscape:
      if (byte == '[') {
        ++length_;
        state_ = State::kCsi;
        return std::nullopt;
      }
      // A control byte (ESC included) is not swallowed: ESC ESC starts afresh,
      // ESC CR still returns the carriage.
      if (byte < 0x20) {
        state_ = State::kGround;
        return Ground(byte);
      }
      state_ = State::kGround;  // ESC + anything else: no sequence we know
      return std::nullopt;

    case State::kCsi:
      break;
  }

  // Inside ESC [ ... : anything outside the printable ASCII range cuts the
  // sequence short and is then taken as if no sequence had been open, so a
  // truncated sequence followed by CR LF or box characters loses nothing more.
  if (byte < 0x20 || byte > 0x7E) {
    state_ = State::kGround;
    return Ground(byte);
  }
  if (++length_ > kMaxSequenceLength) overflow_ = true;

  if (byte >= 0x40) {  // final byte
    state_ = State::kGround;
    if (overflow_ || malformed_) return std::nullopt;
    pending_.byte = byte;
    return pending_;
  }
  if (overflow_) return std::nullopt;  // swallow the rest up to the final byte

  if (byte >= '0' && byte <= '9') {
    if (index_ < 0) index_ = 0;
    if (index_ < kMaxParams) {
      pending_.param_count = index_ + 1;
      int& value = pending_.params[static_cast<std::size_t>(index_)];
      value = (value < 0 ? 0 : value) * 10 + (byte - '0');
      if (value > kMaxParamValue) value = kMaxParamValue;
    }
    return std::nullopt;
  }
  if (byte == ';') {
    // An empty parameter still counts ("ESC[;5H" is row default, column 5);
    // parameters past the cap are read and ignored.
    index_ = (index_ < 0 ? 0 : index_) + 1;
    if (index_ < kMaxParams) pending_.param_count = index_ + 1;
    return std::nullopt;
  }
  if (byte >= 0x3C && byte <= 0x3F) {  // private marker: only right after "["
    if (length_ == 3 && pending_.marker == 0) {
      pending_.marker = byte;
    } else {
      malformed_ = true;
    }
    return std::nullopt;
  }
  // ':' or an intermediate byte (0x20-0x2F): nothing ANSI-BBS uses.
  malformed_ = true;
  return std::nullopt;
}

}  // namespace tessaly
