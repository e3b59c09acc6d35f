#pragma once
// The sysop's status bar and key help on rows 24-25 of the local screen.

namespace tessaly {

class Session;

// Recomputes the caller's time and, with the local display on, draws the bar.
void ShowStatusBar(Session& s);
// Shows the key help in place of the bar, or the bar again.
void ToggleHelpLine(Session& s);

}  // namespace tessaly
