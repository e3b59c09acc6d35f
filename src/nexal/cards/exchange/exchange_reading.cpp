/*
 * Reads back the exchange files other boards send, one card per call. KindInFolder and
 * KindOfNamedFile choose packet or record reading from the file name alone. ExchangeReader pulls
 * bytes through Take, which keeps a buffer refilled in 64 KiB chunks. Packet reading finds lines
 * with NextLine and hands each fourteen to ParsePacketCard; record reading decodes fixed-length
 * records. Next then checks the card's values with CardProblem, and a failure kept in problem_
 * stops every later call.
 */
#include "nexal/cards/exchange/exchange_reading.hpp"

#include <array>
#include <vector>

#include "nexal/cards/exchange/card_checks.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"

namespace nexal {
namespace {

constexpr std::size_t kPacketLinesPerCard = 14;
// The widest line the door writes: "+" and the slogan. Anything longer is not
// a packet, and is never held whole in memory.
constexpr std::size_t kLongestLine = 1 + kSloganWidth;
constexpr std::size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = '\x1a';

const std::array<const char*, kPacketLinesPerCard> kLineNames = {
    "border colour", "background colour", "text colour", "layout",
    "name",          "title",             "street",      "city/state/zip",
    "phone",         "fax",               "company",     "slogan",
    "attachment",    "day number"};

// The name must be longer than the extension, so ".cmp" alone is no packet; the tail is
// upper-cased, so "a.cmp" matches ".CMP".
bool EndsWithWord(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         tessaly::Upper(name.substr(name.size() - extension.size())) == extension;
}

// The name without a mailer's ".1", ".2" ... for a name it already had.
std::string_view WithoutCopyNumber(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // Only an all-digit tail after the last dot is cut: "X.CMP.2" gives "X.CMP", while "X.CMP" and
  // "X." stay as they are.
  if (dot == std::string_view::npos || dot + 1 == name.size()) return name;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
  }
  return name.substr(0, dot);
}

// A number exactly as the door writes it: one blank or a minus sign, then
// digits without leading zeros.
std::optional<std::int64_t> DoorNumber(std::string_view text, std::size_t max_digits) {
  // The sign place plus one to max_digits digits; with fifteen digits at most, value * 10 stays
  // inside int64.
  if (text.size() < 2 || text.size() > max_digits + 1) return std::nullopt;
  if (text[0] != ' ' && text[0] != '-') return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (text[0] == '-') value = -value;
  // Writing the value back rejects every other spelling: " 07" reads as 7, but 7 is written
  // without the zero, so the texts differ.
  if (tessaly::NumberText(value) != text) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ExchangeKind> KindInFolder(std::string_view name) {
  const std::string_view base = WithoutCopyNumber(name);
  if (EndsWithWord(base, ".CMP")) return ExchangeKind::kPacket;
  if (EndsWithWord(base, ".TMP")) return ExchangeKind::kRecordFile;
  return std::nullopt;
}

ExchangeKind KindOfNamedFile(std::string_view name) {
  return KindInFolder(name).value_or(ExchangeKind::kRecordFile);
}

std::string ParsePacketCard(std::span<const std::string> lines, CardRecord& card) {
  if (lines.size() != kPacketLinesPerCard) {
    return std::to_string(lines.size()) + " of its " + std::to_string(kPacketLinesPerCard) +
           " lines";
  }
  std::array<std::string_view, kPacketLinesPerCard> fields;
  for (std::size_t i = 0; i < kPacketLinesPerCard; ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] != '+') {
      return "line " + std::to_string(i + 1) + " does not start with \"+\"";
    }
    // The fields are views into `lines`; they are copied into the card's strings below, while the
    // lines still exist.
    fields[i] = std::string_view(line).substr(1);
  }
  std::array<std::int16_t, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::optional<std::int64_t> value = DoorNumber(fields[i], 5);
    if (!value || *value < INT16_MIN || *value > INT16_MAX) {
      return std::string(kLineNames[i]) + " (line " + std::to_string(i + 1) +
             ") is not a number as the door writes it";
    }
    numbers[i] = static_cast<std::int16_t>(*value);
  }
  // Day numbers are whole; fifteen digits keep them exact in a double.
  const std::optional<std::int64_t> day = DoorNumber(fields[13], 15);
  if (!day) return "day number (line 14) is not a whole number as the door writes it";

  card.BorderColor = numbers[0];
  card.BackColor = numbers[1];
  card.ForeColor = numbers[2];
  card.CardType = numbers[3];
  // Texts keep their length here: one longer than its field is reported, not cut.
  card.Name = fields[4];
  card.Title = fields[5];
  card.Street = fields[6];
  card.CityStateZip = fields[7];
  card.Phone = fields[8];
  card.Fax = fields[9];
  card.Company = fields[10];
  card.Slogan = fields[11];
  card.Attachment = fields[12];
  card.EnteredOn = static_cast<double>(*day);
  return {};
}

ExchangeReader::ExchangeReader(tessaly::File& file, ExchangeKind kind)
    : file_(file), kind_(kind), file_size_(file.Size()) {}

// cards_ is raised before each Fail, so the first card is reported as "card 1"; returning false
// lets callers write return Fail(...).
bool ExchangeReader::Fail(std::string why) {
  problem_ = "card " + std::to_string(cards_) + ": " + why;
  return false;
}

std::string_view ExchangeReader::Take(std::size_t n) {
  // The buffer is refilled only when its unread part is too short. The taken prefix is dropped
  // first, so the buffer holds less than n bytes plus one chunk, however large the file.
  if (buffer_.size() - used_ < n) {
    buffer_.erase(0, used_);
    used_ = 0;
    while (buffer_.size() < n && read_at_ < file_size_) {
      const std::size_t had = buffer_.size();
      buffer_.resize(had + kChunk);
      const std::size_t got = file_.ReadAt(
          read_at_, {reinterpret_cast<std::uint8_t*>(buffer_.data() + had), kChunk});
      buffer_.resize(had + got);
      read_at_ += static_cast<std::int64_t>(got);
      if (got == 0) break;
    }
  }
  const std::string_view taken = std::string_view(buffer_).substr(used_, n);
  used_ += taken.size();
  return taken;
}

ExchangeReader::LineRead ExchangeReader::NextLine(std::string& line) {
  // Look for the line end within the longest line, its CR and LF.
  const std::string_view ahead = Take(kLongestLine + 2);
  // The window is only a peek: it is given back here, and just the line and its LF are taken
  // further down.
  used_ -= ahead.size();
  const std::size_t end = ahead.find('\n');
  if (end == std::string_view::npos) {
    if (ahead.empty()) return LineRead::kEnd;
    // A Ctrl-Z may close a text file, after its last line.
    if (ahead.size() == 1 && ahead[0] == kCtrlZ && read_at_ >= file_size_) {
      used_ += 1;
      return LineRead::kEnd;
    }
    ++line_in_card_;
    // A full window (the longest line plus CR and LF) with no LF means the line is too long; fewer
    // bytes mean the file ended inside the line.
    problem_ = ahead.size() > kLongestLine + 1 ? "longer than any line of a packet"
                                               : "cut off: it has no line end";
    return LineRead::kBad;
  }
  used_ += end + 1;
  std::string_view text = ahead.substr(0, end);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.assign(text);
  ++line_in_card_;
  return LineRead::kLine;
}

bool ExchangeReader::NextPacketCard(CardRecord& card) {
  std::vector<std::string> lines;
  lines.reserve(kPacketLinesPerCard);
  line_in_card_ = 0;
  std::string line;
  while (lines.size() < kPacketLinesPerCard) {
    const LineRead read = NextLine(line);
    if (read == LineRead::kEnd) {
      // End of file between cards, after at least one card, is the normal end: false with problem_
      // left empty.
      if (lines.empty() && cards_ > 0) return false;
      ++cards_;
      if (lines.empty()) return Fail("the packet holds no card");
      // Fewer than fourteen lines were gathered here, so ParsePacketCard always reports their
      // count, e.g. "5 of its 14 lines".
      return Fail(ParsePacketCard(lines, card));
    }
    if (read == LineRead::kBad) {
      ++cards_;
      return Fail("line " + std::to_string(line_in_card_) + " is " + problem_);
    }
    lines.push_back(line);
  }
  ++cards_;
  const std::string form = ParsePacketCard(lines, card);
  if (!form.empty()) return Fail(form);
  return true;
}

bool ExchangeReader::NextRecord(CardRecord& card) {
  const std::string_view bytes = Take(kCardRecordLength);
  if (bytes.empty() && cards_ > 0) return false;
  ++cards_;
  if (bytes.empty()) return Fail("the record file holds no card");
  if (bytes.size() < kCardRecordLength) {
    return Fail(std::to_string(bytes.size()) + " of its " + std::to_string(kCardRecordLength) +
                " bytes: the file's " + std::to_string(file_size_) +
                " bytes are no whole number of cards");
  }
  card = DecodeCardRecord(bytes);
  return true;
}

bool ExchangeReader::Next(CardRecord& card) {
  // A reader that has failed stays failed. At the end of the file, false comes back with Problem()
  // empty, which is how a caller tells the end from a bad card.
  if (!problem_.empty()) return false;
  const bool got = kind_ == ExchangeKind::kPacket ? NextPacketCard(card) : NextRecord(card);
  if (!got) return false;
  const std::string problem = CardProblem(card);
  if (!problem.empty()) return Fail(problem);
  return true;
}

}  // namespace nexal
