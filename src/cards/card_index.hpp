#pragma once
// Which cards card.dat already holds, to find a card that is there the same
// in every field without reading the file again for each card. It keeps a
// 64-bit fingerprint and the record number of every card (16 bytes a slot,
// at most half the slots in use), so memory follows the size of card.dat; a
// fingerprint that matches is confirmed against the stored bytes.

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
    std::uint64_t fingerprint = 0;
    std::int64_t number = 0;  // 0: empty
  };
  void Grow();

  std::vector<Slot> slots_;
  std::int64_t used_ = 0;
};

}  // namespace nexal
