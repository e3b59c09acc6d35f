// Any bytes as the GTUSER.BBS line: fields and times, or a clear run-time
// error for a line with too few fields; never a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaly;
  if (size < 2) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data + 2), size - 2);
  ReaderContext ctx{.now = {1996, 12, 10, data[0] % 24, data[1] % 60, 0, 0}};
  CallerInfo c;
  try {
    ParseGtUser(line, ctx, c);
  } catch (const DoorFailure& e) {
    Check(e.code() == 5);
    return 0;
  }
  Check(c.SecurityLevel >= 1 && c.SecurityLevel <= 63);
  Check(c.LogonTime.size() <= 5);
  Check(c.LocalDisplay == -1);
  Check(ctx.LocalMode == 0 || c.BaudRate == "LOCAL");
  return 0;
}
