#pragma once
// Run-time failures: classified into the door's numbered codes, reported with
// the last checkpoint passed in the module where they happened.

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/files/files.hpp"
#include "tessaly/platform/processes/program_end.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/session/checkpoints.hpp"

namespace tessaly {

class Session;

// The text shown for a code ("File not found" for 53, "Undefined error" for codes not in the table).
std::string_view ErrorText(std::int16_t code);

// The code of a failure in flight (from inside a catch block).
std::int16_t ClassifyFailure(std::exception_ptr failure);

// What failed, naming the file or device and the system's reason ("cannot open
// /bbs/DOOR.SYS: No such file or directory"); empty when the failure names nothing.
// A relative path is named in full, under the door's current folder.
std::string DescribeFailure(std::exception_ptr failure, FileSystem& files);

// The sysop's line for a failure: "cannot open ...: No such file or directory
// (ERROR # 53 in Line 10)", or the code's text when nothing was named.
std::string FailureLine(std::int16_t code, std::int16_t checkpoint, std::string_view failure);

// One record of the error log, without its line end:
// "Tessaly: ERROR #  53  in Line 30  ON 12-10-1996 AT 10:05:00".
std::string ErrorLogRecord(std::int16_t code, std::int16_t checkpoint, const CivilTime& when);

inline constexpr const char* kErrorLogName = "TESSALY.ERR";

// Shows the failure on the local screen only, appends its record to the error
// log and ends the program. Never returns. `failure`, when known, names what
// failed: shown under the report and told to a sysop without a drawn screen.
[[noreturn]] void DoorError(Session& s, std::int16_t code, std::int16_t checkpoint,
                            std::string_view failure = {});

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
