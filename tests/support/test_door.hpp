#pragma once
// A door session over the test doubles: virtual clock, files in memory,
// scripted caller bytes and sysop keys, captured output, readable screen.

#include <functional>
#include <optional>
#include <string>

#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/fake_environment.hpp"
#include "tessaly/platform/doubles/fake_process.hpp"
#include "tessaly/platform/doubles/fake_stop_signals.hpp"
#include "tessaly/platform/doubles/fake_terminal.hpp"
#include "tessaly/platform/doubles/memory_files.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/doubles/virtual_waiter.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly::testing {

class TestDoor {
 public:
  static constexpr CivilTime kDefaultStart{1996, 12, 10, 10, 5, 0, 0};
  explicit TestDoor(CivilTime start = kDefaultStart, bool sysop_sees_screen = true);

  VirtualClock clock;
  MemoryFileSystem files;
  FakeProcessRunner processes;
  FakeEnvironment environment;
  FakeTerminal terminal;
  FakeComm comm;
  VirtualWaiter waiter;
  FakeStopSignals signals;
  Session session;

  // A caller on the line with ANSI colour; the local screen mirrored.
  void StartRemote();
  // The sysop alone at the keyboard.
  void StartLocal();

  // Row `row` of the local screen as text (CP437 bytes), trailing blanks removed.
  std::string ScreenRow(int row) const;
  Cell ScreenCell(int row, int column) const { return session.screen.At(row, column); }

  // Runs `body`; returns the exit code when it ended the program, nothing when it returned.
  std::optional<int> RunUntilEnd(const std::function<void()>& body);
};

}  // namespace tessaly::testing
