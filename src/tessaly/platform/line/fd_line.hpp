#pragma once
// What every real line shares: buffered, non-blocking reading and writing on
// file descriptors, raw mode on a terminal, carrier from DCD or hang-up. A
// backend only says how the line's descriptors are got.

#include <cstdint>
#include <memory>

#include "tessaly/platform/line/comm.hpp"

namespace tessaly {

// One opening of a line. The line owns the descriptors and closes them.
struct LineHandle {
  int in = -1;              // read, and watched for bytes and hang-ups; -1: no line
  int out = -1;             // written; may be the same descriptor as `in`
  std::int16_t answer = 0;  // what Open returns
};

class LineOpener {
 public:
  virtual ~LineOpener() = default;
  // Opens the line afresh. A handle without descriptors means the line is not
  // there (Open answers the handle's answer); other failures throw PlatformError.
  virtual LineHandle Open(const PortSettings& settings) = 0;
};

std::unique_ptr<Comm> MakeFdLine(std::unique_ptr<LineOpener> opener);

}  // namespace tessaly
