#pragma once
// The sysop's card deletion utility (nexal DELETE): local screen and keyboard only.

namespace tessaly {
class Session;
}

namespace nexal {

// Runs until the sysop quits; then returns (no door session was started).
void DeletionMenu(tessaly::Session& s);

}  // namespace nexal
