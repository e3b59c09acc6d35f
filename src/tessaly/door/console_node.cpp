/*
 * Describes a running node to the consoles that watch it. It names the caller's line and picks the
 * first screen row with text on it. It checks that the node number is in range. A summary built
 * from these and the session's time and idle figures is handed to the terminal's console listener.
 */
#include "tessaly/door/console_node.hpp"

#include <algorithm>
#include <cctype>

#include "tessaly/door/start_door.hpp"
#include "tessaly/platform/consoles/console_socket.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/line/line_backends.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/session/session.hpp"
#include "tessaly/session/session_time.hpp"

namespace tessaly {

std::string CallerLineName(const Session& s) {
  const CallerInfo& c = s.caller;
  // In local mode there is no line, only the word "local".
  if (s.display.LocalMode) return "local";
  std::string line;
  if (s.start.FossilMode == 1) {
    line = "/FD";
  } else if (c.DropFileType == kDoor32Sys) {
    line = (c.Door32Comm == 1 ? "serial handle " : "socket handle ") + TrimmedNumber(c.Door32Handle);
  } else {
    line = SerialDevicePath(s.platform.environment, c.ComPort);
  }
  // The baud rate follows a space, for example "socket handle 5 38400".
  return line + " " + Trim(c.BaudRate);
}

namespace {

// The first row of the caller's part of the screen with a letter or digit on
// it (not a rule or a box's edge), runs of blanks made one.
std::string TopLine(const Session& s) {
  // Only the rows of the caller's part of the screen are looked at.
  for (int row = 1; row <= 23; ++row) {
    const std::string text = s.screen.RowText(row);
    if (std::none_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    std::string line;
    for (char c : Trim(text))
      if (c != ' ' || line.back() != ' ') line += c;
    return line;
  }
  return {};
}

}  // namespace

void CheckNodeNumber(Session& s) {
  // An out-of-range node number ends the start with a message naming the drop file and the allowed
  // range.
  if (IsNodeNumber(s.caller.NodeNumber)) return;
  EndStart(s, {s.caller.DropFilePath + ": node " + TrimmedNumber(s.caller.NodeNumber) +
               " is not a node number from " + TrimmedNumber(kFirstNode) + " to " +
               TrimmedNumber(kLastNode)});
}

void ListenForConsoles(Session& s) {
  // A callable, so time left, idle seconds and screen are read each time it is called, not when
  // the listener starts.
  const auto summary = [&s] {
    return console::Summary{
        .node = s.caller.NodeNumber,
        .time_left = s.caller.TimeLeft,
        .idle = SecondsSince(s, s.input.LastActivity),
        .caller = s.caller.UserName,
        .line = CallerLineName(s),
        .top = TopLine(s),
    };
  };
  std::string problem;
  if (s.platform.terminal.ListenForConsoles(s.caller.NodeNumber, summary, problem)) return;
  // A failure with no problem text is not reported to the sysop.
  if (!problem.empty())
    TellSysop(s, "No console can watch node" + NumberText(s.caller.NodeNumber) + ": " + problem);
}

}  // namespace tessaly
