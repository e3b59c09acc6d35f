#pragma once
// Names in proper case: every word capitalised, a trailing II, III or IV kept in capitals.
// Text is in the PC character set: its accented letters are letters too, and
// the eight of them that have both cases change case like A-Z.

#include <string>

namespace tessaly {

void ProperCase(std::string& text);

}  // namespace tessaly
