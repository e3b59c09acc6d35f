#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/processes/stop_signals.hpp"

namespace tessaly {

bool IsFolderAt(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool Present(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Names in `folder` equal to `wanted` ignoring case; only folders when `folders_only`.
std::vector<std::string> CaseVariants(const std::string& folder, std::string_view wanted,
                                      bool folders_only) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (!EqualsIgnoringCase(name, wanted)) continue;
    if (folders_only && !IsFolderAt(JoinPath(folder, name))) continue;
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) ThrowErrno("read the size of", path_);
    return st.st_size;
  }

  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("read", path_);
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  // A write that fails part way (a full disk) leaves the file as it was: the
  // bytes it covered are put back and the file cut to its old length, so no
  // partial record stays behind to be counted as a card.
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> data) override {
    const std::int64_t old_size = Size();
    std::string covered;
    if (offset < old_size) {
      covered.resize(
          std::min<std::size_t>(data.size(), static_cast<std::size_t>(old_size - offset)));
      covered.resize(
          ReadAt(offset, {reinterpret_cast<std::uint8_t*>(covered.data()), covered.size()}));
    }
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      const int failure = n < 0 ? errno : ENOSPC;
      if (done > 0) PutBack(offset, covered, old_size);
      throw PlatformError(failure, "write", path_);
    }
  }

  void Append(std::span<const std::uint8_t> data) override {
    // O_APPEND only while appending: on Linux pwrite would append too if it stayed on.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0) ThrowErrno("append", path_);
    const std::int64_t old_size = Size();
    if (::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) ThrowErrno("append", path_);
    std::size_t done = 0;
    int failure = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      failure = n < 0 ? errno : ENOSPC;
      break;
    }
    ::fcntl(fd_, F_SETFL, flags);
    if (failure == 0) return;
    // Cut back what this append left, unless another writer has added since.
    struct stat st;
    if (done > 0 && ::fstat(fd_, &st) == 0 &&
        st.st_size == old_size + static_cast<std::int64_t>(done)) {
      PutBack(old_size, {}, old_size);
    }
    throw PlatformError(failure, "append", path_);
  }

  void SetLength(std::int64_t length) override {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) ThrowErrno("truncate", path_);
    }
  }

  void Flush() override {
    if (::fsync(fd_) != 0) ThrowErrno("flush", path_);
  }

  // Open-file-description locks: held by this handle alone (not dropped when
  // another handle to the same file closes); they need a descriptor open for writing.
  void Lock() override { SetLock(F_WRLCK, "lock"); }
  bool Replaced() override {
    struct stat mine {}, named {};
    if (::fstat(fd_, &mine) != 0) ThrowErrno("stat", path_);
    if (::stat(path_.c_str(), &named) != 0) return true;
    return mine.st_dev != named.st_dev || mine.st_ino != named.st_ino;
  }
  void Unlock() override { SetLock(F_UNLCK, "unlock"); }

 private:
  void SetLock(short type, const char* what) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    for (;;) {
      if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EACCES) ThrowErrno(what, path_);
      break;
    }
    // Another process holds it. A stop signal interrupts the wait (its handler
    // does not restart it): the door never sits behind another's lock while told to end.
    for (;;) {
      if (StopRequested() != StopSignal::kNone) throw StoppedWaiting(EINTR, what, path_);
      if (::fcntl(fd_, F_OFD_SETLKW, &lock) == 0) return;
      if (errno != EINTR) ThrowErrno(what, path_);
    }
  }

  // Undoes a failed write as far as the disk allows: the old bytes back over
  // the ones it changed, then the old length.
  void PutBack(std::int64_t offset, const std::string& covered, std::int64_t old_size) {
    std::size_t done = 0;
    while (done < covered.size()) {
      const ssize_t n = ::pwrite(fd_, covered.data() + done, covered.size() - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    while (::ftruncate(fd_, static_cast<off_t>(old_size)) != 0 && errno == EINTR) {
    }
  }

  int fd_;
  std::string path_;
};

}  // namespace

std::optional<std::string> PosixFileSystem::Find(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (Present(path)) return path;
  std::string resolved = path.front() == '/' ? "/" : "";
  const std::vector<std::string_view> parts = Components(path);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string exact = JoinPath(resolved, parts[i]);
    if (parts[i] == "." || parts[i] == ".." || (last ? Present(exact) : IsFolderAt(exact))) {
      resolved = exact;
      continue;
    }
    const std::vector<std::string> variants = CaseVariants(resolved, parts[i], !last);
    const std::optional<std::string> match = MatchDosName(parts[i], variants);
    if (!match) return std::nullopt;
    resolved = JoinPath(resolved, *match);
  }
  return resolved;
}

namespace {

// A new file keeps the name as given, in its folder as found.
std::string NewFilePath(PosixFileSystem& fs, const std::string& path) {
  PathParts parts = SplitPath(path);
  if (parts.folder.empty() || parts.name.empty()) return path;
  return JoinPath(fs.Find(parts.folder).value_or(parts.folder), parts.name);
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, OpenMode mode) {
  const std::optional<std::string> found = Find(path);
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::kCreate:
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kReplace:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  const bool may_create = (flags & O_CREAT) != 0;
  if (!found && !may_create) throw PlatformError(ENOENT, "open", path);
  if (found && (flags & O_EXCL) != 0) throw PlatformError(EEXIST, "create", *found);
  const std::string target = found ? *found : NewFilePath(*this, path);
  int fd;
  do {
    fd = ::open(target.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno("open", target);
  return std::make_unique<PosixFile>(fd, target);
}

void PosixFileSystem::Remove(const std::string& path) {
  const std::optional<std::string> found = Find(path);
  if (!found) throw PlatformError(ENOENT, "remove", path);
  if (::unlink(found->c_str()) != 0) ThrowErrno("remove", *found);
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = Find(from);
  if (!source) throw PlatformError(ENOENT, "rename", from);
  const std::optional<std::string> existing = Find(to);
  const std::string target = existing.value_or(NewFilePath(*this, to));
  if (existing) {
    // The new file takes the place of the old one with its permissions and
    // group: a drop file the BBS keeps private stays private.
    struct stat old_file {};
    if (::stat(existing->c_str(), &old_file) == 0) {
      if (::chown(source->c_str(), static_cast<uid_t>(-1), old_file.st_gid) != 0) {
        // Not allowed to give the group: the permissions still apply.
      }
      if (::chmod(source->c_str(), old_file.st_mode & 07777) != 0) ThrowErrno("chmod", *source);
    }
  }
  if (::rename(source->c_str(), target.c_str()) != 0) ThrowErrno("rename", *source);
}

namespace {

bool InMyGroups(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

}  // namespace

ReplaceTarget PosixFileSystem::WhereToReplace(const std::string& path) {
  ReplaceTarget target{Find(path).value_or(path), false};
  // A link the BBS set up stays a link: the file it leads to gets the contents.
  if (char* real = ::realpath(target.path.c_str(), nullptr)) {
    target.path = real;
    std::free(real);
  }
  struct stat st;
  if (::stat(target.path.c_str(), &st) != 0) return target;  // a new file
  const std::string folder = SplitPath(target.path).folder;
  target.in_place =
      st.st_nlink > 1 || st.st_uid != ::geteuid() || !InMyGroups(st.st_gid) ||
      ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
  return target;
}

bool PosixFileSystem::IsFolder(const std::string& path) {
  const std::optional<std::string> found = Find(path);
  return found && IsFolderAt(*found);
}

std::optional<FileIdentity> PosixFileSystem::Identity(const std::string& path) {
  const std::optional<std::string> found = Find(path);
  struct stat st {};
  if (!found || ::stat(found->c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::vector<std::string> PosixFileSystem::FileNames(const std::string& folder) {
  const std::string where = Find(folder).value_or(folder);
  DIR* dir = ::opendir(where.c_str());
  if (dir == nullptr) ThrowErrno("list", where);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st;
    // lstat: a link in the folder is not taken for the file it points to.
    const std::string path = JoinPath(where, entry->d_name);
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  const int failure = errno;
  ::closedir(dir);
  if (failure != 0) throw PlatformError(failure, "list", where);
  return names;
}

void PosixFileSystem::MakeFolder(const std::string& path) {
  if (IsFolder(path)) return;
  const std::string target = NewFilePath(*this, path);
  if (::mkdir(target.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolderAt(target))) {
    ThrowErrno("make folder", target);
  }
}

bool PosixFileSystem::MoveToFreeName(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = Find(from);
  if (!source) throw PlatformError(ENOENT, "move", from);
  if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) ThrowErrno("move", *source);
  // A file system without the no-replace rename: a new link fails on an existing name.
  if (::link(source->c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    ThrowErrno("move", *source);
  }
  if (::unlink(source->c_str()) != 0) ThrowErrno("move", *source);
  return true;
}

std::string PosixFileSystem::CurrentFolder() {
  char* here = ::getcwd(nullptr, 0);
  // A folder removed under the door has no name left: "." is all there is to say.
  if (here == nullptr) return ".";
  std::string folder = here;
  std::free(here);
  return folder;
}

void PosixFileSystem::ChangeFolder(const std::string& path) {
  const std::string where = Find(path).value_or(path);
  if (::chdir(where.c_str()) != 0) ThrowErrno("change to the folder", where);
}

std::string PosixFileSystem::FullPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  const std::string folder = CurrentFolder();
  if (folder == ".") return path;
  return path.empty() || path == "." ? folder : JoinPath(folder, path);
}

namespace {

std::string NameOfUser(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return "user " + std::to_string(uid);
}

}  // namespace

std::string PosixFileSystem::UserName() {
  return NameOfUser(::geteuid());
}

WriteRefusal PosixFileSystem::WriteRefusalOf(const std::string& path) {
  const std::optional<std::string> found = Find(path);
  // A missing file is made in its folder: that is what must take it.
  std::string target = found.value_or(SplitPath(NewFilePath(*this, path)).folder);
  if (target.empty()) target = ".";
  const int wanted = IsFolderAt(target) ? W_OK | X_OK : W_OK;
  if (::faccessat(AT_FDCWD, target.c_str(), wanted, AT_EACCESS) == 0) return {};
  WriteRefusal refusal{errno, FullPath(target), {}};
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) refusal.owner = NameOfUser(st.st_uid);
  return refusal;
}

}  // namespace tessaly
