#pragma once
// This door (namespace nexal, library nexal_cards) stands on the door kit: its
// rooms, lowest first, are cards/store, cards/exchange, cards/menus, commands.
// Room cards/store: the card files and what a card holds. There is never a
// moment without a card file, and a failed append leaves the files as they were.
//
// The card files: card.dat (and card.tmp, same format) of 288-byte cards and
// card.idx of 48-byte visit records, both numbered from 1. Appends and
// card.idx updates are made under an exclusive lock on the file, the record
// number taken under it, one write per record, so nodes never overwrite each other.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "nexal/cards/store/card_record.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/files/record_file.hpp"

namespace tessaly {
class Session;
}

namespace nexal {

inline constexpr const char* kCardFileName = "card.dat";
inline constexpr const char* kVisitFileName = "card.idx";

// Records in a file of `byte_length` bytes: the length over the record length,
// rounded to the nearest whole number, a half to the even neighbour.
std::int64_t RecordCount(std::int64_t byte_length, std::size_t record_length);

// Holds a file's exclusive lock for as long as it lives.
class FileLock {
 public:
  explicit FileLock(tessaly::File& file) : file_(file) { file_.Lock(); }
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  tessaly::File& file_;
};

// A card file opened for one activity.
class CardFile {
 public:
  // Opens the file for reading and writing; a missing file is created empty.
  explicit CardFile(tessaly::FileSystem& fs, const std::string& path = kCardFileName);

  // Cards in the file as long as it is now.
  std::int64_t Count();
  // Card n (n >= 1); bytes past the end of the file read as zeros.
  CardRecord Read(std::int64_t n);
  // Card n's bytes as stored (zero-filled past the end).
  std::string ReadBytes(std::int64_t n);
  // True when the last read did not fill a whole record; false before any read.
  bool AtEnd() const;
  // Takes the file's lock, held as long as the returned object lives, on the
  // file that bears the name once it is granted: while this node waited,
  // another may have renamed a fresh copy over it (then that one is opened).
  std::unique_ptr<FileLock> LockCurrent();
  // Writes the card as record Count() + 1, counted and written under the
  // file's lock (into the file that bears the name by then); returns that number.
  std::int64_t Append(const CardRecord& card);
  // The same for a caller who holds the lock from LockCurrent: a run of cards
  // under one lock. Returns the card's number.
  std::int64_t AppendLocked(const CardRecord& card);
  // Pushes what was written to the disk.
  void Flush() { file().Flush(); }
  // Closes the file; later use is an error. The destructor closes too.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The open file (its lock guards appends).
  tessaly::File& file();

 private:
  void Open();

  tessaly::FileSystem& fs_;
  std::string path_;
  std::unique_ptr<tessaly::File> file_;
  std::optional<tessaly::RecordFile> records_;
};

// Opens the card file, appends the card and closes it; returns its record number.
std::int64_t AppendCard(tessaly::FileSystem& fs, const CardRecord& card,
                        const std::string& path = kCardFileName);

// Notes that the caller lists new cards today: returns the day number stored
// by his previous listing (0 the first time) and stores today's. Names match
// upper-cased without trailing blanks; a name longer than the field never
// matches its cut copy, so such a caller gets a new record and 0 each time.
double RecordVisit(tessaly::Session& s, const std::string& full_name);

}  // namespace nexal
