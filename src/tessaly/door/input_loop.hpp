#pragma once
// The one input routine: the caller and the sysop answer together, edited on
// both screens; every pass also supervises the session (time, idle, carrier,
// status bar, the sysop's keys, chat and shell).

#include <cstdint>
#include <string>

#include "tessaly/platform/local_screen/screen_model.hpp"

namespace tessaly {

class Session;

// GetInput's arguments, in the routine's own order.
struct InputRequest {
  int maxLength = 0;          // 0 or less: no limit
  std::int32_t timeout = 0;   // seconds; 0: none. The answer is "-1" once more have passed
  int echoFore = 15;
  int echoBack = 0;
  int autoReturn = 0;         // 1: complete as soon as maxLength long
  std::string prompt{};       // shown first, with markup
  int promptFore = 15;
  int promptBack = 0;
  int promptRow = 0;          // 0: current row / column
  int promptColumn = 0;
  int echo = 1;               // 1: typed characters shown to both sides
};

// Reads one answer into s.input.InputResult.
void GetInput(Session& s, const InputRequest& request);

// 1: discard the caller's unread bytes; 2: empty the local keyboard; otherwise both.
void FlushInput(Session& s, int mode);

// A caller who fills a fixed-length reply (a one-key choice, a ten-digit
// number) often presses Enter after it out of habit; that Enter belongs to no
// question. True when `key` is that Enter: the very next key after such a
// reply, within 400 ms of the key that filled it; a later Enter answers
// whatever the screen then asks. Any key read ends the window. CR NUL and
// CR LF need no more: NUL reads as no key, and LF edits nothing.
bool IsHabitualEnter(Session& s, const std::string& key);

// The caller's next byte: what he typed ahead while a screen was being sent
// first, then the line; 0 when none is waiting.
std::uint8_t NextCallerByte(Session& s);

// Sets s.input.LastKeyCode from a PC key string: first character + 256 x second.
void KeyCode(Session& s, const std::string& key);

// Replays a saved local screen (rows 1-23) on both screens.
void RestoreScreen(Session& s, const ScreenCopy& buffer);

}  // namespace tessaly
