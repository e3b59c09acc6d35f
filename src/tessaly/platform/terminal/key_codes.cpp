/*
 * Turns keys into the byte strings a PC door expects: letters into keyboard scan codes, terminal
 * keys into control bytes or extended keys, and a key string into one numeric code.
 */
#include "tessaly/platform/terminal/key_codes.hpp"

namespace tessaly {

std::optional<std::uint8_t> AltLetterScanCode(char letter) {
  // PC keyboard scan codes, by row: QWERTYUIOP 16-25, ASDFGHJKL 30-38, ZXCVBNM 44-50.
  static constexpr std::uint8_t kScanOfLetter[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
  };
  // Both cases give the same scan code because the table is indexed by the letter alone; anything
  // but a Latin letter gives no code.
  if (letter >= 'a' && letter <= 'z') return kScanOfLetter[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScanOfLetter[letter - 'A'];
  return std::nullopt;
}

std::string PcKeyFor(TerminalKey key) {
  struct Extended {
    TerminalKey key;
    std::uint8_t scan_code;
  };
  static constexpr Extended kExtended[] = {
      {TerminalKey::kUp, scan::kUp},         {TerminalKey::kDown, scan::kDown},
      {TerminalKey::kLeft, scan::kLeft},     {TerminalKey::kRight, scan::kRight},
      {TerminalKey::kHome, scan::kHome},     {TerminalKey::kEnd, scan::kEnd},
      {TerminalKey::kPageUp, scan::kPageUp}, {TerminalKey::kPageDown, scan::kPageDown},
      {TerminalKey::kInsert, scan::kInsert}, {TerminalKey::kDelete, scan::kDelete},
      {TerminalKey::kF1, scan::kF1},         {TerminalKey::kF2, scan::kF2},
      {TerminalKey::kF3, scan::kF3},         {TerminalKey::kF4, scan::kF4},
      {TerminalKey::kF5, scan::kF5},         {TerminalKey::kF6, scan::kF6},
      {TerminalKey::kF7, scan::kF7},         {TerminalKey::kF8, scan::kF8},
      {TerminalKey::kF9, scan::kF9},         {TerminalKey::kF10, scan::kF10},
  };
  // Backspace and Enter are plain control bytes, each key in the table becomes an extended key,
  // and any other key gives an empty string.
  if (key == TerminalKey::kBackspace) return "\b";
  if (key == TerminalKey::kEnter) return "\r";
  for (const Extended& e : kExtended) {
    if (e.key == key) return ExtendedKey(e.scan_code);
  }
  return {};
}

std::int32_t KeyCodeOf(const std::string& key) {
  if (key.empty()) return 0;
  std::int32_t code = static_cast<std::uint8_t>(key[0]);
  // The second byte counts 256 times the first, and bytes after it are ignored: bytes 0 and 72
  // give 0 + 256 * 72 = 18432.
  if (key.size() > 1) code += 256 * static_cast<std::uint8_t>(key[1]);
  return code;
}

}  // namespace tessaly
