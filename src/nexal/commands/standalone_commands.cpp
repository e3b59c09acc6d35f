#include "nexal/commands/standalone_commands.hpp"

#include <iostream>

#include "nexal/commands/door_folder_setup.hpp"
#include "nexal/commands/usage.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/processes/program_end.hpp"

namespace nexal {

std::optional<int> RunStandaloneCommand(const std::vector<std::string>& typed, std::ostream& out,
                                        std::ostream& err) {
  // Empty words (a quoted "") are no words, as for the door's own command line.
  std::vector<std::string> words;
  for (const std::string& word : typed) {
    if (!word.empty()) words.push_back(word);
  }
  if (words.empty()) {
    err << "No Configuration file has been specified!\n\n" << UsageText();
    return tessaly::kExitStartFailure;
  }
  const std::string& first = words.front();
  if (first == "--help") {
    out << UsageText();
    return tessaly::kExitNormal;
  }
  if (first == "--version") {
    out << VersionLine() << "\n";
    return tessaly::kExitNormal;
  }
  // An option the program does not know (-h, -V, --bogus) is never a path to
  // take as a configuration file, a folder or a packet. WATCH's one argument
  // is a node number, and WATCH says itself why "-1" is none.
  const bool watch = tessaly::Upper(first) == "WATCH";
  for (const std::string& word : words) {
    if (watch) break;
    if (word.starts_with('-') && word != "--help" && word != "--version") {
      err << "nexal: unknown option " << word << "\n\n" << UsageText();
      return tessaly::kExitStartFailure;
    }
  }
  if (tessaly::Upper(first) == "SETUP") {
    if (words.size() != 2) {
      err << "nexal: SETUP takes one folder: nexal SETUP folder\n";
      return tessaly::kExitStartFailure;
    }
    return SetUpDoorFolder(words[1], out, err);
  }
  return std::nullopt;
}

std::optional<int> RunStandaloneCommand(int argc, char** argv) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::optional<int> status = RunStandaloneCommand(words, std::cout, std::cerr);
  std::cout.flush();
  return status;
}

}  // namespace nexal
