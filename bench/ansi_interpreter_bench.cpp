// Throughput of the console interpreter: how fast a display file reaches the
// sysop's mirror.

#include <benchmark/benchmark.h>

#include <string>

#include "tessaly/platform/local_screen/screen_model.hpp"

namespace {

std::string PlainText() {
  std::string text;
  while (text.size() < 64 * 1024) {
    text += "The quick brown fox jumps over the lazy dog; Nexal business cards 0123456789.\r\n";
  }
  return text;
}

// What a BBS screen looks like: a position, a colour or two, a short run of text.
std::string AnsiScreen() {
  std::string text;
  int row = 1;
  while (text.size() < 64 * 1024) {
    text += "\x1b[" + std::to_string(row) + ";" + std::to_string(1 + row % 40) + "H";
    text += "\x1b[1;3" + std::to_string(row % 8) + ";4" + std::to_string((row / 8) % 8) + "m";
    text += "\xC9\xCD\xCD\xCD Name: \x1b[0;36mJohn Q. Public\x1b[1;37m \xB3 (555) 123-4567 ";
    text += "\x1b[0m\x1b[K";
    row = row % 23 + 1;
  }
  return text;
}

void Run(benchmark::State& state, const std::string& bytes) {
  tessaly::ScreenModel screen;
  for (auto _ : state) {
    screen.ConsoleWrite(bytes);
    benchmark::DoNotOptimize(screen.Generation());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void BM_ConsoleWritePlainText(benchmark::State& state) {
  Run(state, PlainText());
}
BENCHMARK(BM_ConsoleWritePlainText);

void BM_ConsoleWriteAnsiScreen(benchmark::State& state) {
  Run(state, AnsiScreen());
}
BENCHMARK(BM_ConsoleWriteAnsiScreen);

}  // namespace
