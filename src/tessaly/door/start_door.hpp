#pragma once
// Room door, the top of the door kit (library and namespace tessaly): the door
// session's machinery. The kit knows nothing of business cards; another door
// could be written on it. Every long loop watches the stop signals and the
// carrier, and output is flushed before anything that blocks.
//
// Turning a bare process into a door session: the command line, the door's
// configuration file, the drop file read through its reader, the local or
// remote decision and the first status bar.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class CommandLine;
class Environment;
class Session;

// A fatal start-up message in plain lines on the local screen, also told to a
// sysop who sees no drawn screen.
void ShowLocalLines(Session& s, std::initializer_list<std::string_view> lines);

// Ends the start with a fatal message: a beep, `lines` as ShowLocalLines shows
// them on a fresh line, and time to read them before the program ends.
[[noreturn]] void EndStart(Session& s, const std::vector<std::string>& lines);

// The DOS major version the platform reports, and the least the door runs on.
inline constexpr int kDosMajorVersion = 7;
inline constexpr int kLeastDosMajorVersion = 3;

// Too old a DOS: the message on the local screen, 3 seconds, EndDoor("N"). Otherwise nothing.
void CheckDosVersion(Session& s, int major_version = kDosMajorVersion);

// The configuration's first line with %PCBDRIVE%, %PCBDIR%, %PCBNODE% and
// %WCNODEID% (in any case, each at its first occurrence, in that order)
// replaced by their environment variables. The rest keeps its case.
std::string ExpandMarkers(std::string line, const Environment& env);

// The DropFileType the name at the end of a drop-file path selects, whatever
// its case; 0 when it names none of the formats.
std::int16_t DropFileTypeForPath(std::string_view path);

// True when the name at the end of `path`, in any case, is one a board gives
// its drop file (DOOR.SYS, DORINFO1.DEF, DOOR32.SYS ...): such a path on the
// command line is the drop file itself, not a configuration file.
bool IsDropFileName(std::string_view path);

// The UART's interrupt line from the command line's keywords ("/3", "%IRQ%" with $IRQ); 0 for none.
std::int16_t InterruptLine(const CommandLine& command, const Environment& env);

// The start of a session: returns with s.caller filled, the mode decided and,
// for a caller on the line, the port open; or ends the program (no
// configuration file, an unknown drop file, a missing driver, a failure).
// The first word names the configuration file, or the drop file itself: then
// the BBS's and the sysop's names come from s.start.SharedConfigName in the
// current folder, else from the drop file where it gives them, else defaults.
void StartDoor(Session& s);

}  // namespace tessaly
