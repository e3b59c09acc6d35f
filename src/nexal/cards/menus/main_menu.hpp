#pragma once
// Room cards/menus: what the caller sees and does in the card directory: the
// main menu, the card views, browse, search, entry, deletion, download and
// upload. An attachment name counts only in the form the door gives an upload;
// protocol scripts get the port and the name as separate arguments.
//
// The business-card door's entry: what runs once the platform is in place.

#include "tessaly/session/session.hpp"

namespace nexal {

inline constexpr const char* kProgramTitle = "Nexal Business Cards";
inline constexpr const char* kProgramAuthor = "The Nexal developers";
inline constexpr const char* kCommandName = "nexal";

struct CardState;

// Runs the door for one caller (or the deletion utility); ends by throwing tessaly::ProgramEnd.
[[noreturn]] void RunDoor(tessaly::Session& s);
// The opening screen: a framed box for an ANSI caller, plain lines otherwise.
void ShowOpeningScreen(tessaly::Session& s);
// The main menu, until the caller leaves through EndDoor.
[[noreturn]] void MainMenu(tessaly::Session& s, CardState& cards);

}  // namespace nexal
