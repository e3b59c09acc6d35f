#include "nexal/cards/exchange/card_import.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>

#include "nexal/cards/exchange/card_index.hpp"
#include "nexal/cards/exchange/exchange_reading.hpp"
#include "nexal/cards/store/call_log.hpp"
#include "nexal/cards/store/card_file.hpp"
#include "tessaly/platform/files/dos_names.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace nexal {
namespace {

using tessaly::FileSystem;

// Cards read from card.dat at a time while a batch is looked for in it.
constexpr std::int64_t kCardsPerRead = 256;

struct Source {
  std::string path;
  ExchangeKind kind;
};

struct Totals {
  std::int64_t files = 0;
  std::int64_t imported = 0;
  std::int64_t duplicates = 0;
  std::int64_t bad = 0;
};

class CouldNotRun : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The exchange files the paths name, each folder's in name order. A file
// named twice (a folder given twice, a name in another case, a link) is taken
// once, where it is first named.
std::vector<Source> Sources(FileSystem& fs, const std::vector<std::string>& paths) {
  std::vector<Source> sources;
  std::set<tessaly::FileIdentity> taken;
  const auto add = [&](const std::string& path, ExchangeKind kind) {
    const std::optional<tessaly::FileIdentity> identity = fs.Identity(path);
    if (identity && !taken.insert(*identity).second) return;
    sources.push_back({path, kind});
  };
  for (const std::string& path : paths) {
    if (fs.IsFolder(path)) {
      std::vector<std::string> names = fs.FileNames(path);
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (const std::optional<ExchangeKind> kind = KindInFolder(name)) {
          add(tessaly::JoinPath(path, name), *kind);
        }
      }
    } else if (fs.Exists(path)) {
      add(path, KindOfNamedFile(tessaly::SplitPath(path).name));
    } else {
      throw CouldNotRun(path + ": no such file or folder");
    }
  }
  return sources;
}

// A file of this batch, and what its line will say.
struct Entry {
  Source source;
  bool good = false;  // its cards are in the batch (or went in with an earlier part of it)
  std::int64_t imported = 0;
  std::int64_t duplicates = 0;
  std::string line;  // for a file that is not taken in
};

class Importer {
 public:
  Importer(FileSystem& fs, const tessaly::Clock& clock, std::ostream& out, std::int64_t batch_cards)
      : fs_(fs), clock_(clock), out_(out), batch_cards_(std::max<std::int64_t>(batch_cards, 1)),
        cards_(fs) {}

  void Run(const std::vector<Source>& sources);
  const Totals& totals() const { return totals_; }

 private:
  std::size_t Batch(const std::vector<Source>& sources, std::size_t next);
  std::optional<std::int64_t> Check(const Source& source, std::string& problem);
  void TakeIn();
  void SetAside(Entry& entry, const std::string& problem);
  std::string MoveTo(const std::string& path, const char* folder_name);

  FileSystem& fs_;
  const tessaly::Clock& clock_;
  std::ostream& out_;
  const std::int64_t batch_cards_;
  CardFile cards_;
  Totals totals_;
  std::vector<Entry> entries_;
  std::vector<std::string> batch_;  // the cards' record bytes, in order
  std::vector<std::size_t> owner_;  // the entry each card came from
};

void Importer::Run(const std::vector<Source>& sources) {
  std::size_t next = 0;
  while (next < sources.size()) next = Batch(sources, next);
}

// The number of cards in a good file; a bad one gives its first problem.
std::optional<std::int64_t> Importer::Check(const Source& source, std::string& problem) {
  const std::unique_ptr<tessaly::File> file = fs_.Open(source.path, tessaly::OpenMode::kRead);
  ExchangeReader check(*file, source.kind);
  CardRecord card;
  std::int64_t count = 0;
  while (check.Next(card)) ++count;
  problem = check.Problem();
  if (!problem.empty()) return std::nullopt;
  return count;
}

// Takes in files from `next` on while their cards fit one batch (a file
// larger than a batch goes alone, a batch at a time), all under card.dat's
// lock: the lock a caller's save takes, which also keeps two imports from
// taking the same file. The files move on only once their cards are on the
// disk. Gives the first file left for the next batch.
std::size_t Importer::Batch(const std::vector<Source>& sources, std::size_t next) {
  const std::unique_ptr<FileLock> lock = cards_.LockCurrent();
  entries_.clear();
  for (; next < sources.size(); ++next) {
    Entry entry;
    entry.source = sources[next];
    if (!fs_.Exists(entry.source.path)) {
      entry.line = entry.source.path + ": taken in by another run";
      entries_.push_back(std::move(entry));
      continue;
    }
    std::string problem;
    const std::optional<std::int64_t> count = Check(entry.source, problem);
    if (!count) {
      ++totals_.files;
      SetAside(entry, problem);
      entries_.push_back(std::move(entry));
      continue;
    }
    if (!batch_.empty() && static_cast<std::int64_t>(batch_.size()) + *count > batch_cards_) break;
    ++totals_.files;
    entry.good = true;
    entries_.push_back(std::move(entry));
    const std::unique_ptr<tessaly::File> file = fs_.Open(sources[next].path, tessaly::OpenMode::kRead);
    ExchangeReader reader(*file, sources[next].kind);
    CardRecord card;
    while (reader.Next(card)) {
      if (static_cast<std::int64_t>(batch_.size()) == batch_cards_) TakeIn();
      // The attached file stayed on the other board; its name here could be another card's file.
      card.Attachment = kNoAttachment;
      batch_.push_back(EncodeCardRecord(card));
      owner_.push_back(entries_.size() - 1);
    }
    if (!reader.Problem().empty()) {
      throw std::runtime_error(sources[next].path + " changed while it was read");
    }
  }
  TakeIn();
  // On the disk before the files leave the inbound: a crash until then only
  // means the next run finds these cards there already.
  const bool any_good = std::any_of(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return e.good; });
  if (any_good) cards_.Flush();
  for (Entry& entry : entries_) {
    if (entry.good) {
      MoveTo(entry.source.path, kImportedFolder);
      entry.line = entry.source.path + ": imported " + std::to_string(entry.imported) +
                   ", duplicates " + std::to_string(entry.duplicates);
      totals_.imported += entry.imported;
      totals_.duplicates += entry.duplicates;
    }
    out_ << entry.line << "\n";
  }
  return next;
}

// Appends the cards of the batch that card.dat does not hold yet, nor the
// batch itself before them, in their order.
void Importer::TakeIn() {
  if (batch_.empty()) return;
  CardIndex index;
  const auto in_batch = [&](std::int64_t n) -> std::string_view {
    return batch_[static_cast<std::size_t>(n - 1)];
  };
  std::vector<bool> duplicate(batch_.size(), false);
  for (std::size_t k = 0; k < batch_.size(); ++k) {
    if (index.Find(batch_[k], in_batch) != 0) {
      duplicate[k] = true;
    } else {
      index.Add(batch_[k], static_cast<std::int64_t>(k) + 1);
    }
  }
  const std::int64_t count = cards_.Count();
  std::string chunk;
  for (std::int64_t first = 0; first < count; first += kCardsPerRead) {
    const std::int64_t n = std::min(kCardsPerRead, count - first);
    chunk.assign(static_cast<std::size_t>(n) * kCardRecordLength, '\0');
    // A short tail reads as zeros, as every reader of card.dat takes it.
    cards_.file().ReadAt(first * static_cast<std::int64_t>(kCardRecordLength),
                         {reinterpret_cast<std::uint8_t*>(chunk.data()), chunk.size()});
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t k = index.Find(
          std::string_view(chunk).substr(static_cast<std::size_t>(i) * kCardRecordLength,
                                         kCardRecordLength),
          in_batch);
      if (k != 0) duplicate[static_cast<std::size_t>(k - 1)] = true;
    }
  }
  for (std::size_t k = 0; k < batch_.size(); ++k) {
    Entry& entry = entries_[owner_[k]];
    if (duplicate[k]) {
      ++entry.duplicates;
    } else {
      cards_.AppendLocked(DecodeCardRecord(batch_[k]));
      ++entry.imported;
    }
  }
  batch_.clear();
  owner_.clear();
}

std::string Importer::MoveTo(const std::string& path, const char* folder_name) {
  const tessaly::PathParts parts = tessaly::SplitPath(fs_.Find(path).value_or(path));
  const std::string folder = tessaly::JoinPath(parts.folder, folder_name);
  fs_.MakeFolder(folder);
  // An earlier file of the same name stays: this one takes the next free name.
  for (int copy = 0;; ++copy) {
    const std::string name = copy == 0 ? parts.name : parts.name + "." + std::to_string(copy);
    const std::string to = tessaly::JoinPath(folder, name);
    if (fs_.MoveToFreeName(path, to)) return to;
  }
}

void Importer::SetAside(Entry& entry, const std::string& problem) {
  const tessaly::CivilTime now = clock_.Now();
  // The reason is written before the file moves: a run killed in between
  // writes it again, but never loses it.
  tessaly::AppendTextLine(fs_, kImportLogName,
                          tessaly::DateText(now) + " " + tessaly::TimeText(now) + " " +
                              entry.source.path + " " + problem);
  const std::string to = MoveTo(entry.source.path, kBadFolder);
  entry.line = entry.source.path + ": bad, " + problem + ", moved to " + to;
  ++totals_.bad;
}

}  // namespace

int ImportCards(FileSystem& fs, const tessaly::Clock& clock, const std::vector<std::string>& paths,
                std::ostream& out, std::ostream& err, std::int64_t batch_cards) {
  try {
    const std::vector<Source> sources =
        Sources(fs, paths.empty() ? std::vector<std::string>{kDefaultInbound} : paths);
    Importer importer(fs, clock, out, batch_cards);
    importer.Run(sources);
    const Totals& totals = importer.totals();
    out << "total: files " << totals.files << ", imported " << totals.imported
        << ", duplicates " << totals.duplicates << ", bad " << totals.bad << "\n";
    AppendToCallLog(fs, ImportLogLine(clock.Now(), {totals.files, totals.imported,
                                                    totals.duplicates, totals.bad}));
    return totals.bad > 0 ? kImportSomeBad : kImportDone;
  } catch (const std::exception& e) {
    out.flush();
    err << "nexal IMPORT: " << e.what() << "\n";
    AppendToCallLog(fs, ImportFailedLogLine(clock.Now(), e.what()));
    return kImportCouldNotRun;
  }
}

}  // namespace nexal
