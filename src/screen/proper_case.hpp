#pragma once
// Names in proper case: every word capitalised, a trailing II, III or IV kept in capitals.

#include <string>

namespace tessaly {

void ProperCase(std::string& text);

}  // namespace tessaly
