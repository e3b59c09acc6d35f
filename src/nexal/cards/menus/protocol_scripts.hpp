#pragma once
// The sysop's file-transfer scripts (xdown.bat ... zup.bat in the door's
// folder, found whatever their case). A script is run as a program with two
// arguments, the port number and the file name, never through a shell
// command line, with its standard input and output on the caller's line.
// The dialogue around a transfer (protocol menu, messages) is not here.

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {
class Session;
}

namespace nexal {

enum class Transfer { kDownload, kUpload };

// "xdown.bat", "yup.bat" ...: the script for a protocol reply "X", "Y" or "Z"
// (either case); nothing for any other reply.
std::optional<std::string> ProtocolScriptName(std::string_view reply, Transfer direction);

enum class ScriptOutcome {
  kRan,             // the script ran to its end (its exit status is not judged)
  kNoSuchProtocol,  // the reply names no protocol
  kNameRefused,     // the file name is not a plain file name in the door's folder
  kScriptMissing,   // the sysop has not provided this script
  kNotStarted,      // the script is there but could not be started
};

struct ScriptResult {
  ScriptOutcome outcome = ScriptOutcome::kRan;
  int exit_status = 0;  // when it ran
};

// Runs the protocol script for `reply` on `file_name` and waits for it. Its
// arguments are the caller's ComPort ("1") and the file name. For a caller on
// the line its standard input and output are the line; in a local session the
// sysop's terminal is handed to the script meanwhile.
ScriptResult RunProtocolScript(tessaly::Session& s, std::string_view reply, Transfer direction,
                               const std::string& file_name);

}  // namespace nexal
