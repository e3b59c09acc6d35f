#pragma once
// Room cards/exchange: cards out to other boards (exchange packets) and in from
// them (IMPORT): the reading, the checks and the index of the cards already
// there, over the store alone.
//
// nexal IMPORT: cards from other boards' exchange files into card.dat.
//
// Each file is checked whole first; a file with a bad card goes whole to bad/
// beside it, with a line in IMPORT.LOG, and none of its cards go in. Good
// files' cards are appended under card.dat's lock, skipping any card already
// there the same in every field, flushed to the disk, and only then are the
// files moved to imported/ beside them. A run killed at any moment leaves every
// file where it was or moved on, and a second run finishes without doubling
// a card. Imported cards are not exchanged again.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/time/clock.hpp"

namespace nexal {

inline constexpr const char* kImportLogName = "IMPORT.LOG";
inline constexpr const char* kImportedFolder = "imported";
inline constexpr const char* kBadFolder = "bad";
// Without a path the sysop's mailer inbound in the door's folder is meant.
inline constexpr const char* kDefaultInbound = "inbound";

// Exit statuses.
inline constexpr int kImportDone = 0;         // every file imported
inline constexpr int kImportSomeBad = 1;      // some file went to bad/
inline constexpr int kImportCouldNotRun = 2;  // a path missing, card.dat not to be locked ...

// Cards taken in at a time. One read of card.dat finds which of them it
// holds already, so memory is this many cards, whatever the size of card.dat
// or of the inbound; card.dat's lock is held for one such batch of files.
inline constexpr std::int64_t kImportBatchCards = 4096;

// Imports the packets, record files and folders named, in the door's folder
// (the current one). Writes one line per file and a total to `out`, why it
// could not go on to `err`; returns the exit status.
int ImportCards(tessaly::FileSystem& fs, const tessaly::Clock& clock,
                const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
                std::int64_t batch_cards = kImportBatchCards);

}  // namespace nexal
