#pragma once
// The platform: the door's stand-in for DOS, the PC's screen and keyboard and
// the serial port. Every outside effect sits behind an interface here, with a
// real implementation and a test double (doubles/); nothing above it calls the
// OS, and ncurses, termios and socket headers each stay inside one .cpp. Its
// rooms, lowest first: conventions, processes, files, time, local_screen, line,
// consoles, terminal; a room includes only from the rooms below it.
// This room, the conventions: numbers, texts and the failure every room may use.
//
// Failures of outside operations, carrying the errno and what was being done.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessaly {

// what() names it for the sysop: "cannot open /bbs/DOOR.SYS: No such file or directory".
class PlatformError : public std::runtime_error {
 public:
  PlatformError(int errnum, std::string what_failed, std::string path = {});
  int errnum() const { return errnum_; }
  const std::string& path() const { return path_; }
  // The same failure told with what the file is to the door, e.g. "the
  // configuration file": "cannot open the configuration file /bbs/node1.cfg: ...".
  PlatformError Retold(const std::string& role) const;
  // The same failure at `path` spelt another way (in full, for a message).
  PlatformError At(std::string path) const {
    return PlatformError(errnum_, what_failed_, std::move(path));
  }

 private:
  int errnum_;
  std::string what_failed_;
  std::string path_;
};

// A wait (for a lock) that a stop signal ended before it was granted.
class StoppedWaiting : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// A failure that already knows its code (e.g. 53 for a drop file that is not there).
class DoorFailure : public std::runtime_error {
 public:
  DoorFailure(std::int16_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
  std::int16_t code() const { return code_; }

 private:
  std::int16_t code_;
};

// Throws PlatformError with the current errno.
[[noreturn]] void ThrowErrno(const std::string& what_failed, const std::string& path = {});

// The door's failure code for an errno (ENOENT 53, EACCES 70, ENOSPC 61, EIO 57 ...).
std::int16_t FailureCodeForErrno(int errnum);

}  // namespace tessaly
