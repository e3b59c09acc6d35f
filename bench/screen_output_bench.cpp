// The output routine's cost: a prompt with colour markup shown over and over,
// and how many bytes a full-screen box puts on the caller's line.

#include <benchmark/benchmark.h>

#include <string>

#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/fake_environment.hpp"
#include "tessaly/platform/doubles/fake_process.hpp"
#include "tessaly/platform/doubles/fake_terminal.hpp"
#include "tessaly/platform/doubles/memory_files.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/doubles/virtual_waiter.hpp"
#include "tessaly/screen/boxit.hpp"
#include "tessaly/screen/display.hpp"
#include "tessaly/session/session.hpp"

namespace {

using namespace tessaly;

// A remote ANSI caller with the sysop's mirror on, over the test doubles.
struct Door {
  Door()
      : terminal(clock),
        comm(clock),
        waiter(clock, comm, terminal),
        session(Platform{clock, files, processes, environment, terminal, waiter, &comm}) {
    session.caller.AnsiMode = -1;
    session.caller.ColorMode = -1;
    session.caller.LocalDisplay = -1;
    comm.Open(PortSettings{.port = 1});
    session.screen.SetWindow(1, 23);
  }

  VirtualClock clock;
  MemoryFileSystem files;
  FakeProcessRunner processes;
  FakeEnvironment environment;
  FakeTerminal terminal;
  FakeComm comm;
  VirtualWaiter waiter;
  Session session;
};

void BM_ShowTextWithMarkup(benchmark::State& state) {
  Door door;
  std::int64_t sent = 0;
  for (auto _ : state) {
    ShowText(door.session, "[@P@]revious [@N@]ext [@D@]ownload or [^Q^]uit : ",
             {.fore = 14, .row = 23, .column = 1, .markup = 1});
    ShowText(door.session, " Press (%}ENTER}) to Continue ",
             {.fore = 14, .row = 22, .column = 1, .markup = 1});
    sent += static_cast<std::int64_t>(door.comm.TakeSent().size());
  }
  state.SetItemsProcessed(2 * state.iterations());  // ShowText calls
  state.SetBytesProcessed(sent);
}
BENCHMARK(BM_ShowTextWithMarkup);

void BM_FullScreenBox(benchmark::State& state) {
  Door door;
  std::size_t bytes = 0;
  for (auto _ : state) {
    BoxShape box{.top = 1,
                .left = 1,
                .bottom = 23,
                .right = 80,
                .style = 2,
                .borderFore = 14,
                .borderBack = 1,
                .fillFore = 7,
                .fillBack = 1,
                .fillChar = 0xB0,
                .shadowBack = 0,
                .title = "Business Cards",
                .titleFore = 15,
                .titleBack = 4};
    DrawBox(door.session, box);
    bytes = door.comm.TakeSent().size();
  }
  // What one box costs the caller's line, whatever the speed.
  state.counters["bytes_sent"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullScreenBox);

}  // namespace
