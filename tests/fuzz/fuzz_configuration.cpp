// Any command line, configuration file and drop file: the start of the door
// either ends the program through its own exits or leaves a session whose mode
// matches its caller, the caller's line open when he is remote.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "support/test_door.hpp"
#include "tessaly/door/start_door.hpp"
#include "tessaly/dropfiles/line_format.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace {

using namespace tessaly;
using fuzzing::Check;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    const std::size_t blank = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

}  // namespace

// The input: the command line, NUL, the IRQ variable, NUL, the configuration
// file, NUL, the drop file it names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::string command = in.Until('\0');
  const std::string irq = in.Until('\0');
  const std::string config = in.Until('\0');
  const std::string drop_file = in.Rest();

  testing::TestDoor door;
  Session& s = door.session;
  s.start.Command = CommandLine(Words(command));
  door.environment.Set("IRQ", irq);
  door.environment.Set("PCBDIR", "/bbs/");
  const std::string config_path = Trim(s.start.Command.ConfigPath());
  if (!config_path.empty()) {
    door.files.SetFile(config_path, config);
    try {
      const std::vector<std::string> lines = ReadLeadingLines(door.files, config_path, 1);
      const std::string drop_path =
          lines.empty() ? "" : ExpandMarkers(Trim(lines[0]), door.environment);
      if (!drop_path.empty() && drop_path != config_path) door.files.SetFile(drop_path, drop_file);
    } catch (const PlatformError&) {
      // A path that names no file ("."): the door meets the same failure.
    }
  }

  const std::optional<int> ended = door.RunUntilEnd([&] { StartDoor(s); });
  if (ended) return 0;
  Check(s.display.LocalMode == (s.caller.BaudRate == "LOCAL" ? 1 : 0));
  Check(s.start.FossilMode == 0 || s.start.FossilMode == 1);
  Check(s.display.LocalMode == 1 || door.comm.is_open());
  Check(s.display.CursorRow >= 1 && s.display.CursorColumn >= 1);
  return 0;
}
