#pragma once
// `nexal WATCH`: the sysop's console for the nodes running in the door's
// folder. Without a number it lists them; with one it attaches to that node
// in this terminal until Ctrl-] or the node's end.

#include <string>
#include <vector>

namespace nexal {

// True when the command line asks for a console ("WATCH", any case, first).
bool IsWatchCommand(const std::vector<std::string>& words);
// Runs the console; gives the program's exit status.
int RunWatchCommand(const std::vector<std::string>& words);

}  // namespace nexal
