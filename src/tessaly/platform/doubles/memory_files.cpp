/*
 * An in-memory file system for tests. files_ maps normalized paths to shared byte strings, and
 * folders_ holds folders made without files. Each open MemoryFile shares its string with the map,
 * so writes show at once through every handle and in FileBytes. Names are found first by an exact
 * normalized match, then one folder at a time through MatchDosName over the names present at that
 * level. A write-failure errno and a one-shot action before the next lock reach every open file
 * through shared pointers, and Replaced() compares a handle's string with the one stored now.
 */
#include "tessaly/platform/doubles/memory_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/files/dos_names.hpp"

namespace tessaly {
namespace {

// A path split into its non-empty names, plus whether it began at the root.
struct Parsed {
  bool absolute = false;
  std::vector<std::string> parts;
};

// Lexical: "./a//b/../c" is "a/c".
Parsed Parse(std::string_view path) {
  Parsed parsed;
  // Only a leading slash makes a path absolute; "//a" is absolute too, because empty parts are
  // skipped.
  parsed.absolute = !path.empty() && path.front() == '/';
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // ".." removes the last name when there is one to remove. In a relative path with nothing to
    // remove it is kept, so "../a" stays "../a"; at the root it is dropped, so "/../a" is "/a".
    if (part == "..") {
      // A kept ".." is never cancelled by another, so "../../a" keeps both.
      if (!parsed.parts.empty() && parsed.parts.back() != "..") {
        parsed.parts.pop_back();
      } else if (!parsed.absolute) {
        parsed.parts.emplace_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parsed.parts.emplace_back(part);
    }
    // find gave npos for the last name, and substr already took the rest of the path as that name.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parsed;
}

// Joins only the first `count` names, so a prefix of the parts can be turned back into a path;
// absolute with no names gives "/".
std::string Join(bool absolute, const std::vector<std::string>& parts, std::size_t count) {
  std::string path = absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += parts[i];
  }
  return path;
}

// Normal("./a//b/../c") is "a/c", and Normal("") and Normal(".") are both empty.
std::string Normal(std::string_view path) {
  const Parsed parsed = Parse(path);
  return Join(parsed.absolute, parsed.parts, parsed.parts.size());
}

class MemoryFile final : public File {
 public:
  // The byte string, the write-failure errno and the lock action are shared with the file system,
  // so changing them there reaches files already open.
  MemoryFile(const MemoryFileSystem& fs, std::shared_ptr<std::string> bytes,
             std::shared_ptr<int> fail_writes_with,
             std::shared_ptr<std::function<void()>> before_next_lock, std::string path,
             bool writable)
      : fs_(fs),
        bytes_(std::move(bytes)),
        fail_writes_with_(std::move(fail_writes_with)),
        before_next_lock_(std::move(before_next_lock)),
        path_(std::move(path)),
        writable_(writable) {}

  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_->size()); }

  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    if (offset < 0) throw PlatformError(EINVAL, "read", path_);
    const auto start = static_cast<std::uint64_t>(offset);
    // Reading at or past the end gives 0 bytes, not an error.
    if (start >= bytes_->size()) return 0;
    // With 10 stored bytes, offset 8 and a 4-byte span, n is min(4, 2) = 2.
    const std::size_t n = std::min(out.size(), bytes_->size() - static_cast<std::size_t>(start));
    std::memcpy(out.data(), bytes_->data() + start, n);
    return n;
  }

  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> data) override {
    CheckWrite("write");
    if (offset < 0) throw PlatformError(EINVAL, "write", path_);
    const auto start = static_cast<std::size_t>(offset);
    // Writing past the end grows the string and fills any gap with zero bytes. For example, 2
    // bytes at offset 5 of a 3-byte file leave bytes 3 and 4 zero and the size 7.
    if (bytes_->size() < start + data.size()) bytes_->resize(start + data.size(), '\0');
    // An empty write copies nothing, but the resize above has still lengthened the file to
    // `offset`.
    if (!data.empty()) std::memcpy(bytes_->data() + start, data.data(), data.size());
  }

  void Append(std::span<const std::uint8_t> data) override {
    CheckWrite("append");
    bytes_->append(reinterpret_cast<const char*>(data.data()), data.size());
  }

  void SetLength(std::int64_t length) override {
    CheckWrite("truncate");
    if (length < 0) throw PlatformError(EINVAL, "truncate", path_);
    // A longer length pads with zero bytes; a shorter one cuts.
    bytes_->resize(static_cast<std::size_t>(length), '\0');
  }

  void Flush() override {}
  void Lock() override {
    // The action is taken out of the shared slot before it runs, so it fires once, for the next
    // Lock on any open file. An action that sets a new one leaves that one for the following lock.
    if (*before_next_lock_) {
      const std::function<void()> action = std::exchange(*before_next_lock_, nullptr);
      action();
    }
  }
  // True once the path no longer holds this handle's string: removed (Stored gives nullptr),
  // renamed away, or overwritten by a rename. SetFile and kReplace change the string in place, so
  // neither counts.
  bool Replaced() override { return fs_.Stored(path_) != bytes_; }
  void Unlock() override {}

 private:
  void CheckWrite(const char* what) {
    // A read-only handle refuses with EBADF even when the shared errno is set.
    if (!writable_) throw PlatformError(EBADF, what, path_);
    if (*fail_writes_with_ != 0) throw PlatformError(*fail_writes_with_, what, path_);
  }

  const MemoryFileSystem& fs_;
  std::shared_ptr<std::string> bytes_;
  std::shared_ptr<int> fail_writes_with_;
  std::shared_ptr<std::function<void()>> before_next_lock_;
  std::string path_;
  bool writable_;
};

}  // namespace

// The failure errno starts at 0, so writes succeed, and the lock action starts empty.
MemoryFileSystem::MemoryFileSystem()
    : fail_writes_with_(std::make_shared<int>(0)),
      before_next_lock_(std::make_shared<std::function<void()>>()) {}

// Resolves the names one folder at a time. The entries of a folder are the next
// names of the stored paths below it; `whole_path` asks for a file, else a folder.
std::optional<std::string> MemoryFileSystem::Resolve(const std::vector<std::string>& parts,
                                                     bool absolute, bool whole_path) const {
  std::vector<std::string> resolved;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Only the last name of a file lookup must be a file; every earlier name, and every name of a
    // folder lookup, must be a folder.
    const bool file_level = whole_path && i + 1 == parts.size();
    std::vector<std::string> entries;
    for (const auto& [name, bytes] : files_) {
      const Parsed stored = Parse(name);
      if (stored.absolute != absolute) continue;
      // At the file level the stored path must end at this depth; at a folder level it must go
      // deeper. For example, stored "/a/b.txt" offers "a" as a folder at depth 0 and "b.txt" as a
      // file at depth 1.
      if (file_level ? stored.parts.size() != i + 1 : stored.parts.size() <= i + 1) continue;
      // Only paths under the names already resolved count; std::equal compares resolved.size()
      // names from the front of the stored parts.
      if (!std::equal(resolved.begin(), resolved.end(), stored.parts.begin())) continue;
      entries.push_back(stored.parts[i]);
    }
    for (const std::string& folder : folders_) {
      const Parsed made = Parse(folder);
      // A made folder offers each of its names, its own last name included, but never as the file
      // of a file lookup.
      if (file_level || made.absolute != absolute || made.parts.size() <= i) continue;
      if (!std::equal(resolved.begin(), resolved.end(), made.parts.begin())) continue;
      entries.push_back(made.parts[i]);
    }
    // Several stored paths can offer the same name at one level; with no match the whole lookup
    // ends with nullopt.
    std::optional<std::string> match = MatchDosName(parts[i], entries);
    if (!match) return std::nullopt;
    resolved.push_back(std::move(*match));
  }
  return Join(absolute, resolved, resolved.size());
}

std::optional<std::string> MemoryFileSystem::Find(const std::string& path) {
  const Parsed parsed = Parse(path);
  // A path with no names, such as "" or "/", names no file.
  if (parsed.parts.empty()) return std::nullopt;
  // An exact normalized path wins before the level-by-level matching.
  if (files_.contains(Normal(path))) return Normal(path);
  return Resolve(parsed.parts, parsed.absolute, true);
}

// The place for a file not yet stored: the folder part resolves to an existing folder if one
// matches and is otherwise taken as written, and the last name is kept as given.
std::string MemoryFileSystem::NewFilePath(const std::string& path) const {
  Parsed parsed = Parse(path);
  if (parsed.parts.empty()) return Normal(path);
  const std::string name = parsed.parts.back();
  parsed.parts.pop_back();
  const std::string folder =
      Resolve(parsed.parts, parsed.absolute, false)
          .value_or(Join(parsed.absolute, parsed.parts, parsed.parts.size()));
  return JoinPath(folder, name);
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& path, OpenMode mode) {
  const std::optional<std::string> found = Find(path);
  const bool may_create = mode == OpenMode::kCreate || mode == OpenMode::kReplace ||
                          mode == OpenMode::kCreateNew;
  // Modes other than kCreate, kReplace and kCreateNew need the file to exist.
  if (!found && !may_create) throw PlatformError(ENOENT, "open", path);
  // kCreateNew refuses any match with EEXIST, naming the stored path.
  if (found && mode == OpenMode::kCreateNew) throw PlatformError(EEXIST, "create", *found);
  if (!found) {
    const Parsed parsed = Parse(path);
    // Creating with no name is refused: EISDIR for the root, ENOENT for an empty or "." path.
    if (parsed.parts.empty()) throw PlatformError(parsed.absolute ? EISDIR : ENOENT, "open", path);
    // A new name that resolves as a folder cannot become a file.
    if (Resolve(parsed.parts, parsed.absolute, false)) throw PlatformError(EISDIR, "open", path);
  }
  const std::string name = found ? *found : NewFilePath(path);
  // Taking a reference into the map inserts an empty entry for a new name, which the next line
  // fills with a fresh string.
  std::shared_ptr<std::string>& bytes = files_[name];
  if (!bytes) bytes = std::make_shared<std::string>();
  if (mode == OpenMode::kReplace) bytes->clear();  // in place: open handles see it
  // Every mode except kRead gives a writable handle.
  return std::make_unique<MemoryFile>(*this, bytes, fail_writes_with_, before_next_lock_, name,
                                      mode != OpenMode::kRead);
}

void MemoryFileSystem::Remove(const std::string& path) {
  const std::optional<std::string> found = Find(path);
  if (!found) throw PlatformError(ENOENT, "remove", path);
  // Open handles keep the string alive through their shared pointer; they go on reading and
  // writing it, and Replaced() reports true.
  files_.erase(*found);
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = Find(from);
  if (!source) throw PlatformError(ENOENT, "rename", from);
  // An existing target is found under its stored spelling and overwritten; otherwise the file goes
  // where NewFilePath puts a new one.
  const std::string target = Find(to).value_or(NewFilePath(to));
  if (target == *source) return;
  // The string itself moves, so handles opened under the old name report Replaced() afterwards.
  std::shared_ptr<std::string> bytes = files_[*source];
  files_.erase(*source);
  files_[target] = std::move(bytes);
}

ReplaceTarget MemoryFileSystem::WhereToReplace(const std::string& path) {
  // The stored spelling when the file exists, otherwise the path as given.
  return ReplaceTarget{Find(path).value_or(path), false};
}

bool MemoryFileSystem::IsFolder(const std::string& path) {
  const Parsed parsed = Parse(path);
  // A path with no names counts as a folder. Any other path must resolve either as a folder
  // holding a file or as a made folder.
  return parsed.parts.empty() || Resolve(parsed.parts, parsed.absolute, false).has_value();
}

std::optional<FileIdentity> MemoryFileSystem::Identity(const std::string& path) {
  if (const std::optional<std::string> file = Find(path); file && files_.contains(*file)) {
    // The identity is the address of the shared string, with the device always 0, so it survives a
    // rename and differs between distinct files.
    return FileIdentity{0, reinterpret_cast<std::uintptr_t>(files_.at(*file).get())};
  }
  return std::nullopt;
}

std::vector<std::string> MemoryFileSystem::FileNames(const std::string& folder) {
  const Parsed parsed = Parse(folder);
  // A path with no names is listed under its normalized form, without a lookup.
  const std::optional<std::string> found =
      parsed.parts.empty() ? std::optional<std::string>(Normal(folder))
                           : Resolve(parsed.parts, parsed.absolute, false);
  if (!found) throw PlatformError(ENOENT, "list", folder);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) {
    const PathParts parts = SplitPath(name);
    // Only files whose SplitPath folder equals the resolved folder are listed, so files deeper
    // down and made folders are left out.
    if (parts.folder == *found) names.push_back(parts.name);
  }
  return names;
}

void MemoryFileSystem::MakeFolder(const std::string& path) {
  // A folder that already resolves is not added again; a new one is placed with the same folder
  // resolution as a new file.
  if (!IsFolder(path)) folders_.insert(NewFilePath(path));
}

bool MemoryFileSystem::MoveToFreeName(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = Find(from);
  if (!source) throw PlatformError(ENOENT, "move", from);
  // Unlike Rename, the target is taken literally, normalized but without DOS matching.
  const std::string target = Normal(to);
  // An existing file at the target is never overwritten; the move reports false instead.
  if (files_.contains(target)) return false;
  std::shared_ptr<std::string> bytes = files_[*source];
  files_.erase(*source);
  files_[target] = std::move(bytes);
  return true;
}

void MemoryFileSystem::ChangeFolder(const std::string& path) {
  const Parsed parsed = Parse(path);
  const std::optional<std::string> found =
      parsed.parts.empty() ? std::optional<std::string>(Normal(path))
                           : Resolve(parsed.parts, parsed.absolute, false);
  if (!found) throw PlatformError(ENOENT, "change to the folder", path);
  // The lookup matches the path among stored paths as written; only the recorded current folder is
  // made absolute, by joining a relative result to it.
  current_folder_ = parsed.absolute ? *found : Normal(JoinPath(current_folder_, *found));
}

std::string MemoryFileSystem::FullPath(const std::string& path) {
  // Absolute paths come back as given, not normalized; "" and "." give the current folder itself.
  if (!path.empty() && path.front() == '/') return path;
  return path.empty() || path == "." ? current_folder_ : JoinPath(current_folder_, path);
}

WriteRefusal MemoryFileSystem::WriteRefusalOf(const std::string& path) {
  std::string target = path;
  if (!Find(path)) {
    // For a file not yet there, its folder's refusal applies; a bare name checks ".".
    target = SplitPath(path).folder;
    if (target.empty()) target = ".";
  }
  const auto it = refused_.find(target);
  // A path with no entry in refused_ is not refused.
  if (it == refused_.end()) return {};
  return WriteRefusal{it->second.first, FullPath(target), it->second.second};
}

void MemoryFileSystem::SetFile(const std::string& path, std::string_view bytes) {
  // SetFile skips DOS matching and stores under the normalized path exactly as given, so "A.TXT"
  // and "a.txt" can both be stored.
  std::shared_ptr<std::string>& stored = files_[Normal(path)];
  if (stored) {
    stored->assign(bytes);  // in place: open handles see it
  } else {
    stored = std::make_shared<std::string>(bytes);
  }
}

// An exact lookup with no normalizing; nullptr when absent, which Replaced() treats as replaced.
std::shared_ptr<std::string> MemoryFileSystem::Stored(const std::string& name) const {
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second;
}

// A copy of the bytes under the normalized path, with no DOS matching; nullopt when nothing is
// stored there.
std::optional<std::string> MemoryFileSystem::FileBytes(const std::string& path) const {
  const auto it = files_.find(Normal(path));
  if (it == files_.end()) return std::nullopt;
  return *it->second;
}

// Every stored file path; made folders are not included.
std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) names.push_back(name);
  return names;
}

}  // namespace tessaly
