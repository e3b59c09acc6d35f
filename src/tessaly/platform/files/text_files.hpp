#pragma once
// Text files: lines end in CR LF when written; reading takes CR LF, LF and a final Ctrl-Z.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/platform/files/files.hpp"

namespace tessaly {

std::vector<std::string> SplitTextLines(std::string_view bytes);
std::string JoinTextLines(const std::vector<std::string>& lines);  // each line + CR LF

std::string ReadWholeFile(FileSystem& fs, const std::string& path);
std::vector<std::string> ReadTextLines(FileSystem& fs, const std::string& path);
// Writes a temporary file beside `path`, flushes it and renames it over `path`,
// so the old contents stay whole until the new ones are. Through a symbolic
// link the file it leads to is replaced; a file that a rename would not keep
// (see FileSystem::WhereToReplace) is rewritten in place, whole or not at all.
void ReplaceFile(FileSystem& fs, const std::string& path, std::string_view bytes);
void WriteTextLines(FileSystem& fs, const std::string& path, const std::vector<std::string>& lines);
// Appends one line + CR LF, creating the file when missing.
void AppendTextLine(FileSystem& fs, const std::string& path, std::string_view line);

}  // namespace tessaly
