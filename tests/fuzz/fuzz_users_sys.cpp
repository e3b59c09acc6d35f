// Any bytes as USERS.SYS: the record keeps the length its version word asks,
// and the bytes the writer does not set go back as read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessaly/dropfiles/formats.hpp"

namespace {

using namespace tessaly;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerInfo c;
  ParseUsersSysRecord(bytes, c);
  const std::size_t length = UsersSysRecordLength(c.UsersSysVersion);
  Check(length == 258 || length == 285);
  Check(c.UsersSysRecord.size() == length);
  for (const std::string* text : {&c.UserName, &c.City, &c.Password, &c.UserComment, &c.UserAlias})
    Check(text->find('\0') == std::string::npos);

  const WriterContext ctx{.now = {1996, 12, 10, 10, 5, 0, 0},
                          .TimeAdjust = static_cast<std::int16_t>(size)};
  // Whatever the expiry text: the day number is computed, never a fault.
  c.ExpirationDate = std::string(bytes.substr(0, 6));
  const std::string image = UsersSysRecordImage(c, ctx);
  Check(image.size() == length);
  static constexpr std::pair<std::size_t, std::size_t> kWritten[] = {
      {39, 1},  {134, 6}, {141, 1}, {145, 2}, {149, 1}, {150, 8},
      {220, 4}, {226, 2}, {228, 9}, {250, 8}, {259, 26}};
  for (std::size_t i = 0; i < length; ++i) {
    bool set = false;
    for (const auto& [at, width] : kWritten) set = set || (i >= at && i < at + width);
    if (!set) Check(image[i] == c.UsersSysRecord[i]);
  }
  return 0;
}
