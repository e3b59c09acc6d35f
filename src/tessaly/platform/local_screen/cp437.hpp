#pragma once
// Code page 437, the PC's character set, as Unicode: what the sysop's terminal
// shows for each byte of the text screen, control codes drawn as their glyphs.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// The glyph of a CP437 byte; 0 is shown as a blank, 1-31 and 127 as the PC's symbols.
char32_t Cp437ToUnicode(std::uint8_t byte);

// CP437 bytes as UTF-8 text, every byte one glyph.
std::string Cp437ToUtf8(std::string_view bytes);

// Text of the session (CP437: a caller's name from a drop file, a line of
// the screen) as a terminal outside the session shows it: a list on the
// sysop's terminal, a line on standard error. UTF-8, and every control byte
// a "?", so nothing in the text can steer that terminal.
std::string Cp437ToSysopText(std::string_view bytes);

// One character as UTF-8 (1 to 4 bytes).
void AppendUtf8(std::string& out, char32_t c);

// The byte 0x80-0xFF whose glyph is `c`, or 0 when none is: the reverse of
// Cp437ToUnicode for the letters, signs, lines and blocks above ASCII.
std::uint8_t UnicodeToCp437Upper(char32_t c);

}  // namespace tessaly
