#pragma once
// Room platform/files: files on disk, DOS names, text and record files, a new
// door folder. A name the door builds or is given is found whatever its case
// (an exact match first); paths keep their case. Text is written with CR LF and
// read with CR LF, LF and a final Ctrl-Z.
//
// Files as the door uses them: byte access by offset, appends, an exclusive
// lock for writers shared between nodes. DOS names are found whatever their
// case; a new file takes the name as given.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

class File {
 public:
  virtual ~File() = default;
  virtual std::int64_t Size() = 0;
  // Reads up to out.size() bytes at offset; returns how many were there.
  virtual std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // A write or append that fails (a full disk) leaves the file as it was.
  virtual void WriteAt(std::int64_t offset, std::span<const std::uint8_t> data) = 0;
  // Writes at the end of the file in one write.
  virtual void Append(std::span<const std::uint8_t> data) = 0;
  // Cuts or extends the file to `length` bytes.
  virtual void SetLength(std::int64_t length) = 0;
  // Pushes the written bytes to the disk.
  virtual void Flush() = 0;
  // Exclusive lock over the whole file, shared by every process that asks
  // (waits). A stop signal ends the wait: StoppedWaiting (platform_error.hpp).
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // True when the name this file was opened by now names another file, or
  // none: another process replaced it (the card deletion renames a fresh copy
  // over card.dat).
  virtual bool Replaced() = 0;
};

enum class OpenMode {
  kRead,        // must exist
  kReadWrite,   // must exist
  kCreate,      // read and write; created empty when missing
  kReplace,     // read and write; created, or emptied when it exists
  kCreateNew,   // read and write; created, and never one that exists (EEXIST): a claim on the name
};

// What tells one file from another, whatever name or link reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Where new contents for a file go (see ReplaceFile in text_files.hpp).
struct ReplaceTarget {
  std::string path;       // the file itself, at the end of any symbolic links
  bool in_place = false;  // a fresh file renamed over it would not be the file its readers know
};

// What keeps the door from writing a file (see FileSystem::WriteRefusalOf).
struct WriteRefusal {
  int errnum = 0;     // 0: the door may write it
  std::string path;   // what refused, as a full path: the file, or the folder a missing one goes in
  std::string owner;  // the user that owns `path`, by name (or number)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The existing file this name means: the exact name first, then a name in
  // the same folder that differs only in letter case. Folders are matched the same way.
  virtual std::optional<std::string> Find(const std::string& path) = 0;
  bool Exists(const std::string& path) { return Find(path).has_value(); }
  // Opens the file Find gives, or for a new file the name as given (its folder found without case).
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  virtual void Remove(const std::string& path) = 0;
  // Replaces `to` by `from` in one step; the file keeps the permissions (and,
  // where allowed, the group) of the one it replaces.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // The file that new contents for `path` must reach: the one at the end of
  // any symbolic links, to be rewritten in place when a file renamed over it
  // could not take its place (another hard link to it, an owner or group the
  // door cannot give, a folder the door may not write).
  virtual ReplaceTarget WhereToReplace(const std::string& path) = 0;
  // True when the path (found without case) is a folder.
  virtual bool IsFolder(const std::string& path) = 0;
  // The identity of the file the path (found without case) names, links
  // followed; none when there is no such file.
  virtual std::optional<FileIdentity> Identity(const std::string& path) = 0;
  // The names of the plain files directly in a folder, in no order; links and
  // folders are left out.
  virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
  // Creates the folder unless it is there (its parent must be).
  virtual void MakeFolder(const std::string& path) = 0;
  // Moves `from` to exactly `to` in one step, unless `to` exists: then it
  // moves nothing and returns false. Never replaces a file.
  virtual bool MoveToFreeName(const std::string& from, const std::string& to) = 0;
  // The folder relative names are found in (and programs the door starts run
  // in), as an absolute path.
  virtual std::string CurrentFolder() = 0;
  // Makes `path` (found without case) that folder.
  virtual void ChangeFolder(const std::string& path) = 0;
  // The path as a full one, for messages: a relative path put under the
  // current folder. Nothing is looked up or resolved.
  virtual std::string FullPath(const std::string& path) = 0;
  // The user the door's file access runs as (its effective user), by name.
  virtual std::string UserName() = 0;
  // Whether the door, by its effective user and groups, may write `path` (a
  // file, or a folder: may make files in it), or may make it when it is
  // missing. errnum 0 when it may.
  virtual WriteRefusal WriteRefusalOf(const std::string& path) = 0;
};

// True when `path`, as it is spelt (no case search), is a folder, links followed.
bool IsFolderAt(const std::string& path);

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<std::string> Find(const std::string& path) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  void Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  ReplaceTarget WhereToReplace(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  std::optional<FileIdentity> Identity(const std::string& path) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  void MakeFolder(const std::string& path) override;
  bool MoveToFreeName(const std::string& from, const std::string& to) override;
  std::string CurrentFolder() override;
  void ChangeFolder(const std::string& path) override;
  std::string FullPath(const std::string& path) override;
  std::string UserName() override;
  WriteRefusal WriteRefusalOf(const std::string& path) override;
};

}  // namespace tessaly
