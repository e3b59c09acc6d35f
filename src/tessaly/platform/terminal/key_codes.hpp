#pragma once
// PC key strings: one character, or NUL followed by the key's scan code.

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

namespace scan {
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                       kF8 = 66, kF9 = 67, kF10 = 68;
constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                       kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

inline std::string ExtendedKey(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

// The scan code of Alt with a letter (either case), e.g. Alt+X is 45.
std::optional<std::uint8_t> AltLetterScanCode(char letter);

// The terminal's keys that have a PC meaning, whatever library reads them.
enum class TerminalKey {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kBackspace, kEnter,
};
std::string PcKeyFor(TerminalKey key);

// The number the door compares keys by: first character + 256 x second (0 when none).
std::int32_t KeyCodeOf(const std::string& key);

}  // namespace tessaly
