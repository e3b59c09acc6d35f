#pragma once
// The sysop's own screen and keyboard: the local screen drawn by difference,
// keys turned into PC key strings.

#include <memory>
#include <string>

#include "platform/screen_model.hpp"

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
};

// The sysop's terminal through ncursesw when standard input and output are a
// terminal that is not the caller's line (curses starts at the first drawing,
// so a terminal found to be the line is never touched); otherwise a terminal
// that draws nothing, reads no keys, and writes notices to standard error
// unless standard error is the caller's line.
std::unique_ptr<SysopTerminal> OpenSysopTerminal(bool standard_streams_are_the_line);

}  // namespace tessaly
