/*
 * Passes a just-saved card on to other boards in the forms the command line asks for.
 * WriteExchangeFiles checks PHASE1 first and appends the card to card.tmp through AppendCard. It
 * then handles PHASE3: it joins the fourteen lines of ExchangePacketLines into one text and
 * appends that text to a packet named after the clock. DayNumberText formats only the last of
 * those lines, the entry day.
 */
#include "nexal/cards/exchange/exchange_files.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <span>

#include "nexal/cards/store/card_file.hpp"
#include "tessaly/platform/conventions/numbers.hpp"
#include "tessaly/platform/conventions/text.hpp"
#include "tessaly/platform/files/text_files.hpp"
#include "tessaly/platform/time/clock.hpp"
#include "tessaly/session/session.hpp"

namespace nexal {
namespace {

// A day number in the plain decimal form: " 2449719". Only a damaged record
// holds one that is not whole; it is written with its fraction.
std::string DayNumberText(double day_number) {
  // A whole day number goes through the integer form, so 2449719.0 is written " 2449719"; the 1e15
  // bound keeps the cast to int64 in range.
  if (std::isfinite(day_number) && day_number == std::floor(day_number) &&
      std::fabs(day_number) < 1e15) {
    return tessaly::NumberText(static_cast<std::int64_t>(day_number));
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", day_number);
  // A negative value already starts with its minus, and any other value gets the blank sign place,
  // so 2449719.5 becomes " 2449719.5".
  return std::signbit(day_number) ? text : " " + std::string(text);
}

}  // namespace

std::vector<std::string> ExchangePacketLines(const CardRecord& card) {
  using tessaly::FixedField;
  using tessaly::NumberText;
  // The order must match ParsePacketCard: four numbers, then nine texts, then the day number last.
  return {
      "+" + NumberText(card.BorderColor),
      "+" + NumberText(card.BackColor),
      "+" + NumberText(card.ForeColor),
      "+" + NumberText(card.CardType),
      "+" + FixedField(card.Name, kNameWidth),
      "+" + FixedField(card.Title, kTitleWidth),
      "+" + FixedField(card.Street, kStreetWidth),
      "+" + FixedField(card.CityStateZip, kCityStateZipWidth),
      "+" + FixedField(card.Phone, kPhoneWidth),
      "+" + FixedField(card.Fax, kFaxWidth),
      "+" + FixedField(card.Company, kCompanyWidth),
      "+" + FixedField(card.Slogan, kSloganWidth),
      "+" + FixedField(card.Attachment, kAttachmentWidth),
      "+" + DayNumberText(card.EnteredOn),
  };
}

void WriteExchangeFiles(tessaly::Session& s, const CardRecord& card) {
  const tessaly::CommandLine& command = s.start.Command;
  if (command.Has("PHASE1")) AppendCard(s.platform.files, card, kExchangeCardFileName);
  if (command.Has("PHASE3")) {
    const std::string name = tessaly::ClockFileName(s.platform.clock.Now(), ".CMP");
    const std::string bytes = tessaly::JoinTextLines(ExchangePacketLines(card));
    std::unique_ptr<tessaly::File> packet = s.platform.files.Open(name, tessaly::OpenMode::kCreate);
    // One write under the lock: two nodes in the same second never interleave lines.
    FileLock lock(*packet);
    packet->Append({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
}

}  // namespace nexal
