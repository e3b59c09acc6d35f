#pragma once
// Whether two descriptors, or a descriptor and a device's path, lead to the
// same file, device, pipe or socket: the caller's line is told apart from the
// sysop's terminal and from standard error this way, not by a keyword.

#include <string>

namespace tessaly {

// True when both descriptors are open on the same file, device, pipe or socket.
bool SameDevice(int fd, int other_fd);

// True when `fd` is open on the file or device that `path` names.
bool IsDevice(int fd, const std::string& path);

}  // namespace tessaly
