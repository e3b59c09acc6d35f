#include "tessaly/platform/files/text_files.hpp"

#include <unistd.h>

#include <optional>

#include "tessaly/platform/files/dos_names.hpp"

namespace tessaly {
namespace {

constexpr char kEndOfFile = '\x1A';  // Ctrl-Z: DOS editors ended text files with it

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfFile));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A CR before the LF belongs to the line end; so does a CR that ends the file.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string ReadWholeFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file = fs.Open(path, OpenMode::kRead);
  std::string bytes(static_cast<std::size_t>(file->Size()), '\0');
  std::size_t have = 0;
  // Keeps reading past the size seen at first: another node may be appending.
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() + 4096);
    std::span<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(bytes.data()) + have,
                                bytes.size() - have);
    const std::size_t n = file->ReadAt(static_cast<std::int64_t>(have), out);
    have += n;
    if (n < out.size()) break;
  }
  bytes.resize(have);
  return bytes;
}

std::vector<std::string> ReadTextLines(FileSystem& fs, const std::string& path) {
  return SplitTextLines(ReadWholeFile(fs, path));
}

namespace {

// The failed write puts the old bytes back (File::WriteAt), so even here a
// full disk leaves the old contents whole.
void RewriteInPlace(FileSystem& fs, const std::string& path, std::string_view bytes) {
  std::unique_ptr<File> file = fs.Open(path, OpenMode::kReadWrite);
  file->WriteAt(0, Bytes(bytes));
  file->SetLength(static_cast<std::int64_t>(bytes.size()));
  file->Flush();
}

}  // namespace

void ReplaceFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
  const ReplaceTarget where = fs.WhereToReplace(path);
  if (where.in_place) {
    RewriteInPlace(fs, where.path, bytes);
    return;
  }
  const std::string& target = where.path;
  const PathParts parts = SplitPath(target);
  const std::string temp =
      JoinPath(parts.folder, "." + parts.name + "." + std::to_string(::getpid()) + ".tmp");
  try {
    std::unique_ptr<File> file = fs.Open(temp, OpenMode::kReplace);
    file->WriteAt(0, Bytes(bytes));
    file->Flush();
    file.reset();
    fs.Rename(temp, target);
  } catch (...) {
    try {
      if (fs.Exists(temp)) fs.Remove(temp);
    } catch (...) {
      // The first failure is the one worth reporting.
    }
    throw;
  }
}

void WriteTextLines(FileSystem& fs, const std::string& path,
                    const std::vector<std::string>& lines) {
  ReplaceFile(fs, path, JoinTextLines(lines));
}

void AppendTextLine(FileSystem& fs, const std::string& path, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  fs.Open(path, OpenMode::kCreate)->Append(Bytes(bytes));
}

}  // namespace tessaly
