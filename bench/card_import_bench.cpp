// nexal IMPORT on real files in a scratch folder: cards taken in per second
// from packets of 100 cards and from one record file, into an empty card.dat,
// and the memory the import itself takes at its peak.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "heap_peak.hpp"
#include "nexal/cards/exchange/card_import.hpp"
#include "nexal/cards/store/card_record.hpp"
#include "nexal/cards/exchange/exchange_files.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace {

// Packet size: with 10,000 cards the packet run lays out 100 files, with 100,000 cards 1,000.
constexpr int kCardsPerPacket = 100;

nexal::CardRecord Card(int n) {
  nexal::CardRecord card;
  card.BorderColor = 11;
  card.BackColor = 1;
  card.ForeColor = 14;
  card.CardType = 1 + n % 6;
  card.Name = "Card " + std::to_string(n);
  card.Title = "Sysop";
  card.Street = "12 Elm Street";
  card.CityStateZip = "Springfield";
  card.Phone = "5551234567";
  card.Fax = "5559876543";
  card.Company = "Firm " + std::to_string(n);
  card.Slogan = "Cards from afar";
  card.Attachment = nexal::kNoAttachment;
  card.EnteredOn = 2450000 + n % 10000;
  return card;
}

// Builds the inbound folder in one of two ways. It writes either one card.tmp holding the encoded
// records back to back, or .CMP packets of kCardsPerPacket cards each, the last one short when
// cards is not a multiple of 100.
void LayInbound(const std::filesystem::path& inbound, int cards, bool packets) {
  std::filesystem::create_directories(inbound);
  if (!packets) {
    std::ofstream out(inbound / "card.tmp", std::ios::binary);
    for (int n = 0; n < cards; ++n) out << nexal::EncodeCardRecord(Card(n));
    return;
  }
  for (int first = 0; first < cards; first += kCardsPerPacket) {
    // Packet names count up from 10000000, so they stay eight digits and their name order is card
    // order; cards 200 to 299 go to 10000002.CMP.
    std::ofstream out(inbound / (std::to_string(10000000 + first / kCardsPerPacket) + ".CMP"),
                      std::ios::binary);
    for (int n = first; n < first + kCardsPerPacket && n < cards; ++n) {
      out << tessaly::JoinTextLines(nexal::ExchangePacketLines(Card(n)));
    }
  }
}

// Each iteration wipes and rebuilds the scratch folder and runs the import from inside it, so
// every run starts from an empty card.dat; only the ImportCards call itself is timed.
void ImportBench(benchmark::State& state, bool packets) {
  const int cards = static_cast<int>(state.range(0));
  // Named after the process id, so two benchmark processes never share a scratch folder.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("nexal-import-bench-" + std::to_string(getpid()));
  const std::filesystem::path home = std::filesystem::current_path();
  tessaly::PosixFileSystem files;
  tessaly::SystemClock clock;
  long own_peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(scratch);
    LayInbound(scratch / "inbound", cards, packets);
    // ImportCards gets the relative path "inbound", which resolves against the current directory,
    // so the scratch folder must be current for the call and the old directory restored after it.
    std::filesystem::current_path(scratch);
    std::ostringstream out, err;
    // Reset just before the call, so the peak counts only what the import allocates and not the
    // inbound files laid out above.
    bench::ResetHeapPeak();
    state.ResumeTiming();
    const int status = nexal::ImportCards(files, clock, {"inbound"}, out, err);
    state.PauseTiming();
    // Keeps the largest peak seen over all iterations, in kilobytes.
    own_peak = std::max<long>(own_peak, static_cast<long>(bench::HeapPeakBytes() / 1024));
    std::filesystem::current_path(home);
    // Any status but kImportDone, including a run that set files aside as bad, fails the benchmark
    // with the import's error text.
    if (status != nexal::kImportDone) state.SkipWithError(err.str().c_str());
    state.ResumeTiming();
  }
  std::filesystem::remove_all(scratch);
  state.SetItemsProcessed(state.iterations() * cards);
  state.counters["import_peak_kb"] = static_cast<double>(own_peak);
}

void BM_ImportPacketsOf100(benchmark::State& state) { ImportBench(state, true); }
void BM_ImportRecordFile(benchmark::State& state) { ImportBench(state, false); }

BENCHMARK(BM_ImportPacketsOf100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportRecordFile)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
