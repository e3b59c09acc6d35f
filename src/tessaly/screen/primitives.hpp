#pragma once
// Clearing both screens, blanking to the end of a line, saving the local screen.

#include "tessaly/platform/local_screen/screen_model.hpp"

namespace tessaly {

class Session;

// Clears both screens in background `back`, which is folded into 0-7 in place.
void ClearScreen(Session& s, int& back);
// The same for a colour that is not written back (a constant, a 16-bit field).
// By const reference, so that an int variable picks the overload above.
void ClearScreen(Session& s, const int& back = 0);
// Blanks (row, column) to the end of the line in background `back`; nothing off rows 1-23.
void ClearToEol(Session& s, int row, int column, int back);
// The 2000 cells of the local screen.
ScreenCopy SaveScreen(const Session& s);

}  // namespace tessaly
