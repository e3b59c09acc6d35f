#pragma once
// The folder the door works in: the one that holds its cards and screens,
// whatever folder the board started it in.

#include <string>

namespace tessaly {
class FileSystem;
class Session;
}  // namespace tessaly

namespace nexal {

// The configuration every node shares when the board names a drop file on the
// command line: lines 2-4, the BBS's and the sysop's names.
inline constexpr const char* kSharedConfigName = "nexal.cfg";

// True when `folder` ("" for the current one) holds card.dat, 1.ans or 1.asc.
bool IsDoorFolder(tessaly::FileSystem& files, const std::string& folder);

// Moves into the door's folder before anything else happens: the current
// folder when it is a door folder; else, for a configuration file named on the
// command line, that file's folder when it is one (the configuration path is
// then its name there). Otherwise the program ends, having made no file
// anywhere: the reason on the local screen, to a sysop without a drawn one,
// and with /FD to the caller as one plain line.
void EnterDoorFolder(tessaly::Session& s);

}  // namespace nexal
