/*
 * Turns failures into the door's error report. A caught exception is classified into a numbered
 * code and described, usually with the full path of a failing file. The report is shown on the
 * local screen under the ERROR! banner and told to the sysop, followed by a short wait a key cuts
 * short and a line appended to the error log. ReportTrappedFailure is the entry point for a
 * module's trap and uses that module's last checkpoint as the line number. DoorError never
 * returns: it throws ProgramEnd with kExitFailure, or rethrows a ProgramEnd raised while
 * reporting.
 */
#include "tessaly/door/error_trap.hpp"

#include <new>
#include <utility>

#include "tessaly/screen/banner.hpp"
#include "tessaly/session/local_wait.hpp"
#include "tessaly/door/time_keeping.hpp"
#include "tessaly/screen/sysop_notice.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/platform_error.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/session/session.hpp"

namespace tessaly {
namespace {

// Searched in order by ErrorText. Any code missing from the table, such as 8 or 12, reads
// "Undefined error".
constexpr std::pair<std::int16_t, std::string_view> kErrorTexts[] = {
    {1, "NEXT without FOR"},       {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},   {4, "Out of DATA"},
    {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},          {9, "Subscript out of range"},
    {10, "Duplicate Definition"},  {11, "Division by Zero"},
    {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},        {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},    {30, "WEND without WHILE"},
    {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},        {54, "Bad File Mode"},
    {55, "File already OPEN"},     {57, "Device I/O Error"},
    {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},        {63, "Bad record number"},
    {64, "Bad file name"},         {68, "Device unavailable"},
    {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

constexpr std::uint8_t kMessageAttribute = MakeAttribute(12, 0, true);  // blinking light red
constexpr std::uint8_t kAbortingAttribute = MakeAttribute(15, 0);
constexpr Millis kReportPause = 2000;
// What failed goes under the report, on rows 22 and 23 at most.
constexpr int kFailureRow = 22;
// Two full screen rows, so a long failure text wraps from row 22 onto row 23 and no further.
constexpr std::size_t kFailureLength = 2 * kScreenColumns;

// A number as the log writes it: sign place, digits, one blank after.
std::string LoggedNumber(std::int16_t n) { return NumberText(n) + " "; }

void ShowReport(ScreenModel& screen, std::int16_t code, std::string_view failure) {
  screen.SetWindow(1, kScreenRows);
  screen.SetAttribute(MakeAttribute(7, 0));
  screen.ClearWindow();
  screen.Beep();
  DrawErrorBanner(screen);
  screen.MoveCursor(20, 20);
  screen.SetAttribute(kMessageAttribute);
  // The code's text goes at row 20, column 20, the same place ShowFatalBanner puts its line.
  screen.WindowWrite(ErrorText(code));
  screen.SetAttribute(kAbortingAttribute);
  screen.WindowWrite("  Aborting.......");
  screen.WindowNewLine();
  screen.SetAttribute(MakeAttribute(7, 0));
  if (failure.empty()) return;
  screen.MoveCursor(kFailureRow, 1);
  screen.WindowWrite(failure.substr(0, kFailureLength));
  // The cursor is left two rows below the failure text, clear of both rows it may have filled.
  screen.MoveCursor(kFailureRow + 2, 1);
}

}  // namespace

std::string_view ErrorText(std::int16_t code) {
  for (const auto& [number, text] : kErrorTexts)
    if (number == code) return text;
  return "Undefined error";
}

// Maps an exception to a code from the table. Examples: std::bad_alloc gives 7 ("Out of Memory")
// and std::length_error gives 14. A PlatformError goes through its errno. Anything unrecognised
// becomes 5 ("Illegal Function Call").
std::int16_t ClassifyFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const DoorFailure& e) {
    return e.code();
  } catch (const PlatformError& e) {
    return FailureCodeForErrno(e.errnum());
  } catch (const std::bad_alloc&) {
    return 7;
  } catch (const std::out_of_range&) {
    return 9;
  } catch (const std::overflow_error&) {
    return 6;
  } catch (const std::length_error&) {
    return 14;
  } catch (...) {
    return 5;
  }
}

// A PlatformError with a path is retold with the file's full path. Any other kind of failure gives
// an empty string, so FailureLine falls back to the code's table text.
std::string DescribeFailure(std::exception_ptr failure, FileSystem& files) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const PlatformError& e) {
    return e.path().empty() ? e.what() : e.At(files.FullPath(e.path())).what();
  } catch (const DoorFailure& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

std::string FailureLine(std::int16_t code, std::int16_t checkpoint, std::string_view failure) {
  return std::string(failure.empty() ? ErrorText(code) : failure) + " (ERROR #" + NumberText(code) +
         " in Line" + NumberText(checkpoint) + ")";
}

std::string ErrorLogRecord(std::int16_t code, std::int16_t checkpoint, const CivilTime& when) {
  return "Tessaly: ERROR # " + LoggedNumber(code) + " in Line" + LoggedNumber(checkpoint) + " ON " +
         DateText(when) + " AT " + TimeText(when);
}

void DoorError(Session& s, std::int16_t code, std::int16_t checkpoint, std::string_view failure) {
  // The session end is marked as an error before anything is drawn, so it is recorded even if
  // reporting fails.
  s.TellEnding(console::SessionEnd::kError);
  try {
    ShowReport(s.screen, code, failure);
    TellSysop(s, FailureLine(code, checkpoint, failure));
    WaitForLocalKey(s, kReportPause);
    AppendTextLine(s.platform.files, kErrorLogName,
                   ErrorLogRecord(code, checkpoint, s.platform.clock.Now()));
  } catch (const ProgramEnd&) {
    throw;
  } catch (...) {
    // No trap of its own: a failure while reporting ends the program at once.
  }
  throw ProgramEnd{kExitFailure};
}

void ReportTrappedFailure(Session& s, Module module, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const StoppedWaiting&) {
    // Not a fault: the session ends as the stop signal asks.
    CheckStopSignals(s);
  } catch (...) {
  }
  // Reached for every failure, including a StoppedWaiting after CheckStopSignals returns.
  DoorError(s, ClassifyFailure(failure), s.trap.Last(module),
            DescribeFailure(failure, s.platform.files));
}

}  // namespace tessaly
