#pragma once
// Laying out a new folder for the sysop: files made only where nothing stands,
// and where the running program was installed.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tessaly {

// The running program's file, links resolved (/proc/self/exe); empty when unknown.
std::string ProgramPath();

// The folder, with any missing parents; nothing when it is already there.
void MakeFolders(const std::string& path);

// The path from the root, links resolved, of something that exists.
std::string AbsolutePath(const std::string& path);

enum class NewFile { kMade, kAlreadyThere };

// Makes `name` in `folder` holding `bytes`, with `mode` less the umask
// (a board whose nodes share a group keeps its umask 002). A name that is
// already taken, by a file, a folder or a link (dangling or not), is left alone
// and never followed. A file that could not be written whole is removed again.
NewFile CreateNewFile(const std::string& folder, const std::string& name, std::string_view bytes,
                      mode_t mode);

}  // namespace tessaly
