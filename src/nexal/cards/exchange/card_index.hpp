#pragma once
// A set of cards kept as a 32-bit fingerprint and a number for each (8 bytes
// a slot, at most half the slots in use); the bytes stay with the owner, and a
// fingerprint that matches is confirmed against them. The import keeps one
// batch of incoming cards in it and reads card.dat past it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nexal {

class CardIndex {
 public:
  // The bytes of card n, to confirm a matching fingerprint.
  using ReadCard = std::function<std::string_view(std::int64_t)>;

  // Notes that card n holds these bytes.
  void Add(std::string_view bytes, std::int64_t n);
  // The number of a card noted that holds exactly these bytes; 0 for none.
  std::int64_t Find(std::string_view bytes, const ReadCard& read) const;
  std::int64_t size() const { return used_; }
  void Clear();

 private:
  struct Slot {
    std::uint32_t fingerprint = 0;
    std::uint32_t number = 0;  // 0: empty; 4 billion cards would be a card.dat of a terabyte
  };
  void Grow();

  std::vector<Slot> slots_;
  std::int64_t used_ = 0;
};

}  // namespace nexal
