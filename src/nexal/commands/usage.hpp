#pragma once
// What `nexal --help` and `nexal --version` say: every form of the command
// line, the configuration file, where the door looks for its files, the exit
// statuses. The manual page says the same at length.

#include <string>

namespace nexal {

// "Nexal Business Cards 1.0"
std::string VersionLine();

// The whole usage, lines ended by LF.
std::string UsageText();

}  // namespace nexal
