#pragma once
// ANSI-BBS byte parser: a small state machine turning bytes into actions. It
// changes no cells; the screen model applies the actions.

#include <array>
#include <cstdint>
#include <optional>

namespace tessaly {

struct AnsiAction {
  enum class Kind {
    kPrint,    // show `byte` as a character (including CP437 glyphs of 0-31)
    kControl,  // BEL, BS, LF or CR
    kCsi,      // ESC [ params final
  };
  Kind kind = Kind::kPrint;
  std::uint8_t byte = 0;    // the character, control byte or CSI final byte
  std::uint8_t marker = 0;  // a private marker after "[" ('=', '?', '>' ...), or 0
  int param_count = 0;
  std::array<int, 16> params{};  // -1 = omitted
  // The n-th parameter, or `fallback` when omitted, 0 or missing (ANSI defaults).
  int Param(int n, int fallback) const;
};

class AnsiParser {
 public:
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxParamValue = 9999;
  static constexpr int kMaxSequenceLength = 64;

  // Feeds one byte; returns the action it completes, if any. Malformed and
  // over-long sequences are dropped without an action.
  std::optional<AnsiAction> Feed(std::uint8_t byte);

 private:
  enum class State { kGround, kEscape, kCsi };
  void Begin();                                         // ESC seen: a fresh sequence
  std::optional<AnsiAction> Ground(std::uint8_t byte);  // a byte outside any sequence
  State state_ = State::kGround;
  AnsiAction pending_;
  int length_ = 0;          // bytes of the sequence so far, ESC included
  bool overflow_ = false;   // longer than kMaxSequenceLength: swallowed up to its final byte
  bool malformed_ = false;  // a byte no ANSI-BBS sequence has: dropped at its final byte
  int index_ = -1;          // the parameter being read, -1 before the first
};

}  // namespace tessaly
