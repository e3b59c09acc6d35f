#pragma once
// Files kept in memory for session tests. Names are found whatever their case,
// as on the real file system; folders exist as far as some file lies in them,
// or MakeFolder made them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaly/platform/files/files.hpp"

namespace tessaly {

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();

  std::optional<std::string> Find(const std::string& path) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  void Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  // No links, owners or folder rights here: always by rename.
  ReplaceTarget WhereToReplace(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  // A file is told by its stored contents.
  std::optional<FileIdentity> Identity(const std::string& path) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  void MakeFolder(const std::string& path) override;
  bool MoveToFreeName(const std::string& from, const std::string& to) override;
  // Relative names stay as they are stored: the current folder is only a name
  // that ChangeFolder sets and CurrentFolder reports ("/door" at first).
  std::string CurrentFolder() override { return current_folder_; }
  void ChangeFolder(const std::string& path) override;
  // Relative paths lie under the current folder.
  std::string FullPath(const std::string& path) override;
  std::string UserName() override { return user_; }
  // Everything may be written, unless RefuseWrites said otherwise.
  WriteRefusal WriteRefusalOf(const std::string& path) override;

  static constexpr const char* kCurrentFolder = "/door";
  // The door runs as `user`.
  void SetUser(std::string user) { user_ = std::move(user); }
  // The door may not write `path` (exactly as given to WriteRefusalOf; "." is
  // the current folder, where missing files are made), owned by `owner`.
  void RefuseWrites(const std::string& path, int errnum, std::string owner) {
    refused_[path] = {errnum, std::move(owner)};
  }

  // Puts a file under exactly this name, replacing what was there.
  void SetFile(const std::string& path, std::string_view bytes);
  // The bytes stored under exactly this name (no case folding).
  std::optional<std::string> FileBytes(const std::string& path) const;
  // Every stored name, sorted.
  std::vector<std::string> Names() const;
  // Every later write or append fails with this errno (a full disk: ENOSPC); 0 clears.
  void FailWritesWith(int errnum) { *fail_writes_with_ = errnum; }
  // The next Lock() of any file first runs `action`, as another process
  // holding the lock would act before it is granted.
  void BeforeNextLock(std::function<void()> action) { *before_next_lock_ = std::move(action); }
  // The contents stored under exactly this name now (null when none): an open
  // file is replaced when it no longer holds them.
  std::shared_ptr<std::string> Stored(const std::string& name) const;

 private:
  std::optional<std::string> Resolve(const std::vector<std::string>& parts, bool absolute,
                                     bool whole_path) const;
  std::string NewFilePath(const std::string& path) const;

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> folders_;  // made empty by MakeFolder
  std::string current_folder_ = kCurrentFolder;
  std::string user_ = "bbs";
  std::map<std::string, std::pair<int, std::string>> refused_;
  std::shared_ptr<int> fail_writes_with_;  // shared with open files
  std::shared_ptr<std::function<void()>> before_next_lock_;  // shared with open files
};

}  // namespace tessaly
