#include "cards/card_import.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "cards/card_file.hpp"
#include "cards/card_index.hpp"
#include "cards/exchange_reading.hpp"
#include "platform/dos_names.hpp"
#include "platform/text_files.hpp"

namespace nexal {
namespace {

using tessaly::FileSystem;

// Cards read from card.dat at a time while the index is brought up to date.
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

// The exchange files the paths name, each folder's in name order.
std::vector<Source> Sources(FileSystem& fs, const std::vector<std::string>& paths) {
  std::vector<Source> sources;
  for (const std::string& path : paths) {
    if (fs.IsFolder(path)) {
      std::vector<std::string> names = fs.FileNames(path);
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (const std::optional<ExchangeKind> kind = KindInFolder(name)) {
          sources.push_back({tessaly::JoinPath(path, name), *kind});
        }
      }
    } else if (fs.Exists(path)) {
      sources.push_back({path, KindOfNamedFile(tessaly::SplitPath(path).name)});
    } else {
      throw CouldNotRun(path + ": no such file or folder");
    }
  }
  return sources;
}

class Importer {
 public:
  Importer(FileSystem& fs, const tessaly::Clock& clock, std::ostream& out)
      : fs_(fs), clock_(clock), out_(out), cards_(fs) {}

  void Import(const Source& source);
  const Totals& totals() const { return totals_; }

 private:
  void CatchUp();
  void SetAside(const Source& source, const std::string& problem);
  std::string MoveTo(const std::string& path, const char* folder_name);

  FileSystem& fs_;
  const tessaly::Clock& clock_;
  std::ostream& out_;
  CardFile cards_;
  CardIndex index_;
  std::int64_t indexed_ = 0;  // cards of card.dat in the index
  std::int64_t generation_ = 0;
  Totals totals_;
};

// Brings the index up to card.dat as it is now: only the cards added since
// the last look (by callers, or another import), unless the file was replaced
// or cut (a deletion), when it is read again from the start.
void Importer::CatchUp() {
  const std::int64_t count = cards_.Count();
  if (cards_.Generation() != generation_ || count < indexed_) {
    index_.Clear();
    indexed_ = 0;
    generation_ = cards_.Generation();
  }
  std::string chunk;
  while (indexed_ < count) {
    const std::int64_t n = std::min(kCardsPerRead, count - indexed_);
    chunk.assign(static_cast<std::size_t>(n) * kCardRecordLength, '\0');
    // A short tail reads as zeros, as every reader of card.dat takes it.
    cards_.file().ReadAt(indexed_ * static_cast<std::int64_t>(kCardRecordLength),
                         {reinterpret_cast<std::uint8_t*>(chunk.data()), chunk.size()});
    for (std::int64_t i = 0; i < n; ++i) {
      index_.Add(std::string_view(chunk).substr(static_cast<std::size_t>(i) * kCardRecordLength,
                                                kCardRecordLength),
                 indexed_ + i + 1);
    }
    indexed_ += n;
  }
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

void Importer::SetAside(const Source& source, const std::string& problem) {
  const tessaly::CivilTime now = clock_.Now();
  // The reason is written before the file moves: a run killed in between
  // writes it again, but never loses it.
  tessaly::AppendTextLine(fs_, kImportLogName,
                          tessaly::DateText(now) + " " + tessaly::TimeText(now) + " " +
                              source.path + " " + problem);
  const std::string to = MoveTo(source.path, kBadFolder);
  out_ << source.path << ": bad, " << problem << ", moved to " << to << "\n";
  ++totals_.bad;
}

void Importer::Import(const Source& source) {
  // Under the lock a caller's save takes; it also keeps two imports from
  // taking the same file at once.
  const std::unique_ptr<FileLock> lock = cards_.LockCurrent();
  if (!fs_.Exists(source.path)) {
    out_ << source.path << ": taken in by another run\n";
    return;
  }
  ++totals_.files;
  const std::unique_ptr<tessaly::File> file = fs_.Open(source.path, tessaly::OpenMode::kRead);
  CardRecord card;
  ExchangeReader check(*file, source.kind);
  while (check.Next(card)) {
  }
  if (!check.Problem().empty()) return SetAside(source, check.Problem());

  CatchUp();
  std::int64_t imported = 0;
  std::int64_t duplicates = 0;
  const auto stored = [&](std::int64_t n) { return cards_.ReadBytes(n); };
  ExchangeReader reader(*file, source.kind);
  while (reader.Next(card)) {
    // The attached file stayed on the other board; its name here could be another card's file.
    card.Attachment = kNoAttachment;
    const std::string bytes = EncodeCardRecord(card);
    if (index_.Contains(bytes, stored)) {
      ++duplicates;
      continue;
    }
    index_.Add(bytes, cards_.AppendLocked(card));
    ++indexed_;
    ++imported;
  }
  if (!reader.Problem().empty()) {
    throw std::runtime_error(source.path + " changed while it was read");
  }
  // On the disk before the file leaves the inbound: a crash until then only
  // means the next run finds these cards there already.
  if (imported > 0) cards_.Flush();
  MoveTo(source.path, kImportedFolder);
  out_ << source.path << ": imported " << imported << ", duplicates " << duplicates << "\n";
  totals_.imported += imported;
  totals_.duplicates += duplicates;
}

}  // namespace

int ImportCards(FileSystem& fs, const tessaly::Clock& clock, const std::vector<std::string>& paths,
                std::ostream& out, std::ostream& err) {
  try {
    const std::vector<Source> sources =
        Sources(fs, paths.empty() ? std::vector<std::string>{kDefaultInbound} : paths);
    Importer importer(fs, clock, out);
    for (const Source& source : sources) importer.Import(source);
    const Totals& totals = importer.totals();
    out << "total: files " << totals.files << ", imported " << totals.imported
        << ", duplicates " << totals.duplicates << ", bad " << totals.bad << "\n";
    return totals.bad > 0 ? kImportSomeBad : kImportDone;
  } catch (const std::exception& e) {
    out.flush();
    err << "nexal IMPORT: " << e.what() << "\n";
    return kImportCouldNotRun;
  }
}

}  // namespace nexal
