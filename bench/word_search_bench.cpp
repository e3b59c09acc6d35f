// A word search through a large card file, the caller answering "Y" to every
// "More" and "Continue Search" question: cards examined per second, and the
// process's peak resident memory, which must not grow with the file.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "nexal/cards/menus/search.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/store/card_state.hpp"
#include "tessaly/dropfiles/caller_info.hpp"
#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/fake_environment.hpp"
#include "tessaly/platform/doubles/fake_process.hpp"
#include "tessaly/platform/doubles/fake_terminal.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/doubles/virtual_waiter.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/session/session.hpp"

namespace {

using namespace tessaly;

constexpr std::int64_t kCards = 100'000;
// Every card is found; the question to go on comes after the 25th card examined.
constexpr std::int64_t kYesAnswers = kCards + (kCards - 25);

// The sysop at the keyboard answering without end: the search word, "Y" to
// every question, and Enter for the pause at the end. Keys come from a count,
// not a queue, so that a hundred thousand answers take no memory.
class AnsweringSysop final : public SysopTerminal {
 public:
  explicit AnsweringSysop(std::string word) : word_(std::move(word) + "\r") {}

  bool IsDrawn() const override { return true; }
  void Draw(const ScreenModel&) override {}
  std::string ReadKey() override {
    if (typed_ < word_.size()) return std::string(1, word_[typed_++]);
    if (yes_ < kYesAnswers) {
      ++yes_;
      return "Y";
    }
    return "\r";
  }
  int WaitHandle() const override { return -1; }
  void Suspend() override {}
  void Resume() override {}
  void Notice(const std::string&) override {}

  std::int64_t yes_answers() const { return yes_; }

 private:
  std::string word_;
  std::size_t typed_ = 0;
  std::int64_t yes_ = 0;
};

// A folder of its own holding card.dat, the door's current directory while it lives.
class CardFolder {
 public:
  CardFolder() {
    char pattern[] = "/tmp/nexal-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder_ = pattern;
    saved_ = std::filesystem::current_path();
    std::ofstream out(folder_ / "card.dat", std::ios::binary);
    for (std::int64_t n = 1; n <= kCards; ++n) {
      nexal::CardRecord card;
      card.BorderColor = 11;
      card.BackColor = 1;
      card.ForeColor = 14;
      card.CardType = static_cast<std::int16_t>(1 + n % 6);
      card.Name = "Caller Number " + std::to_string(n);
      card.Title = "Sysop";
      card.Street = std::to_string(n) + " Modem Lane";
      card.CityStateZip = "Springfield Il 62701";
      card.Phone = "5551234567";
      card.Fax = "5559876543";
      card.Company = "Widgets Inc";
      card.Slogan = "We Make Widgets Work Since 1985";
      card.Attachment = "NONE";
      card.EnteredOn = 2450428;
      out << nexal::EncodeCardRecord(card);
    }
    out.close();
    std::filesystem::current_path(folder_);
  }
  ~CardFolder() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path saved_;
};

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_WordSearchAnsweredYes(benchmark::State& state) {
  CardFolder folder;
  for (auto _ : state) {
    // 10:05:01: off the half-minute, so the status bar is not redrawn at every answer.
    VirtualClock clock(CivilTime{1996, 12, 10, 10, 5, 1, 0});
    PosixFileSystem files;
    FakeProcessRunner processes;
    FakeEnvironment environment;
    AnsweringSysop sysop("widgets");
    FakeTerminal no_keys(clock);
    FakeComm comm(clock);
    VirtualWaiter waiter(clock, comm, no_keys);
    Session s(Platform{.clock = clock,
                       .files = files,
                       .processes = processes,
                       .environment = environment,
                       .terminal = sysop,
                       .waiter = waiter,
                       .comm = &comm});
    s.display.LocalMode = 1;
    s.caller.AnsiMode = -1;
    s.caller.ColorMode = -1;
    s.caller.LocalDisplay = -1;
    s.caller.DropFileType = kDoorSys;
    s.caller.TimeAllowed = 60;
    s.caller.LogonMinute = 10 * 60 + 5;
    s.time.DoorStartMinute = s.caller.LogonMinute;

    nexal::CardState cards;
    nexal::WordSearch(s, cards);
    if (sysop.yes_answers() != kYesAnswers) state.SkipWithError("the search ended early");
  }
  state.counters["cards_per_second"] = benchmark::Counter(
      static_cast<double>(kCards * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKilobytes());
}
BENCHMARK(BM_WordSearchAnsweredYes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
