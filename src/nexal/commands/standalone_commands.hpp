#pragma once
// Room commands, the top: every way the program starts (main), --help,
// --version and the usage, SETUP, IMPORT's and WATCH's command lines.
//
// The command lines answered before any session starts: --help, --version,
// no argument at all, an option the program does not know, SETUP. They never
// draw a screen, open a line, write TESSALY.ERR or touch a drop file.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace nexal {

// The exit status when `words` (the arguments after the program's name) is one
// of these command lines; nothing when it is the door's to run.
std::optional<int> RunStandaloneCommand(const std::vector<std::string>& words, std::ostream& out,
                                        std::ostream& err);

// The same for main's arguments, on the standard streams.
std::optional<int> RunStandaloneCommand(int argc, char** argv);

}  // namespace nexal
