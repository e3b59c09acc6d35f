/*
 * A hash set of cards with linear probing over a power-of-two table, where card number 0 marks an
 * empty slot. A matching fingerprint is confirmed through the caller's read callback.
 */
#include "nexal/cards/exchange/card_index.hpp"

namespace nexal {
namespace {

constexpr std::size_t kFirstSize = 1024;  // a power of two, as every size after

std::uint32_t Fingerprint(std::string_view bytes) {
  const std::uint64_t hash = std::hash<std::string_view>{}(bytes);
  // Folds the hash's high half into the low half so both affect the 32 bits kept.
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

void CardIndex::Clear() {
  slots_.clear();
  used_ = 0;
}

void CardIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.number == 0) continue;
    std::size_t at = slot.fingerprint & mask;
    while (slots_[at].number != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void CardIndex::Add(std::string_view bytes, std::int64_t n) {
  // Grows before going past half full: with 1024 slots the 512th Add fits and the 513th doubles
  // the table to 2048. The first Add makes 1024.
  if (2 * static_cast<std::size_t>(used_ + 1) > slots_.size()) Grow();
  const std::uint32_t fingerprint = Fingerprint(bytes);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = fingerprint & mask;
  while (slots_[at].number != 0) at = (at + 1) & mask;
  slots_[at] = Slot{fingerprint, static_cast<std::uint32_t>(n)};
  ++used_;
}

std::int64_t CardIndex::Find(std::string_view bytes, const ReadCard& read) const {
  if (slots_.empty()) return 0;
  const std::uint32_t fingerprint = Fingerprint(bytes);
  const std::size_t mask = slots_.size() - 1;
  // Probing stops at an empty slot; nothing is removed singly and at most half the slots are used,
  // so the loop always ends.
  for (std::size_t at = fingerprint & mask; slots_[at].number != 0; at = (at + 1) & mask) {
    if (slots_[at].fingerprint == fingerprint && read(slots_[at].number) == bytes)
      return slots_[at].number;
  }
  return 0;
}

}  // namespace nexal
