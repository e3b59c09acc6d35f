#pragma once
// `nexal SETUP folder`: a new door folder from the installed samples, made
// without replacing anything a sysop already has there.

#include <iosfwd>
#include <optional>
#include <string>

namespace tessaly {
class FileSystem;
}

namespace nexal {

inline constexpr const char* kExampleConfigName = "node1.cfg";
inline constexpr const char* kSampleDropFileName = "DOOR.SYS";

// The example configuration for node 1: the four lines the door reads, then
// notes it never reads. `drop_file_path` goes on line 1.
std::string ExampleConfiguration(const std::string& drop_file_path);

// nexal.cfg: the same four lines, read for the BBS's and the sysop's names
// when the board names its drop file on the command line; then notes.
std::string SharedConfiguration(const std::string& drop_file_path);

// A DOOR.SYS of 52 lines, CR LF, for a test caller on node 1: COM1: at 38400,
// 60 minutes left, ANSI colour. `folder` goes on the board's path lines.
std::string SampleDoorSys(const std::string& folder);

// Where the samples are for the program at `program_path`: share/nexal beside
// its bin folder when installed, else assets/ beside the build folder it was
// built in. Nothing when neither holds them.
std::optional<std::string> SampleFolder(tessaly::FileSystem& files,
                                        const std::string& program_path);

// Makes the door folder, tells on `out` what it made and kept and what to do
// next, on `err` why it could not; returns the exit status.
int SetUpDoorFolder(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace nexal
