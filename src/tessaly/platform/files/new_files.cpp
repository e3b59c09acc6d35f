/*
 * Sets up a new door folder: the running program's path, read through /proc, folders made parents
 * first, absolute paths from realpath, and files made only under free names. CreateNewFile joins
 * folder and name, creates the file exclusively, writes all its bytes, and unlinks it again after
 * any write or close failure.
 */
#include "tessaly/platform/files/new_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/files/files.hpp"

namespace tessaly {

std::string ProgramPath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // A result that fills the whole buffer may have been cut short, so it counts as unknown, like a
  // failed read.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

void MakeFolders(const std::string& given) {
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || IsFolderAt(path)) return;
  const PathParts parts = SplitPath(path);
  // Parents are made first, recursing toward the root; a single relative name has an empty folder,
  // which ends the recursion.
  if (!parts.folder.empty() && parts.folder != path) MakeFolders(parts.folder);
  if (::mkdir(path.c_str(), 0755) == 0) return;
  if (errno != EEXIST) ThrowErrno("make folder", path);
  // Another process may have made it in between: that is as good. A file is not.
  if (!IsFolderAt(path)) throw PlatformError(ENOTDIR, "make folder", path);
}

std::string AbsolutePath(const std::string& path) {
  // realpath with a null buffer allocates its result, and the unique_ptr frees it with free once
  // the string is copied.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) ThrowErrno("find", path);
  return resolved.get();
}

NewFile CreateNewFile(const std::string& folder, const std::string& name, std::string_view bytes,
                      mode_t mode) {
  const std::string path = JoinPath(folder, name);
  // O_EXCL refuses any name already taken, a link included, without following it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) return NewFile::kAlreadyThere;
    ThrowErrno("create", path);
  }
  auto fail = [&](const char* what) {
    // errno is saved first, since close and unlink may change it before the throw.
    const int errnum = errno;
    ::close(fd);
    ::unlink(path.c_str());
    throw PlatformError(errnum, what, path);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // An interrupted write is retried, and a short one loops on for the remaining bytes.
      if (errno == EINTR) continue;
      fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // Close may report a write that failed late, so a failing close removes the file as well.
  if (::close(fd) != 0) {
    const int errnum = errno;
    ::unlink(path.c_str());
    throw PlatformError(errnum, "write", path);
  }
  return NewFile::kMade;
}

}  // namespace tessaly
