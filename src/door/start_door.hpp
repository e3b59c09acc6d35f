#pragma once
// Turning a bare process into a door session: the command line, the door's
// configuration file, the drop file read through its reader, the local or
// remote decision and the first status bar.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tessaly {

class CommandLine;
class Environment;
class Session;

// A fatal start-up message in plain lines on the local screen, also told to a
// sysop who sees no drawn screen.
void ShowLocalLines(Session& s, std::initializer_list<std::string_view> lines);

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

// The UART's interrupt line from the command line's keywords ("/3", "%IRQ%" with $IRQ); 0 for none.
std::int16_t InterruptLine(const CommandLine& command, const Environment& env);

// The start of a session: returns with s.caller filled, the mode decided and,
// for a caller on the line, the port open; or ends the program (no
// configuration file, an unknown drop file, a missing driver, a failure).
void StartDoor(Session& s);

}  // namespace tessaly
