#pragma once
// Which cards card.dat already holds, to find a card that is there the same
// in every field without reading the file again for each card. It keeps a
// 32-bit fingerprint and the record number of every card (8 bytes a slot, at
// most half the slots in use: 16 to 32 bytes a card), so memory follows the
// size of card.dat and nothing else; a fingerprint that matches is confirmed
// against the stored bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nexal {

class CardIndex {
 public:
  // Reads the stored bytes of card n, to confirm a matching fingerprint.
  using ReadCard = std::function<std::string(std::int64_t)>;

  // Notes that card n holds these bytes.
  void Add(std::string_view bytes, std::int64_t n);
  // True when some card noted holds exactly these bytes.
  bool Contains(std::string_view bytes, const ReadCard& read) const;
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
