#pragma once
// Room platform/terminal: the sysop's terminal, the local screen drawn with
// ncursesw by difference, keys decoded into PC key strings, and the consoles
// attached to it (console_server). It is the door's standard streams when they
// are a terminal and not the caller's line: with /FD nothing is drawn or read there.
//
// The sysop's own screen and keyboard: the local screen drawn by difference,
// keys turned into PC key strings.

#include <functional>
#include <memory>
#include <string>

#include "tessaly/platform/consoles/console_protocol.hpp"
#include "tessaly/platform/local_screen/screen_model.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace tessaly {

class SysopTerminal {
 public:
  virtual ~SysopTerminal() = default;
  // True when the local screen is shown to a sysop.
  virtual bool IsDrawn() const = 0;
  // Brings the sysop's view up to date with the model (only what changed).
  virtual void Draw(const ScreenModel& screen) = 0;
  // The next key as a PC key string: one character, or NUL + scan code for
  // arrows, Home, F1-F10 and Alt+letter. Empty when no key is waiting.
  virtual std::string ReadKey() = 0;
  // A descriptor that becomes readable when a key arrives; -1 when none.
  virtual int WaitHandle() const = 0;
  // Hands the terminal to another program (shell, transfer script) and takes it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // A plain line for a sysop who sees no drawn screen (a door run in the background).
  virtual void Notice(const std::string& line) = 0;
  // The caller's line is the device `path`: from now on nothing is drawn, read
  // or written on it as the sysop's. Told before the line is opened; a
  // terminal on no device has nothing to do.
  virtual void KeepOffLine(const std::string& /*path*/) {}
  // True once the terminal has gone away (its input ended or hung up, e.g. a
  // closed window or a dropped ssh connection): from then on nothing is drawn
  // or read, and there is no handle to wait on.
  virtual bool Gone() const { return false; }

  // Consoles on other terminals (`nexal WATCH n`): they see the same screen
  // and type the same keys. A terminal without them has nothing to do.
  //
  // Lets consoles attach to node `node`; `summary` says who is in the door
  // when a console asks. False when they cannot, with `problem` saying why
  // (empty: this terminal takes no consoles).
  virtual bool ListenForConsoles(int /*node*/, std::function<console::Summary()> /*summary*/,
                                 std::string& /*problem*/) {
    return false;
  }
  // How the session is ending, told to every console when the door ends.
  // The first reason told holds.
  virtual void SessionEnding(console::SessionEnd /*how*/) {}
  // When the last key read came from a console: runs the sysop's shell there,
  // returning once it has ended or the console has gone, and true. False when
  // the key was typed here: the shell is the door's own to run.
  virtual bool RunShellAtConsole() { return false; }
};

// The sysop's terminal through ncursesw when standard input and output are a
// terminal that is not the caller's line (curses starts at the first drawing,
// so a terminal found to be the line is never touched); otherwise a terminal
// that draws nothing, reads no keys, and writes notices to standard error
// unless standard error is the caller's line.
// Either way consoles may attach once the door listens for them; `clock`
// times their first messages.
std::unique_ptr<SysopTerminal> OpenSysopTerminal(bool standard_streams_are_the_line,
                                                 const Clock& clock);

// The terminal alone, without consoles: what `nexal WATCH` draws on.
std::unique_ptr<SysopTerminal> OpenLocalTerminal(bool standard_streams_are_the_line);

}  // namespace tessaly
