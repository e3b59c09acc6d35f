#include "nexal/cards/store/call_log.hpp"

#include <exception>
#include <memory>
#include <span>

namespace nexal {
namespace {

// A text as one field of the line: quoted, and never a line break or a quote
// that would end the field early.
std::string Quoted(std::string_view text) {
  std::string field = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"')
      field += '\'';
    else if (byte < 0x20 || byte == 0x7f)
      field += '?';
    else
      field += c;
  }
  return field + "\"";
}

std::string Stamp(const tessaly::CivilTime& when, std::string_view kind) {
  return tessaly::DateText(when) + " " + tessaly::TimeText(when) + " " + std::string(kind);
}

}  // namespace

std::string SessionLogLine(const tessaly::CivilTime& when, const SessionSummary& session) {
  return Stamp(when, "SESSION") + " node=" + std::to_string(session.node) +
         " caller=" + Quoted(session.caller) + " line=" + Quoted(session.line) +
         " minutes=" + std::to_string(session.minutes) + " ended=" + Quoted(session.ended) +
         " entered=" + std::to_string(session.entered) +
         " deleted=" + std::to_string(session.deleted) + " sent=" + std::to_string(session.sent) +
         " received=" + std::to_string(session.received);
}

std::string ImportLogLine(const tessaly::CivilTime& when, const ImportSummary& totals) {
  return Stamp(when, "IMPORT") + " files=" + std::to_string(totals.files) +
         " imported=" + std::to_string(totals.imported) +
         " duplicates=" + std::to_string(totals.duplicates) + " bad=" + std::to_string(totals.bad);
}

std::string ImportFailedLogLine(const tessaly::CivilTime& when, std::string_view failure) {
  return Stamp(when, "IMPORT") + " failed=" + Quoted(failure);
}

void AppendToCallLog(tessaly::FileSystem& fs, std::string_view line) {
  const std::string whole = std::string(line) + "\r\n";
  try {
    std::unique_ptr<tessaly::File> file = fs.Open(kCallLogName, tessaly::OpenMode::kCreate);
    file->Lock();
    file->Append(std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    file->Unlock();
  } catch (const std::exception&) {
    // Lost: the log must never cost the caller his session or an import its files.
  }
}

}  // namespace nexal
