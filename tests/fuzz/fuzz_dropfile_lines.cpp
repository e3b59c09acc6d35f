// Any bytes as a text drop file of every line format: the readers take them,
// the writers give back lines of the lengths their formats have, never a line
// end inside a line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace {

using namespace tessaly;

// Aborting makes libFuzzer stop and keep the input that broke a check.
void Check(bool ok) {
  if (!ok) std::abort();
}

// The count must lie in least..most, both ends included, and no line may hold a '\n'; a stray '\r'
// inside a line is not checked.
void CheckLines(const std::vector<std::string>& lines, std::size_t least, std::size_t most) {
  Check(lines.size() >= least && lines.size() <= most);
  for (const std::string& line : lines) Check(line.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxDropFileBytes) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitTextLines(bytes);
  // Hour and minute follow the size: size 100 reads at 04:40 and size 61 at 13:01, so the clock
  // varies without using input bytes.
  const CivilTime now{1996, 12, 10, static_cast<int>(size % 24), static_cast<int>(size % 60), 0, 0};
  // Odd sizes write in local mode 1 and even sizes in 0; only the DORINFO writer takes this
  // context.
  const WriterContext out{.now = now, .LocalMode = static_cast<std::int16_t>(size & 1)};

  {
    ReaderContext ctx{.now = now};
    CallerInfo c;
    ParseDoorSys(lines, ctx, c);
    CheckLines(DoorSysLines(c), 32, 52);
    Check(c.ComPort >= 0 && c.ComPort <= 15);
    // The user-info reader adds to the record that the DOOR.SYS reader filled, and its writer must
    // still give exactly 19 lines.
    ParseUserInfo(lines, c);
    CheckLines(UserInfoLines(c), 19, 19);
  }
  {
    ReaderContext ctx{.now = now};
    CallerInfo c;
    ParseCallInfo(lines, ctx, c);
    CheckLines(CallInfoLines(c), 36, 36);
    Check(c.NodeNumber >= 1);
  }
  {
    ReaderContext ctx{.now = now};
    CallerInfo c;
    ParseSfDoors(lines, ctx, c);
    CheckLines(SfDoorsLines(c), 32, 33);
  }
  {
    ReaderContext ctx{.now = now};
    CallerInfo c;
    // Besides the lines, the reader gets the first 40 raw bytes, or all of a shorter input.
    ParseDorInfo(lines, bytes.substr(0, 40), ctx, c);
    CheckLines(DorInfoLines(c, out), 12, 13);
    Check(c.NodeNumber >= 1);
  }
  {
    ReaderContext ctx{.now = now};
    CallerInfo c;
    ParseTriBbs(lines, ctx, c);
    CheckLines(TriBbsLines(c), 18, 18);
  }
  {
    ReaderContext ctx{.now = now};
    CallerInfo c;
    ParseDoor32Sys(lines, ctx, c);
    // DOOR32.SYS has no writer here, so only the values read are bounded, including that local
    // mode goes with a "LOCAL" baud rate.
    Check(c.NodeNumber >= 1 && c.TimeAllowed >= 0);
    Check(c.Door32Comm >= kDoor32Unknown && c.Door32Comm <= kDoor32Socket);
    Check((ctx.LocalMode == 1) == (c.BaudRate == "LOCAL"));
  }
  return 0;
}
