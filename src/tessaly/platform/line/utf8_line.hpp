#pragma once
// UTF-8 on the caller's line: a layer over any line for a caller whose
// terminal speaks UTF-8 instead of the PC's character set.

#include <memory>

#include "tessaly/platform/line/comm.hpp"

namespace tessaly {

// The door's CP437 output goes out as UTF-8, every byte above 127 the
// matching Unicode character; the caller's UTF-8 comes in as CP437, one byte
// per character, "?" for a character CP437 lacks or a byte that is not
// UTF-8. ASCII (so also ESC sequences and control bytes) passes unchanged
// both ways, so one CP437 byte stays one column. A protocol transfer goes
// through the inner line untouched.
std::unique_ptr<Comm> MakeUtf8Line(std::unique_ptr<Comm> inner);

}  // namespace tessaly
