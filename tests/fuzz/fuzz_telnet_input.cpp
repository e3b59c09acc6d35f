// Any bytes from a caller on a telnet line, in two pieces: the door reads no
// more keys than bytes came, and bytes free of telnet and CR pass unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tessaly/platform/doubles/fake_comm.hpp"
#include "tessaly/platform/doubles/virtual_clock.hpp"
#include "tessaly/platform/line/telnet_line.hpp"

namespace {

using namespace tessaly;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Keys(Comm& line) {
  std::string keys;
  while (line.CharactersWaiting()) keys.push_back(static_cast<char>(line.ReadChar()));
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  VirtualClock clock;
  auto inner = std::make_unique<FakeComm>(clock);
  FakeComm& fake = *inner;
  auto line = MakeTelnetLine(std::move(inner),
                             size & 1 ? TelnetStart::kNegotiate : TelnetStart::kAnswerOnly);
  line->Open(PortSettings{.port = 1});
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  fake.Receive(bytes.substr(0, cut));
  std::string keys = Keys(*line);
  fake.Receive(bytes.substr(cut));
  keys += Keys(*line);
  Check(keys.size() <= size);
  if (bytes.find_first_of(std::string_view("\xff\r", 2)) == std::string::npos) Check(keys == bytes);
  line->Send(keys);
  line->FlushOutput();
  line->Close();
  return 0;
}
