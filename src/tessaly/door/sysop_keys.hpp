#pragma once
// The sysop's keys at the local keyboard: time and level, toggles, help line,
// local display, log-off, chat and shell.

#include <cstdint>

namespace tessaly {

class Session;

enum class SysopKeyResult {
  kContinue,   // go on reading the answer
  kEndAnswer,  // Escape in a chat: the chat line ends at once
};

// Applies the key whose code is `key_code` (see KeyCode); keys without a sysop meaning do nothing.
SysopKeyResult ApplySysopKey(Session& s, std::int32_t key_code);

}  // namespace tessaly
