#pragma once
// The business-card door's entry: what runs once the platform is in place.

#include "door/session.hpp"

namespace nexal {

inline constexpr const char* kProgramTitle = "Nexal Business Cards";
inline constexpr const char* kProgramAuthor = "The Nexal developers";

// Runs the door for one caller; ends by throwing tessaly::ProgramEnd.
[[noreturn]] void RunDoor(tessaly::Session& s);

}  // namespace nexal
