/*
 * Opens the card files, counts, reads, locks and appends their fixed-length records, and keeps
 * each caller's last listing day in card.idx. CardFile holds the open file and a RecordFile built
 * over it. Open replaces both, which lets LockCurrent reopen by name when the file it locked has
 * been renamed over. Append counts and writes under that lock. RecordVisit finds or adds the
 * caller's record in one pass and stores today in a second, both under one FileLock.
 */
#include "nexal/cards/store/card_file.hpp"

#include <stdexcept>

#include "nexal/cards/store/day_numbers.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {

using tessaly::File;
using tessaly::FileSystem;
using tessaly::OpenMode;
using tessaly::RecordFile;

std::int64_t RecordCount(std::int64_t byte_length, std::size_t record_length) {
  if (byte_length <= 0) return 0;
  const auto length = static_cast<std::int64_t>(record_length);
  std::int64_t whole = byte_length / length;
  const std::int64_t rest = byte_length % length;
  // A partial tail counts as a record when it is more than half of one, and when it is exactly
  // half only if that makes the count even. With 288-byte records, 720 bytes is 2 rem 144 and
  // stays 2, while 1008 bytes is 3 rem 144 and becomes 4.
  if (2 * rest > length || (2 * rest == length && whole % 2 == 1)) ++whole;
  return whole;
}

FileLock::~FileLock() {
  try {
    file_.Unlock();
  } catch (...) {
    // Closing the file releases the lock anyway.
  }
}

CardFile::CardFile(FileSystem& fs, const std::string& path) : fs_(fs), path_(path) { Open(); }

void CardFile::Open() {
  // records_ refers to *file_, so it is dropped before file_ is replaced and then rebuilt on the
  // new file.
  records_.reset();
  file_ = fs_.Open(path_, OpenMode::kCreate);
  records_.emplace(*file_, kCardRecordLength);
}

File& CardFile::file() {
  if (!file_) throw std::logic_error("card file used after it was closed");
  return *file_;
}

std::int64_t CardFile::Count() {
  return RecordCount(file().Size(), kCardRecordLength);
}

std::string CardFile::ReadBytes(std::int64_t n) {
  file();  // refuses a closed file
  return records_->Read(n);
}

CardRecord CardFile::Read(std::int64_t n) {
  return DecodeCardRecord(ReadBytes(n));
}

bool CardFile::AtEnd() const {
  return records_ && records_->AtEnd();
}

std::unique_ptr<FileLock> CardFile::LockCurrent() {
  for (;;) {
    auto lock = std::make_unique<FileLock>(file());
    // If the name now leads to another file, the lock held is on a stale one: it is released, the
    // name is reopened, and the loop locks again.
    if (!file().Replaced()) return lock;
    lock.reset();
    Open();
  }
}

std::int64_t CardFile::Append(const CardRecord& card) {
  // A deletion may have renamed a fresh copy over the file while this node
  // waited for the lock: the card must go into that one.
  const std::unique_ptr<FileLock> lock = LockCurrent();
  return AppendLocked(card);
}

std::int64_t CardFile::AppendLocked(const CardRecord& card) {
  // The count is taken while the lock is held, so two nodes appending at once never get the same
  // number.
  const std::int64_t number = Count() + 1;
  records_->Write(number, EncodeCardRecord(card));
  return number;
}

void CardFile::Close() {
  records_.reset();
  file_.reset();
}

std::int64_t AppendCard(FileSystem& fs, const CardRecord& card, const std::string& path) {
  CardFile cards(fs, path);
  return cards.Append(card);
}

double RecordVisit(tessaly::Session& s, const std::string& full_name) {
  const double today = TodayDayNumber(s);
  std::unique_ptr<File> file = s.platform.files.Open(kVisitFileName, OpenMode::kCreate);
  // Both passes under one lock: no other node adds the same caller in between.
  FileLock lock(*file);
  auto matches = [&](const VisitRecord& visit) {
    return tessaly::SameField(visit.VisitorName, full_name, /*ignore_case=*/true);
  };

  RecordFile search(*file, kVisitRecordLength);
  // The append position is counted once, before the search reads, from the file's rounded record
  // count.
  const std::int64_t append_at = RecordCount(search.ByteSize(), kVisitRecordLength) + 1;
  double previous = 0;
  for (std::int64_t n = 1;; ++n) {
    tessaly::CheckStopAndCarrier(s);
    // The last read was short, so no record matched: the caller is added with 0, and previous
    // stays 0.
    if (search.AtEnd()) {
      search.Write(append_at, EncodeVisitRecord(VisitRecord{full_name, 0}));
      break;
    }
    const VisitRecord visit = DecodeVisitRecord(search.Read(n));
    if (matches(visit)) {
      previous = visit.LastVisit;
      break;
    }
  }

  // A fresh RecordFile starts its end tracking anew, so this pass scans from record 1 and finds
  // the record, old or just added.
  RecordFile update(*file, kVisitRecordLength);
  for (std::int64_t n = 1; !update.AtEnd(); ++n) {
    tessaly::CheckStopAndCarrier(s);
    VisitRecord visit = DecodeVisitRecord(update.Read(n));
    if (matches(visit)) {
      visit.LastVisit = today;
      update.Write(n, EncodeVisitRecord(visit));
      break;
    }
  }
  return previous;
}

}  // namespace nexal
