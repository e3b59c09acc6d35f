#include "nexal/cards/menus/protocol_scripts.hpp"

#include "nexal/cards/store/attachment_name.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/processes/process.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

// Gives the sysop's terminal to a program and takes it back, also on failure.
class TerminalHandedOver {
 public:
  TerminalHandedOver(tessaly::SysopTerminal& terminal, bool hand_over)
      : terminal_(terminal), handed_(hand_over) {
    if (handed_) terminal_.Suspend();
  }
  ~TerminalHandedOver() {
    if (handed_) terminal_.Resume();
  }
  TerminalHandedOver(const TerminalHandedOver&) = delete;
  TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;

 private:
  tessaly::SysopTerminal& terminal_;
  bool handed_;
};

}  // namespace

std::optional<std::string> ProtocolScriptName(std::string_view reply, Transfer direction) {
  const std::string key = tessaly::Upper(reply);
  if (key != "X" && key != "Y" && key != "Z") return std::nullopt;
  return tessaly::Lower(key) + (direction == Transfer::kDownload ? "down.bat" : "up.bat");
}

ScriptResult RunProtocolScript(tessaly::Session& s, std::string_view reply, Transfer direction,
                               const std::string& file_name) {
  const std::optional<std::string> script = ProtocolScriptName(reply, direction);
  if (!script) return {ScriptOutcome::kNoSuchProtocol, 0};
  if (!IsPlainFileName(file_name)) return {ScriptOutcome::kNameRefused, 0};
  const std::optional<std::string> found = s.platform.files.Find(*script);
  if (!found) return {ScriptOutcome::kScriptMissing, 0};

  tessaly::ProgramRun run;
  // A path, so that nothing searches PATH for it.
  run.program = found->find('/') == std::string::npos ? "./" + *found : *found;
  // The script sees the port as its first argument and the file as its second.
  run.args = {tessaly::TrimmedNumber(s.caller.ComPort), file_name};
  const bool remote = s.display.LocalMode == 0;
  tessaly::Comm& line = s.comm();
  if (remote) {
    // The transfer program speaks to the caller itself: what the door has
    // queued goes out first, and nothing the door has read stands in its way.
    line.FlushOutput();
    line.DiscardInput();
  }

  ScriptResult result{ScriptOutcome::kRan, 0};
  {
    TerminalHandedOver handed(s.platform.terminal, !remote);
    try {
      if (remote) {
        // The line hands over its descriptors, or relays to ones of its own.
        result.exit_status = line.RunTransfer([&](int in, int out) {
          run.stdin_fd = in;
          run.stdout_fd = out;
          // A caller who hangs up ends the transfer, not only the door's next wait.
          run.watch_line = line.WaitHandle();
          // Flushed above; while a relay runs, the line is the relay's alone.
          return s.platform.processes.Run(run);
        });
      } else {
        result.exit_status = tessaly::RunProgram(s, run);
      }
    } catch (const tessaly::PlatformError&) {
      // As a batch file that fails to run: the transfer simply did not happen.
      result = {ScriptOutcome::kNotStarted, 0};
    }
  }
  // A stop signal or a hang-up during the transfer ends the session now.
  tessaly::CheckStopAndCarrier(s);
  // Whatever the protocol left unread is no answer to the door's next question.
  if (remote) line.DiscardInput();
  return result;
}

}  // namespace nexal
