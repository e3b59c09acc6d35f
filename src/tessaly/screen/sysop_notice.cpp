/*
 * Hands the terminal one notice line, led by the command name and ": " when a name is set, unless
 * its screen is drawn.
 */
#include "tessaly/screen/sysop_notice.hpp"

#include <string>

#include "tessaly/session/session.hpp"

namespace tessaly {

void TellSysop(Session& s, std::string_view line) {
  if (s.platform.terminal.IsDrawn()) return;
  const std::string& name = s.program.CommandName;
  s.platform.terminal.Notice((name.empty() ? std::string() : name + ": ") + std::string(line));
}

}  // namespace tessaly
