#pragma once
// The card directory's four small output and input routines: every text with
// colour markup, every reply through the door's input routine.

#include <string>
#include <string_view>

namespace tessaly {
class Session;
}

namespace nexal {

// The text at the current position.
void PrintMessage(tessaly::Session& s, std::string_view text, int fore, int back = 0,
                  bool new_line = true);
// The text at (row, column).
void PrintMessageAt(tessaly::Session& s, std::string_view text, int fore, int back, int row,
                    int column, bool new_line);
// One reply of at most `max_length` characters (complete at that length without
// Enter); "-1" after 180 seconds without one.
std::string ReadReply(tessaly::Session& s, int max_length);
// The grey title bar over rows 1-3 of a cleared screen (ANSI callers only).
void DrawBlockBars(tessaly::Session& s);

}  // namespace nexal
