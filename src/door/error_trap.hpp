#pragma once
// Run-time failures: classified into the door's numbered codes, reported with
// the last checkpoint passed in the module where they happened.

#include <array>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "door/program_end.hpp"
#include "platform/clock.hpp"

namespace tessaly {

class Session;

// A failure that already knows its code (e.g. 53 for a drop file that is not there).
class DoorFailure : public std::runtime_error {
 public:
  DoorFailure(std::int16_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
  std::int16_t code() const { return code_; }

 private:
  std::int16_t code_;
};

// The modules that keep a checkpoint of their own.
enum class Module {
  kMain,
  kStartDoor,
  kGetInput,
  kCheckTime,
  kEndDoor,
  kDisplayFiles,
  kScreen,
  kDropFiles,
  kCards,
  kCount,
};

class ErrorTrap {
 public:
  // Marks that `module` has passed checkpoint `number`.
  void Pass(Module module, std::int16_t number) { last_[Index(module)] = number; }
  // The last checkpoint passed in `module`, 0 when none.
  std::int16_t Last(Module module) const { return last_[Index(module)]; }

 private:
  static std::size_t Index(Module m) { return static_cast<std::size_t>(m); }
  std::array<std::int16_t, static_cast<std::size_t>(Module::kCount)> last_{};
};

// The text shown for a code ("File not found" for 53, "Undefined error" for codes not in the table).
std::string_view ErrorText(std::int16_t code);

// The code of a failure in flight (from inside a catch block).
std::int16_t ClassifyFailure(std::exception_ptr failure);

// One record of the error log, without its line end:
// "Tessaly: ERROR #  53  in Line 30  ON 12-10-1996 AT 10:05:00".
std::string ErrorLogRecord(std::int16_t code, std::int16_t checkpoint, const CivilTime& when);

inline constexpr const char* kErrorLogName = "TESSALY.ERR";

// Shows the failure on the local screen only, appends its record to the error
// log and ends the program. Never returns.
[[noreturn]] void DoorError(Session& s, std::int16_t code, std::int16_t checkpoint);

// Runs `body` under `module`'s trap: a run-time failure inside it goes to
// DoorError with the module's last checkpoint. Ending the program passes through.
template <typename Body>
auto Trapped(Session& s, Module module, Body&& body) -> decltype(body());

[[noreturn]] void ReportTrappedFailure(Session& s, Module module, std::exception_ptr failure);

template <typename Body>
auto Trapped(Session& s, Module module, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const ProgramEnd&) {
    throw;
  } catch (...) {
    ReportTrappedFailure(s, module, std::current_exception());
  }
}

}  // namespace tessaly
