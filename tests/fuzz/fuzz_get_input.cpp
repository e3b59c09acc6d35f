// Any bytes as the caller's typing into one answer: the answer ends, holds
// only characters 32-127 within the length asked, and without backspaces (BS
// or DEL) is exactly what was typed up to Enter or the length; or the
// time-out's "-1".

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "support/test_door.hpp"
#include "tessaly/door/input_loop.hpp"
#include "tessaly/dropfiles/caller_info.hpp"
#include "tessaly/session/session_time.hpp"

namespace {

using namespace tessaly;
using fuzzing::Check;

// More typing than this only repeats what shorter inputs test, slower.
constexpr std::size_t kMaxTyped = 512;

bool Printable(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return code >= 32 && code <= 127;
}

// The answer typed without backspaces: characters to Enter, cut at the length.
std::string Expected(const std::string& typed, int max_length) {
  std::string answer;
  for (const char c : typed) {
    if (c == '\r') break;
    if (!Printable(c)) continue;
    if (max_length > 0 && answer.size() >= static_cast<std::size_t>(max_length)) continue;
    answer += c;
  }
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  InputRequest request;
  request.maxLength = in.Between(-1, 100);
  request.timeout = in.Between(-3, 5);
  request.autoReturn = in.Between(0, 1);
  request.echo = in.Between(0, 1);
  request.echoFore = in.Between(0, 15);
  request.promptColumn = in.Between(0, 81);
  const Millis gap = 10 * in.Between(0, 50);  // between the caller's keys
  std::string typed = in.Rest().substr(0, kMaxTyped);
  typed += '\r';  // the answer always ends, unless the time-out comes first

  testing::TestDoor door;
  Session& s = door.session;
  door.StartRemote();
  s.caller.DropFileType = kDoorSys;
  s.caller.TimeAllowed = 60;
  s.caller.LogonMinute = 10 * 60;
  s.time.DoorStartMinute = 10 * 60 + 5;
  ComputeTimeLeft(s);
  s.display.CursorRow = 5;
  s.display.CursorColumn = 10;
  const Millis start = door.clock.Ticks();
  for (std::size_t i = 0; i < typed.size(); ++i)
    door.comm.Receive(std::string(1, typed[i]), start + static_cast<Millis>(i) * gap);

  const std::optional<int> ended = door.RunUntilEnd([&] { GetInput(s, request); });
  Check(!ended);  // an hour left and keys within minutes: nothing ends the session
  const std::string& answer = s.input.InputResult;
  if (answer == "-1" && request.timeout != 0) return 0;
  Check(std::all_of(answer.begin(), answer.end(), Printable));
  if (request.maxLength > 0) Check(answer.size() <= static_cast<std::size_t>(request.maxLength));
  // BS and DEL both take back a character; without them the model holds.
  if (typed.find_first_of("\b\x7f") == std::string::npos)
    Check(answer == Expected(typed, request.maxLength));
  Check(s.display.CursorRow >= 1 && s.display.CursorRow <= 23);
  Check(s.display.CursorColumn >= 1 && s.display.CursorColumn <= 80);
  return 0;
}
