#pragma once
// What every fuzz target needs: a failed check that libFuzzer reports, and
// the input taken apart into small choices and the bytes that remain.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tessaly::fuzzing {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  // The next byte, 0 once the input is used up.
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  // A number from `least` to `most`, from the next byte.
  int Between(int least, int most) { return least + Byte() % (most - least + 1); }
  // The bytes up to the next `separator` (or the end), the separator taken off.
  std::string Until(char separator) {
    const std::size_t end = std::min(bytes_.find(separator), bytes_.size());
    std::string part(bytes_.substr(0, end));
    bytes_.remove_prefix(std::min(end + 1, bytes_.size()));
    return part;
  }
  std::string Rest() {
    std::string rest(bytes_);
    bytes_ = {};
    return rest;
  }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

}  // namespace tessaly::fuzzing
