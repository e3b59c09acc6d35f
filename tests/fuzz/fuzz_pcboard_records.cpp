// Any bytes as PCBOARD.SYS, the caller's users-file record and PCBOARD.DAT:
// the records go back at their own length with every byte the writers do not
// set exactly as read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessaly/door/error_trap.hpp"
#include "tessaly/dropfiles/formats.hpp"
#include "tessaly/platform/files/text_files.hpp"

namespace {

using namespace tessaly;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Bytes outside the written fields are the bytes read.
void CheckKept(const std::string& read, const std::string& written,
               std::initializer_list<std::pair<std::size_t, std::size_t>> fields) {
  Check(read.size() == written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    bool set = false;
    for (const auto& [at, width] : fields) set = set || (i >= at && i < at + width);
    if (!set) Check(read[i] == written[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view sys = bytes.substr(0, kPcbSysLength);
  const std::string_view user = bytes.substr(std::min(size, kPcbSysLength), kPcbUserLength);

  for (std::int16_t type : {std::int16_t{kPcboardSys}, std::int16_t{kUsersSys}}) {
    CallerInfo c;
    ParsePcbSysRecord(sys, type, c);
    const std::string image = PcbSysRecordImage(c, type);
    Check(image.size() == kPcbSysLength);
    if (type == kPcboardSys) {
      CheckKept(c.PcbSysRecord, image, {{0, 9}, {11, 2}, {54, 2}, {63, 2}, {80, 4}, {109, 2}});
    } else {
      CheckKept(c.PcbSysRecord, image, {{0, 9}, {11, 2}, {54, 2}, {63, 2}, {109, 2}});
    }

    ParsePcbUserRecord(user, type, c);
    try {
      const std::string record = PcbUserRecordImage(c);
      CheckKept(c.PcbUserRecord, record,
                {{25, 24}, {61, 26}, {87, 6}, {98, 2}, {101, 16}, {123, 30}, {185, 6}});
    } catch (const DoorFailure& e) {
      Check(e.code() == 5);  // a level or page length that does not fit its byte
    }
  }

  try {
    const std::string path = UsersFileFromPcboardDat(SplitTextLines(bytes));
    Check(path.find('\n') == std::string::npos);
  } catch (const DoorFailure& e) {
    Check(e.code() == 62);
  }
  return 0;
}
